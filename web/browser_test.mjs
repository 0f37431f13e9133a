// The web build in headless Chromium, played by taps alone on a phone-sized touch screen held upright:
// consent (the sound must start with that first tap), the menu, a whole collect-mode game steered with
// the joystick, its earnings taken to the wallet, an upgrade bought, then a reload that must keep that
// wallet; then held sideways: consent, the menu and a whole game. The canvas must fill the screen both
// ways. Taps aim at the objects the game says it draws; what is shown is checked on the screenshots'
// pixels. Exits 0 on success; on failure prints the step and leaves the screenshots in the
// output folder.
// Usage: node web/browser_test.mjs URL OUTPUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';
import { serveSite } from './serve.mjs';
import { stamp } from './stamp.mjs';

const [url, out = 'build/web/browser-test', siteDir = 'build/web/site'] = process.argv.slice(2);
fs.mkdirSync(out, { recursive: true });
const STEP_TIMEOUT = 60000;
const figures = {};

// 8-bit RGB or RGBA, non-interlaced: what Chromium's screenshots are.
function decodePng(buf) {
  let o = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (o < buf.length) {
    const len = buf.readUInt32BE(o), type = buf.toString('ascii', o + 4, o + 8), data = buf.subarray(o + 8, o + 8 + len);
    if (type === 'IHDR') { width = data.readUInt32BE(0); height = data.readUInt32BE(4); channels = data[9] === 6 ? 4 : 3; }
    if (type === 'IDAT') idat.push(data);
    o += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat)), stride = width * channels, px = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)], src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? px[y * stride + x - channels] : 0, b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? px[(y - 1) * stride + x - channels] : 0;
      let v = src[x];
      if (f === 1) v += a; else if (f === 2) v += b; else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c); v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      px[y * stride + x] = v & 255;
    }
  }
  return { width, height, at: (x, y) => { const i = (y * width + x) * channels; return [px[i], px[i + 1], px[i + 2]]; } };
}

// Counts over a region given in fractions of the canvas box.
function region(pic, box, fx0, fy0, fx1, fy1) {
  const r = { white: 0, green: 0, card: 0, accent: 0, colours: new Set(), pixels: 0, key: [] };
  for (let y = Math.round(box.y + fy0 * box.height); y < Math.round(box.y + fy1 * box.height); ++y)
    for (let x = Math.round(box.x + fx0 * box.width); x < Math.round(box.x + fx1 * box.width); ++x) {
      const [R, G, B] = pic.at(x, y);
      ++r.pixels;
      if (R > 235 && G > 235 && B > 235) ++r.white;
      if (G > 150 && R < 120 && B < 120) ++r.green;
      r.colours.add((R >> 3) << 10 | (G >> 3) << 5 | (B >> 3));
      if (Math.abs(R - 250) < 20 && Math.abs(G - 184) < 30 && B < 90) ++r.accent;
      if (Math.abs(R - 41) < 14 && Math.abs(G - 51) < 14 && Math.abs(B - 82) < 14) ++r.card;
      r.key.push(Math.min(R, G, B));
    }
  return r;
}

let step = 'start';

// One browser context of a phone held one way, with what a test needs to look at and touch it. The
// game says where its named UI objects are drawn (tagalong_ui_box); the screenshot's pixels there
// say whether they are really shown.
// A phone whose browser speaks Russian unless told otherwise (the game follows navigator.language).
const phoneOptions = (viewport, locale = 'ru-RU') => ({ viewport, deviceScaleFactor: 1, isMobile: true, hasTouch: true, locale });
async function openPhone(browser, viewport, made = null, locale = 'ru-RU') {
  const context = made || await browser.newContext(phoneOptions(viewport, locale));
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => {
    if (/tagalong:/.test(m.text())) errors.push(m.text());
    // The game's own once-a-second figures (--stats): frames per second and the frame's work.
    if (/^stats: /.test(m.text())) figures.stats = m.text().slice(7);
  });
  page.setDefaultTimeout(STEP_TIMEOUT);
  // Everything goes through the protocol: Playwright's own evaluate and screenshot calls count as a
  // user's gesture and would let the sound start before any touch.
  const cdp = await context.newCDPSession(page);
  const evaluate = async (expression) => {
    const r = await cdp.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.text}`);
    return r.result.value;
  };
  const phone = { context, page, errors, evaluate, viewport };
  phone.check = (ok, what) => { if (!ok) throw new Error(what + (errors.length ? '\npage said: ' + errors.join('\n') : '')); };
  phone.shot = async (name) => {
    const png = Buffer.from((await cdp.send('Page.captureScreenshot', { format: 'png' })).data, 'base64');
    fs.writeFileSync(path.join(out, name + '.png'), png);
    return decodePng(png);
  };
  // The canvas on the page, in CSS pixels.
  phone.canvas = () => evaluate('(() => { const r = document.getElementById("canvas").getBoundingClientRect(); ' +
                                'return { x: r.x, y: r.y, width: r.width, height: r.height }; })()');
  // Where the game draws a shown object, in CSS pixels; null when it is not shown.
  phone.boxOf = async (name) => {
    const json = await evaluate(`typeof Module === 'object' && Module.calledRun ? ` +
                                `Module.ccall('tagalong_ui_box', 'string', ['string'], [${JSON.stringify(name)}]) : 'null'`);
    const b = JSON.parse(json);
    if (!b) return null;
    const c = await phone.canvas();
    const sx = c.width / b.width, sy = c.height / b.height;
    return { x: c.x + b.x * sx, y: c.y + b.y * sy, width: b.w * sx, height: b.h * sy };
  };
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: p ? [p] : [] });
  phone.touch = touch;
  phone.tapAt = async (p) => { await touch('touchStart', p); await touch('touchEnd'); };
  phone.centreOf = (b) => ({ x: b.x + b.width / 2, y: b.y + b.height / 2 });
  phone.tapOn = async (name) => {
    const b = await phone.boxOf(name);
    phone.check(b, `${name} is not shown to be tapped`);
    await phone.tapAt(phone.centreOf(b));
  };
  // Waits until test(screenshot) holds (polled), up to timeout; `what` names it on failure.
  phone.until = async (name, test, what = name, timeout = STEP_TIMEOUT) => {
    const end = Date.now() + timeout;
    for (;;) {
      const pic = await phone.shot(name);
      if (await test(pic)) return pic;
      phone.check(Date.now() < end, `${what}: not seen within ${timeout / 1000} s`);
      await pause(250);
    }
  };
  // The same for a value in the page.
  phone.untilPage = async (expression, what, timeout = STEP_TIMEOUT) => {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await evaluate(expression);
      if (value) return value;
      phone.check(Date.now() < end, `${what}: not within ${timeout / 1000} s`);
      await pause(100);
    }
  };
  // The share of an object's box that is green (the game's buttons that go on).
  phone.greenIn = async (pic, name) => {
    const b = await phone.boxOf(name);
    if (!b) return 0;
    const r = region(pic, b, 0.1, 0.2, 0.9, 0.8);
    return r.green / Math.max(1, r.pixels);
  };
  phone.started = async () => {
    await phone.untilPage('!!window.tagalongStarted', 'the game did not start (window.tagalongStarted)');
    const c = await phone.canvas();
    phone.check(Math.abs(c.width - viewport.width) <= 1 && Math.abs(c.height - viewport.height) <= 1,
      `the canvas does not fill the ${viewport.width}x${viewport.height} screen: ${JSON.stringify(c)}`);
  };
  return phone;
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The widest band of wholly black rows or columns at any edge, as a share of the screen's side.
function blackBand(pic) {
  const dark = (x, y) => Math.max(...pic.at(x, y)) < 12;
  const rowBlack = (y) => { for (let x = 0; x < pic.width; x += 3) if (!dark(x, y)) return false; return true; };
  const colBlack = (x) => { for (let y = 0; y < pic.height; y += 3) if (!dark(x, y)) return false; return true; };
  let top = 0, bottom = 0, left = 0, right = 0;
  while (top < pic.height && rowBlack(top)) ++top;
  while (bottom < pic.height && rowBlack(pic.height - 1 - bottom)) ++bottom;
  while (left < pic.width && colBlack(left)) ++left;
  while (right < pic.width && colBlack(pic.width - 1 - right)) ++right;
  return Math.max(top / pic.height, bottom / pic.height, left / pic.width, right / pic.width);
}

// What is on the screen, by the game's own objects and the pixels where they are drawn.
function screens(phone) {
  const s = {};
  s.consent = async (pic) => (await phone.greenIn(pic, 'AcceptButton')) > 0.6;
  // The result panel's green take button, fully popped in (the same box twice running), so that a
  // tap on it lands.
  let lastTake = null;
  s.result = async (pic) => {
    const b = await phone.boxOf('FinishButton');
    const same = b && lastTake && Math.abs(b.width - lastTake.width) < 0.5 && Math.abs(b.height - lastTake.height) < 0.5;
    lastTake = b;
    return same && (await phone.greenIn(pic, 'FinishButton')) > 0.8;
  };
  s.menu = async (pic) => (await phone.greenIn(pic, 'PlayButton')) > 0.6 && !(await phone.boxOf('AcceptButton')) &&
    !(await phone.boxOf('FinishButton')) && !(await phone.boxOf('ModePanel'));
  s.modes = async (pic) => (await phone.greenIn(pic, 'FirstModeButton')) > 0.6;
  // The countdown's digits stand narrow in the middle of its line; its closing cue ("Вперёд!") is wide.
  s.go = async (pic) => {
    const b = await phone.boxOf('Countdown');
    return b && region(pic, b, 0.0, 0.0, 0.3, 1.0).accent > 40 && region(pic, b, 0.7, 0.0, 1.0, 1.0).accent > 40;
  };
  // The wallet's chip, whose box is fixed for one orientation.
  let walletBox = null;
  s.wallet = async (pic) => {
    walletBox = walletBox || await phone.boxOf('MenuBalance');
    phone.check(walletBox, 'the menu shows no wallet');
    return region(pic, walletBox, 0.3, 0.1, 1.0, 0.9);
  };
  // The menu fills its texts over its first frames: settled once the wallet reads the same on two
  // screenshots in a row and the upgrade cards show their values.
  s.untilMenu = (name, what, test = () => true) => {
    let last = null;
    return phone.until(name, async (pic) => {
      if (!(await s.menu(pic)) || !(await test(pic))) { last = null; return false; }
      const now = await s.wallet(pic);
      let cards = 0;
      for (const name of ['UpgradePanel0', 'UpgradePanel1']) {
        const card = await phone.boxOf(name);
        if (card) cards += region(pic, card, 0, 0, 1, 1).white;
      }
      const settled = last !== null && change(last, now) < 0.01 && cards > 100;
      last = now;
      return settled;
    }, what);
  };
  return s;
}

// The share of the wallet's white pixels (its digits) that are dark in the other picture: 0 for the
// same number, whatever shows through the chip at the digits' edges; far above for another.
function change(a, b) {
  let lit = 0, differ = 0;
  a.key.forEach((v, i) => { lit += Math.max(v, b.key[i]) > 200; differ += Math.abs(v - b.key[i]) > 100; });
  return differ / Math.max(1, lit);
}

// A whole collect-mode game from the menu, steered with the joystick, its earnings taken; returns
// the menu after it.
async function playGame(phone, s, n) {
  step = `collect game (${n})`;
  const tPlay = Date.now();
  await phone.tapOn('PlayButton');
  await phone.until(`3-modes-${n}`, s.modes, 'the mode panel');
  figures.collectTapAfterPlayMilliseconds = Date.now() - tPlay;
  // At once, as a quick finger does: the panel is most likely still popping in.
  await phone.tapOn('FirstModeButton');
  await phone.until(`3-go-${n}`, s.go, 'the start cue after the countdown', 15000);
  const tGo = Date.now();

  step = `joystick (${n})`;
  // Round and round the plaza, where the game starts among people: a circle every 3 s, its centre
  // drifting a little, so that whoever walks by is met.
  const padBox = await phone.boxOf('Joystick');
  phone.check(padBox, 'the game shows no joystick');
  // The drag starts off the pad, low on the left of the screen, as a thumb does: it steers all the same.
  const c = await phone.canvas();
  const pad = { x: c.x + 0.18 * c.width, y: c.y + 0.78 * c.height }, reach = 0.55 * padBox.width;
  phone.check(pad.x < padBox.x || pad.y < padBox.y, 'the drag would start on the pad');
  const angleAt = (seconds) => seconds * 2 * Math.PI / 3 + 0.6 * Math.sin(seconds / 2);
  await phone.touch('touchStart', pad);
  let result = null, checkedGame = false;
  for (let i = 0; !result; ++i) {
    const t = (Date.now() - tGo) / 1000, a = angleAt(t);
    await phone.touch('touchMove', { x: pad.x + reach * Math.sin(a), y: pad.y - reach * Math.cos(a) });
    await pause(50);
    if (!checkedGame && t > 4) {
      checkedGame = true;
      const view = await phone.shot(`4-game-${n}`);
      const c = await phone.canvas();
      const city = region(view, c, 0.1, 0.3, 0.9, 0.7);
      phone.check(city.colours.size > 40, `the city is not drawn (${city.colours.size} colours in the middle of the screen)`);
      const counter = await phone.boxOf('InGameMoneyCounterImage');
      phone.check(counter && region(view, counter, 0, 0, 1, 1).white > 20, 'no earnings counter at the top');
      figures.fps = await phone.evaluate(`new Promise((resolve) => {
        let n = 0; const t = performance.now();
        const f = () => { if (++n < 60) requestAnimationFrame(f); else resolve(60000 / (performance.now() - t)); };
        requestAnimationFrame(f);
      })`);
      figures.gameStats = figures.stats;
    }
    // The game lasts 30 s: look for its end from then on.
    if (t > 29 && i % 4 === 0) {
      const pic = await phone.shot(`5-result-${n}`);
      if (await s.result(pic)) result = pic;
      else phone.check(t < 45, 'the game did not end with its result panel within 45 s of the start cue (it lasts 30 s)');
    }
    if (process.env.DEBUG_SHOTS && i % 20 === 0) await phone.shot(`5-poll-${n}-${String(i).padStart(3, '0')}`);
  }
  await phone.touch('touchEnd');
  figures.gameMilliseconds = Date.now() - tGo;

  step = `take the earnings (${n})`;
  await phone.tapOn('FinishButton');
  return s.untilMenu(`6-menu-${n}`, 'the menu after taking the earnings');
}

async function portrait(browser) {
  const phone = await openPhone(browser, { width: 412, height: 915 });
  const s = screens(phone);
  const soundState = 'Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"';

  step = 'consent';
  const t0 = Date.now();
  await phone.page.goto(url + (url.includes('?') ? '&' : '?') + 'arg=--stats');
  await phone.started();
  await phone.until('1-consent', s.consent);
  figures.consentMilliseconds = Date.now() - t0;

  step = 'sound before the first touch';
  const before = await phone.evaluate(`[${soundState}, navigator.userActivation.hasBeenActive]`);
  phone.check(!before[1], 'the page counts as touched before the first tap: the sound check would prove nothing');
  phone.check(before[0] !== 'none', 'the game opened no audio context');
  phone.check(before[0] !== 'running', 'the sound runs before any touch: the browser would not allow that');

  step = 'menu';
  await phone.tapOn('AcceptButton');
  const menu = await s.untilMenu('2-menu', 'the menu after consent');
  figures.portraitBlackBand = blackBand(menu);
  phone.check(figures.portraitBlackBand <= 0.02, `a black band over ${(100 * figures.portraitBlackBand).toFixed(1)}% of the screen`);
  const wallet = await s.wallet(menu);
  phone.check(wallet.white > 20, 'the menu shows no wallet');

  step = 'sound after the first touch';
  await phone.untilPage(`(${soundState}) === 'running'`, `the sound (the audio context is ${await phone.evaluate(soundState)} after the first tap)`, 5000);

  const walletAfterGame = await s.wallet(await playGame(phone, s, 'portrait'));
  phone.check(walletAfterGame.white > 20, 'the menu shows no wallet after the game');
  // A game that met nobody earns nothing, so the game alone may leave the wallet as it was.
  figures.walletChange = change(wallet, walletAfterGame);

  step = 'buy an upgrade';
  // The multiplier's card: its first level costs less than any wallet can hold by now.
  await phone.tapOn('UpgradePanel0');
  const walletAfter = await s.wallet(await s.untilMenu('6-bought', 'the menu after buying the multiplier',
    async (pic) => change(walletAfterGame, await s.wallet(pic)) > 0.2));
  figures.purchaseChange = change(walletAfterGame, walletAfter);

  step = 'reload';
  await pause(1000);  // at least a frame's storage copy has ended
  const tReload = Date.now();
  await phone.page.reload();
  await phone.started();
  const again = await s.untilMenu('7-reloaded', 'the menu after the reload', async (pic) => {
    phone.check(!(await s.consent(pic)), 'consent is asked again after the reload: the progress was lost');
    return true;
  });
  figures.reloadMilliseconds = Date.now() - tReload;
  figures.reloadChange = change(walletAfter, await s.wallet(again));
  phone.check(figures.reloadChange < 0.02, 'the wallet after the reload is not the one before it ' +
              `(${(100 * figures.reloadChange).toFixed(1)}% of its digits' pixels differ)`);
  phone.check(phone.errors.length === 0, 'the page reported errors');
  await phone.context.close();
}

// The phone turned: the canvas fills the wide screen too, and a game plays there as well.
async function landscape(browser) {
  const phone = await openPhone(browser, { width: 915, height: 412 });
  const s = screens(phone);
  step = 'landscape consent';
  await phone.page.goto(url);
  await phone.started();
  await phone.until('8-landscape-consent', s.consent);
  await phone.tapOn('AcceptButton');
  const menu = await s.untilMenu('8-landscape-menu', 'the landscape menu after consent');
  figures.landscapeBlackBand = blackBand(menu);
  phone.check(figures.landscapeBlackBand <= 0.02, `a black band over ${(100 * figures.landscapeBlackBand).toFixed(1)}% of the screen`);
  await playGame(phone, s, 'landscape');
  phone.check(phone.errors.length === 0, 'the page reported errors');
  await phone.context.close();
}

// --- The installed app ---------------------------------------------------------------------------
// On a server of its own over a copy of the site, so that a new build can be served: the manifest
// and its icons, installability, the page's offer to install, then an online load, a load with the
// network cut, and a load after a new build.

// What the browser makes of the manifest and whether it would install the page.
async function checkInstallable(phone, site) {
  step = 'the manifest';
  const cdp = await phone.context.newCDPSession(phone.page);
  const manifest = await cdp.send('Page.getAppManifest');
  phone.check(manifest.url && manifest.url.endsWith('/manifest.webmanifest'), `no manifest linked: ${JSON.stringify(manifest)}`);
  phone.check((manifest.errors || []).length === 0, `the manifest has errors: ${JSON.stringify(manifest.errors)}`);
  const m = JSON.parse(manifest.data);
  phone.check(m.display === 'fullscreen', `the manifest's display is ${m.display}`);
  phone.check(new URL(m.start_url, manifest.url).href === site.url, `the start URL ${m.start_url} is not the game's page`);
  phone.check(m.name && m.theme_color && m.background_color, 'the manifest lacks its name or colours');
  // Each icon is a PNG of the size it claims, a picture rather than a flat fill.
  const purposes = new Set();
  for (const icon of m.icons) {
    const bytes = Buffer.from(await (await fetch(new URL(icon.src, manifest.url))).arrayBuffer());
    const pic = decodePng(bytes);
    const colours = new Set();
    for (let y = 0; y < pic.height; y += 4) for (let x = 0; x < pic.width; x += 4) colours.add(pic.at(x, y).join());
    phone.check(`${pic.width}x${pic.height}` === icon.sizes, `${icon.src} is ${pic.width}x${pic.height}, not ${icon.sizes}`);
    phone.check(colours.size > 200, `${icon.src} is not a picture (${colours.size} colours)`);
    purposes.add(`${icon.purpose} ${icon.sizes}`);
  }
  for (const want of ['any 192x192', 'any 512x512', 'maskable 512x512'])
    phone.check(purposes.has(want), `no ${want} icon in the manifest`);

  step = 'installability';
  // The offline copy may still be setting itself up: asked until it has no objection, bounded.
  let errors = [];
  const end = Date.now() + 20000;
  do {
    errors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors;
    if (errors.length === 0) break;
    await pause(500);
  } while (Date.now() < end);
  phone.check(errors.length === 0, `the page is not installable: ${JSON.stringify(errors)}`);
  await cdp.detach();
}

// Where the page's offer to install is, in CSS pixels; null while it is hidden.
const offerBox = '(() => { const b = document.getElementById("install"); if (b.classList.contains("hidden")) return null; ' +
                 'const r = b.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; })()';

// The offer to install, as a browser that allows it makes one: hidden over consent, shown on the
// menu off the menu's buttons, and a tap on it asks the browser (the event's prompt), not the game.
async function checkInstallOffer(phone, s) {
  step = 'the offer to install';
  await phone.evaluate(`(() => {
    window.installAsked = 0;
    const e = new Event('beforeinstallprompt', { cancelable: true });
    e.prompt = () => { ++window.installAsked; return Promise.resolve(); };
    e.userChoice = Promise.resolve({ outcome: 'dismissed' });
    dispatchEvent(e);
    return e.defaultPrevented;
  })()`).then((prevented) => phone.check(prevented, "the page leaves the browser's own install banner over the game"));
  await pause(1200);  // two of the page's looks at what the game shows
  phone.check(!(await phone.evaluate(offerBox)), 'the offer to install shows over the consent panel');
  await phone.tapOn('AcceptButton');
  await s.untilMenu('i2-menu', 'the menu after consent');
  const offer = await phone.untilPage(offerBox, 'the offer to install on the menu', 5000);
  phone.check(offer.x >= 0 && offer.y >= 0 && offer.x + offer.width <= phone.viewport.width &&
              offer.y + offer.height <= phone.viewport.height, `the offer to install is off the screen: ${JSON.stringify(offer)}`);
  for (const name of ['PlayButton', 'ShopButton', 'MenuBalance']) {
    const b = await phone.boxOf(name);
    phone.check(b, `the menu shows no ${name}`);
    const overlaps = offer.x < b.x + b.width && b.x < offer.x + offer.width && offer.y < b.y + b.height && b.y < offer.y + offer.height;
    phone.check(!overlaps, `the offer to install covers ${name}`);
  }
  await phone.shot('i2-offer');
  await phone.tapAt(phone.centreOf(offer));
  await phone.untilPage('window.installAsked === 1 && !document.getElementById("install").offsetParent',
    'the tap on the offer did not ask the browser once and put the offer away', 5000);
  phone.check(!(await phone.boxOf('ModePanel')), 'the tap on the offer reached the game');
}

// The page's build stamp, once a service worker of that build controls it and its cache is the only one.
async function offlineCopyOf(phone) {
  return phone.untilPage(`(async () => {
    if (!navigator.serviceWorker.controller) return null;
    const keys = (await caches.keys()).filter((k) => k.startsWith('tagalong-'));
    const build = document.querySelector('meta[name="tagalong-build"]').content;
    return keys.length === 1 && keys[0] === 'tagalong-' + build ? build : null;
  })()`, 'the offline copy of the page (one cache, of the page\'s build, and a worker in control)', 30000);
}

async function installed() {
  const work = fs.mkdtempSync(path.join(out, 'app-'));
  const first = path.join(work, 'build-1'), second = path.join(work, 'build-2');
  fs.cpSync(siteDir, first, { recursive: true });
  const site = await serveSite({ dir: first });
  // A browser of its own with a profile on disk: Chrome installs nothing from an incognito window.
  const viewport = { width: 412, height: 915 };
  const profile = await chromium.launchPersistentContext(path.join(work, 'profile'), { ...launchOptions, ...phoneOptions(viewport) });
  const phone = await openPhone(null, viewport, profile);
  const s = screens(phone);
  try {
    step = 'the installed app: first load';
    await phone.page.goto(site.url);
    await phone.started();
    await phone.until('i1-consent', s.consent);
    await checkInstallable(phone, site);
    await checkInstallOffer(phone, s);
    const build = await offlineCopyOf(phone);
    const wallet = await s.wallet(await s.untilMenu('i3-menu', 'the menu before the network is cut'));

    step = 'the installed app: a load without a network';
    await pause(1000);  // at least a frame's storage copy has ended
    site.cut = true;
    await phone.context.setOffline(true);
    const asked = site.requests.length;
    const tOffline = Date.now();
    await phone.page.reload();
    await phone.started();
    figures.offlineStartMilliseconds = Date.now() - tOffline;
    await phone.until('i4-no-internet', async (pic) => {
      phone.check(!(await s.consent(pic)), 'consent is asked again without a network: the progress was lost');
      return (await phone.greenIn(pic, 'RetryButton')) > 0.6;
    }, 'the no-internet panel after a load without a network');
    phone.check(site.requests.length === asked, 'the server was reached with the network cut');
    // The browser may offer installation by now by itself; not over the panel, whose button is the way on.
    await pause(1200);
    phone.check(!(await phone.evaluate(offerBox)), 'the offer to install shows over the no-internet panel');

    step = 'the installed app: the network back';
    site.cut = false;
    await phone.context.setOffline(false);
    await phone.tapOn('RetryButton');
    const back = await s.untilMenu('i5-menu', 'the menu after the retry with the network back');
    const walletChange = change(wallet, await s.wallet(back));
    phone.check(walletChange < 0.02, `the wallet after the load without a network is not the one before it (${(100 * walletChange).toFixed(1)}% of its digits' pixels differ)`);

    step = 'the installed app: a new build';
    fs.cpSync(first, second, { recursive: true });
    fs.appendFileSync(path.join(second, 'index.js'), '\n// a later build\n');
    const next = stamp(second);
    phone.check(next !== build, 'a changed site kept its stamp');
    site.dir = second;
    const tUpdate = Date.now();
    await phone.page.reload();
    await phone.started();
    const shown = await phone.evaluate('document.querySelector(\'meta[name="tagalong-build"]\').content');
    phone.check(shown === next, `the load after a new build was served shows build ${shown}, not the new ${next}`);
    phone.check(await offlineCopyOf(phone) === next, 'the new build is not the offline copy');
    const updated = await s.untilMenu('i6-updated', 'the menu of the new build', async (pic) => {
      phone.check(!(await s.consent(pic)), 'consent is asked again after the update: the progress was lost');
      return true;
    });
    figures.updateMilliseconds = Date.now() - tUpdate;
    const updateChange = change(wallet, await s.wallet(updated));
    phone.check(updateChange < 0.02, 'the wallet after the update is not the one before it');

    step = 'the installed app: the new build without a network';
    site.cut = true;
    await phone.context.setOffline(true);
    await phone.page.reload();
    await phone.started();
    const offline = await phone.evaluate('document.querySelector(\'meta[name="tagalong-build"]\').content');
    phone.check(offline === next, `without a network the page is build ${offline}, not the new ${next}`);
    await phone.until('i7-no-internet', async (pic) => (await phone.greenIn(pic, 'RetryButton')) > 0.6,
      'the no-internet panel of the new build without a network');
    phone.check(phone.errors.length === 0, 'the page reported errors');
  } finally {
    await phone.context.close();
    await site.close();
  }
}

const launchOptions = {
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  // Chrome's own policy: sound may start only after an activating input (a touch's end, a click,
  // a key). 'user-gesture-required' would let a same-origin page's audio start unasked.
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--disable-dev-shm-usage',
    '--autoplay-policy=document-user-activation-required'],
};

// The texts the game shows, as its screen listing quotes them.
async function shownTexts(phone) {
  const listing = await phone.evaluate(`Module.ccall('tagalong_screen_texts', 'string', [], [])`);
  return [...listing.matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((m) => m[1]);
}

// The browser's language picks the game's: English for an English browser, Russian for any other,
// and the page's --language over either. Consent and the menu are read as texts.
async function languages(browser) {
  const cyrillic = /[\u0400-\u04FF]/;
  const cases = [
    { locale: 'en-US', query: '', english: true },
    { locale: 'de-DE', query: '', english: false },
    { locale: 'ru-RU', query: '?arg=--language&arg=en', english: true },
  ];
  for (const c of cases) {
    step = `language in a ${c.locale} browser${c.query ? ' with ' + c.query : ''}`;
    const phone = await openPhone(browser, { width: 412, height: 915 }, null, c.locale);
    const s = screens(phone);
    await phone.page.goto(url + c.query);
    await phone.started();
    await phone.until(`9-${c.locale}-consent`, s.consent);
    const check = (texts, englishWord, russianWord, where) => {
      const wrong = texts.filter((t) => c.english === cyrillic.test(t));
      phone.check(!c.english || wrong.length === 0, `${where} shows Russian in English: ${wrong.join(' | ')}`);
      const word = c.english ? englishWord : russianWord;
      phone.check(texts.includes(word), `${where} does not show "${word}": ${texts.join(' | ')}`);
    };
    check(await shownTexts(phone), 'Accept', 'Принять', 'consent');
    await phone.tapOn('AcceptButton');
    await s.untilMenu(`9-${c.locale}-menu`, 'the menu after consent');
    check(await shownTexts(phone), 'PLAY', 'ИГРАТЬ', 'the menu');
    phone.check(phone.errors.length === 0, 'the page reported errors');
    await phone.context.close();
  }
}

async function main() {
  const browser = await chromium.launch(launchOptions);
  try {
    await portrait(browser);
    await landscape(browser);
    await installed();
    await languages(browser);
  } finally {
    await browser.close();
  }
}

const watchdog = setTimeout(() => { console.error(`browser test: ${step}: timed out`); process.exit(1); }, 7 * 60000);
main().then(() => {
  clearTimeout(watchdog);
  console.log(`browser test: passed; consent after ${figures.consentMilliseconds} ms, ${figures.fps.toFixed(1)} fps in game, ` +
              `collect tapped ${figures.collectTapAfterPlayMilliseconds} ms after play, the result ${figures.gameMilliseconds} ms after its start cue, ` +
              `the menu ${figures.reloadMilliseconds} ms after the reload, ` +
              `wallet digits changed ${(100 * figures.walletChange).toFixed(0)}% by the game, ${(100 * figures.purchaseChange).toFixed(0)}% by the purchase and ${(100 * figures.reloadChange).toFixed(0)}% by the reload, ` +
              `black bands ${(100 * figures.portraitBlackBand).toFixed(1)}% in portrait and ${(100 * figures.landscapeBlackBand).toFixed(1)}% in landscape, ` +
              `the game started ${figures.offlineStartMilliseconds} ms after a load without a network, ` +
              `a new build's menu ${figures.updateMilliseconds} ms after its load` +
              (figures.gameStats ? ` (the game's own: ${figures.gameStats})` : ''));
}, (e) => {
  clearTimeout(watchdog);
  console.error(`browser test: ${step}: ${e.message}\n(screenshots in ${out}; figures so far: ${JSON.stringify(figures)})`);
  process.exit(1);
});
