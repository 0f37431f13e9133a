// The installed game's offline copy: every file of one build in a cache named by the build's stamp
// (web/stamp.mjs writes the stamp and the file list in here at build time). A load is answered from
// that cache, so the game starts without a network. Each load first asks the network for sw.js: a
// newer stamp there is a newer build, fetched whole into its own cache and shown by that same load.
// The game's own requests (the connectivity check at the site's root, the ads) always go to the
// network: offline they fail as on a phone without one.
const BUILD = '@BUILD@';
const FILES = '@FILES@';  // relative to the worker's folder; './' is the page
const CACHE = 'tagalong-' + BUILD;
// How long a load waits for the network's word on a newer build, and then for that build's files,
// before it shows the build it has.
const CHECK_MILLISECONDS = 3000;
const FETCH_MILLISECONDS = 30000;

const base = new URL('./', self.location).href;
// The cache loads are answered from: this worker's build's, or a newer one it has fetched since.
// Kept on disk too, for the browser stops an idle worker and starts it afresh.
const POINTER = 'tagalong:current';
let current = null;
async function cacheInUse() {
  if (!current) {
    const hit = await (await caches.open(POINTER)).match(base + 'current');
    const name = hit && await hit.text();
    current = name && await caches.has(name) ? name : CACHE;
  }
  return current;
}
async function use(name) {
  current = name;
  await (await caches.open(POINTER)).put(base + 'current', new Response(name));
}

// Puts what of `files` the cache `name` lacks into it; a fill cut short carries on at a later load.
async function fill(name, files) {
  const cache = await caches.open(name);
  for (const f of files) {
    const url = new URL(f, base).href;
    // 'reload': the network's bytes, never a stale copy from the browser's HTTP cache.
    if (!(await cache.match(url))) await cache.add(new Request(url, { cache: 'reload' }));
  }
}

async function dropAllBut(name) {
  for (const key of await caches.keys())
    if (key.startsWith('tagalong-') && key !== name) await caches.delete(key);
}

self.addEventListener('install', (event) => {
  // A load of the worker before this one may have fetched this build already.
  event.waitUntil(fill(CACHE, FILES));
  // No skipWaiting: a page of the build before, still loading, would get this build's files.
});

self.addEventListener('activate', (event) => {
  event.waitUntil(use(CACHE).then(() => dropAllBut(CACHE)).then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(base)) return;
  if (request.mode === 'navigate') {
    event.respondWith(page(request));
    return;
  }
  const url = new URL(request.url);
  url.search = '';
  if (url.href === base) return;  // the connectivity check
  event.respondWith(asset(request, url.href));
});

async function asset(request, key) {
  const hit = await (await caches.open(await cacheInUse())).match(key);
  return hit || fetch(request);
}

async function page(request) {
  await takeNewerBuild();
  const hit = await (await caches.open(await cacheInUse())).match(base);
  return hit || fetch(request);
}

// A newer build on the network becomes the one loads are answered from, once all of it is here.
// Offline, or with a network too slow to say, this build starts. The newer worker itself is
// installed too; it takes over once no page of the older build is open.
async function takeNewerBuild() {
  let text;
  try {
    const response = await within(fetch(new Request(new URL('sw.js', base), { cache: 'no-store' })), CHECK_MILLISECONDS);
    if (!response.ok) return;
    text = await within(response.text(), CHECK_MILLISECONDS);
  } catch (e) {
    return;
  }
  const m = /const BUILD = "([0-9a-f]+)";\s*const FILES = (\[[^\n]*?\]);/.exec(text);
  if (!m || 'tagalong-' + m[1] === await cacheInUse()) return;
  const name = 'tagalong-' + m[1];
  try {
    await within(fill(name, JSON.parse(m[2])), FETCH_MILLISECONDS);
  } catch (e) {
    return;
  }
  await use(name);
  await dropAllBut(name);
  self.registration.update().catch(() => {});
}

function within(promise, milliseconds) {
  let timer;
  return Promise.race([promise, new Promise((_, reject) => { timer = setTimeout(() => reject(new Error('timed out')), milliseconds); })])
    .finally(() => clearTimeout(timer));
}
