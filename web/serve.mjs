// Serves the web build on loopback (or on every interface with --host 0.0.0.0, to open it on a
// phone of the same network) with the content types browsers insist on for wasm. Prints the address.
// Usage: node web/serve.mjs [--dir build/web/site] [--port 8080] [--host 127.0.0.1]
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const root = path.resolve(option('--dir', 'build/web/site'));
const host = option('--host', '127.0.0.1');
const port = Number(option('--port', '8080'));
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.png': 'image/png', '.txt': 'text/plain; charset=utf-8',
};

const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://localhost');
  let file = path.join(root, decodeURIComponent(url.pathname));
  if (!file.startsWith(root)) { res.writeHead(403).end(); return; }
  if (url.pathname.endsWith('/')) file = path.join(file, 'index.html');
  fs.stat(file, (err, st) => {
    if (err || !st.isFile()) {
      // The connectivity check asks the origin's root; anything else missing is a 404.
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    res.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': st.size,
      'Cache-Control': 'no-cache',
    });
    if (req.method === 'HEAD') { res.end(); return; }
    fs.createReadStream(file).pipe(res);
  });
});
server.listen(port, host, () => {
  const a = server.address();
  console.log(`Serving ${root} at http://${a.address === '0.0.0.0' ? '127.0.0.1' : a.address}:${a.port}/`);
  // Served on every interface: the addresses a phone on the same network can open.
  if (a.address === '0.0.0.0')
    for (const list of Object.values(os.networkInterfaces()))
      for (const i of list || [])
        if (i.family === 'IPv4' && !i.internal) console.log(`  from another device: http://${i.address}:${a.port}/`);
});
