// Stamps a built site: the stamp is a hash of every file the site serves, so any change to the
// game, its data, the page, the navigation module or the offline copy's worker makes a new one. Writes the site's sw.js (web/sw.js
// with the stamp and the site's file list) and the stamp into the page's tagalong-build meta tag.
// Prints the stamp. Usage: node web/stamp.mjs SITE_DIR
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const PAGE = 'index.html';
const WORKER = 'sw.js';
const meta = /(<meta name="tagalong-build" content=")[^"]*(")/;

// Every file under dir, as paths relative to it with '/' between folders, sorted.
function filesOf(dir, prefix = '') {
  const out = [];
  for (const e of fs.readdirSync(path.join(dir, prefix), { withFileTypes: true })) {
    const rel = prefix ? `${prefix}/${e.name}` : e.name;
    if (e.isDirectory()) out.push(...filesOf(dir, rel));
    else if (e.isFile()) out.push(rel);
  }
  return out.sort();
}

export function stamp(site) {
  const pagePath = path.join(site, PAGE);
  let page = fs.readFileSync(pagePath, 'utf8');
  if (!meta.test(page)) throw new Error(`${pagePath} has no tagalong-build meta tag`);
  // The page as if unstamped, so that stamping twice gives the same stamp.
  page = page.replace(meta, '$1$2');
  const files = filesOf(site).filter((f) => f !== WORKER);
  const hash = crypto.createHash('sha256');
  for (const f of files) {
    const bytes = f === PAGE ? Buffer.from(page) : fs.readFileSync(path.join(site, f));
    hash.update(`${f}\0${bytes.length}\0`).update(bytes);
  }
  // The worker's own code too: a change to how the copy is kept is a new build as well.
  const template = fs.readFileSync(new URL('./sw.js', import.meta.url), 'utf8');
  hash.update(`${WORKER}\0`).update(template);
  const build = hash.digest('hex').slice(0, 16);
  fs.writeFileSync(pagePath, page.replace(meta, `$1${build}$2`));
  const list = files.map((f) => (f === PAGE ? './' : f));
  if (!template.includes("'@BUILD@'") || !template.includes("'@FILES@'")) throw new Error('web/sw.js lost its placeholders');
  fs.writeFileSync(path.join(site, WORKER),
    template.replace("'@BUILD@'", JSON.stringify(build)).replace("'@FILES@'", JSON.stringify(list)));
  return build;
}

if (process.argv[1] && path.resolve(process.argv[1]) === new URL(import.meta.url).pathname) {
  const site = process.argv[2];
  if (!site) { console.error('usage: node web/stamp.mjs SITE_DIR'); process.exit(2); }
  console.log(stamp(site));
}
