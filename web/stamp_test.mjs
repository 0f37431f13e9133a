// The site's stamp: the same for the same site however often it is stamped, a new one for any change
// to what the site serves, and a worker that lists every file but itself.
// Usage: node --test web/stamp_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { stamp } from './stamp.mjs';

function site() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'stamp-'));
  fs.writeFileSync(path.join(dir, 'index.html'), '<meta name="tagalong-build" content="">\n<p>game</p>\n');
  fs.writeFileSync(path.join(dir, 'index.wasm'), Buffer.from([0, 97, 115, 109]));
  fs.mkdirSync(path.join(dir, 'recast'));
  fs.writeFileSync(path.join(dir, 'recast', 'nav.js'), 'export default 1;\n');
  return dir;
}
const workerOf = (dir) => fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
const listOf = (dir) => JSON.parse(/const FILES = (\[[^\n]*?\]);/.exec(workerOf(dir))[1]);

test('stamping again, or a copy, gives the same stamp', () => {
  const a = site();
  const first = stamp(a);
  assert.match(first, /^[0-9a-f]{16}$/);
  assert.equal(stamp(a), first, 'stamped twice');
  const b = site();
  assert.equal(stamp(b), first, 'the same files elsewhere');
  assert.match(fs.readFileSync(path.join(a, 'index.html'), 'utf8'), new RegExp(`content="${first}"`));
  assert.match(workerOf(a), new RegExp(`const BUILD = "${first}";`));
});

test('any change to what the site serves gives a new stamp', () => {
  const changes = {
    'a byte of the wasm': (d) => fs.writeFileSync(path.join(d, 'index.wasm'), Buffer.from([0, 97, 115, 110])),
    'the page': (d) => fs.appendFileSync(path.join(d, 'index.html'), '<p>more</p>\n'),
    'a file in a folder': (d) => fs.appendFileSync(path.join(d, 'recast', 'nav.js'), '\n'),
    'a file added': (d) => fs.writeFileSync(path.join(d, 'icon.png'), 'x'),
    'a file renamed': (d) => fs.renameSync(path.join(d, 'recast', 'nav.js'), path.join(d, 'recast', 'nav2.js')),
  };
  const before = stamp(site());
  for (const [what, change] of Object.entries(changes)) {
    const d = site();
    stamp(d);
    change(d);
    assert.notEqual(stamp(d), before, what);
  }
});

test("the worker lists every file but itself, the page as the folder", () => {
  const d = site();
  stamp(d);
  stamp(d);  // the worker of the first stamping is not one of the site's files
  assert.deepEqual(listOf(d), ['./', 'index.wasm', 'recast/nav.js']);
});

test('a page without the stamp tag is refused', () => {
  const d = site();
  fs.writeFileSync(path.join(d, 'index.html'), '<p>no tag</p>');
  assert.throws(() => stamp(d), /no tagalong-build meta tag/);
});
