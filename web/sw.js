// The installed game's offline copy: every file of one build in a cache named by the build's stamp.
// A load is answered from that cache, so the game starts without a network. A load also asks for a
// newer sw.js (web/stamp.mjs writes the stamp and the file list into it at build time); a newer
// build is fetched whole into its own cache, takes over and is what that load shows. The game's own
// requests (the connectivity check at the site's root, the ads) always go to the network: offline
// they fail as on a phone without one.
const BUILD = '@BUILD@';
const FILES = '@FILES@';  // relative to the worker's folder; './' is the page
const CACHE = 'tagalong-' + BUILD;
// How long a load waits for the network's word on a newer build before it shows this one.
const CHECK_MILLISECONDS = 3000;
const FETCH_MILLISECONDS = 30000;

const base = new URL('./', self.location).href;
const assets = new Set(FILES.filter((f) => f !== './').map((f) => new URL(f, base).href));

self.addEventListener('install', (event) => {
  // 'reload': the network's bytes, never a stale copy from the browser's HTTP cache.
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })))));
  // An open page of the build before this one keeps it until a load hands over (see newerBuild).
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('tagalong-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  if (request.mode === 'navigate') {
    if (request.url.startsWith(base)) event.respondWith(page(request));
    return;
  }
  const url = new URL(request.url);
  url.search = '';
  if (assets.has(url.href)) event.respondWith(asset(request, url.href));
});

async function asset(request, key) {
  const hit = await (await caches.open(CACHE)).match(key);
  return hit || fetch(request);
}

async function page(request) {
  if (await newerBuild()) {
    // The newer worker answers the repeated request, from its own cache.
    return Response.redirect(request.url, 302);
  }
  const hit = await (await caches.open(CACHE)).match(base);
  return hit || fetch(request);
}

// Whether a newer build has been fetched and taken over, within the bounds above. Offline, or with
// a network too slow to say, the answer is no and this build starts; a newer one still coming in
// takes over at a later load.
async function newerBuild() {
  const registration = self.registration;
  try {
    await within(registration.update(), CHECK_MILLISECONDS);
  } catch (e) {
    return false;
  }
  const next = registration.installing || registration.waiting;
  if (!next) return false;
  if (!(await reaches(next, ['installed', 'activating', 'activated'], FETCH_MILLISECONDS))) return false;
  if (next.state === 'installed') next.postMessage('take-over');
  return reaches(next, ['activated'], CHECK_MILLISECONDS);
}

function reaches(worker, states, milliseconds) {
  return new Promise((resolve) => {
    const done = (value) => { clearTimeout(timer); worker.removeEventListener('statechange', check); resolve(value); };
    const check = () => {
      if (states.includes(worker.state)) done(true);
      else if (worker.state === 'redundant') done(false);
    };
    const timer = setTimeout(() => done(false), milliseconds);
    worker.addEventListener('statechange', check);
    check();
  });
}

function within(promise, milliseconds) {
  let timer;
  return Promise.race([promise, new Promise((_, reject) => { timer = setTimeout(() => reject(new Error('timed out')), milliseconds); })])
    .finally(() => clearTimeout(timer));
}
