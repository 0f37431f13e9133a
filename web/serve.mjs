// Serves the web build on loopback (or on every interface with --host 0.0.0.0, to open it on a
// phone of the same network) with the content types browsers insist on for wasm. Prints the address.
// Usage: node web/serve.mjs [--dir build/web/site] [--port 8080] [--host 127.0.0.1]
// Imported, serveSite() starts one such server whose folder can be changed and whose network can
// be cut (the browser test's new build and its phone without a network).
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.txt': 'text/plain; charset=utf-8',
};

// A server of the folder `dir` (site.dir may change later); site.cut = true drops every connection
// unanswered, as a network that is gone does. Resolves once listening, with site.url its address.
export function serveSite({ dir, host = '127.0.0.1', port = 0 }) {
  const site = { dir: path.resolve(dir), cut: false, requests: [] };
  const server = http.createServer((req, res) => {
    if (site.cut) { req.socket.destroy(); return; }
    const root = site.dir;
    const url = new URL(req.url, 'http://localhost');
    site.requests.push(url.pathname + url.search);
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
  site.server = server;
  site.close = () => new Promise((resolve) => { server.closeAllConnections?.(); server.close(() => resolve()); });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const a = server.address();
      site.url = `http://${a.address === '0.0.0.0' ? '127.0.0.1' : a.address}:${a.port}/`;
      resolve(site);
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === new URL(import.meta.url).pathname) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const site = await serveSite({ dir: option('--dir', 'build/web/site'), host: option('--host', '127.0.0.1'),
                                 port: Number(option('--port', '8080')) });
  console.log(`Serving ${site.dir} at ${site.url}`);
  // Served on every interface: the addresses a phone on the same network can open.
  const a = site.server.address();
  if (a.address === '0.0.0.0')
    for (const list of Object.values(os.networkInterfaces()))
      for (const i of list || [])
        if (i.family === 'IPv4' && !i.internal) console.log(`  from another device: http://${i.address}:${a.port}/`);
}
