// The web build in headless Chromium, played by taps alone on a phone-sized touch screen: consent (the
// sound must start with that first tap), the menu, a whole collect-mode game steered with the joystick,
// its earnings taken to the wallet, an upgrade bought, then a reload that must keep that wallet. Checked on the
// screenshots' pixels. Exits 0 on success; on failure prints the step and leaves the screenshots in the
// output folder.
// Usage: node web/browser_test.mjs URL OUTPUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

const [url, out = 'build/web/browser-test'] = process.argv.slice(2);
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
async function main() {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    // Chrome's own policy: sound may start only after an activating input (a touch's end, a click,
    // a key). 'user-gesture-required' would let a same-origin page's audio start unasked.
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--disable-dev-shm-usage',
      '--autoplay-policy=document-user-activation-required'],
  });
  try {
    const context = await browser.newContext({ viewport: { width: 412, height: 915 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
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
    const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    let box;
    const shot = async (name) => {
      const png = Buffer.from((await cdp.send('Page.captureScreenshot', { format: 'png' })).data, 'base64');
      fs.writeFileSync(path.join(out, name + '.png'), png);
      return decodePng(png);
    };
    const at = (fx, fy) => ({ x: box.x + fx * box.width, y: box.y + fy * box.height });
    const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: p ? [p] : [] });
    const tap = async (fx, fy) => { await touch('touchStart', at(fx, fy)); await touch('touchEnd'); };
    const check = (ok, what) => { if (!ok) throw new Error(what + (errors.length ? '\npage said: ' + errors.join('\n') : '')); };
    // Waits until a screenshot passes test (polled), up to timeout; `what` names it on failure.
    const until = async (name, test, what = name, timeout = STEP_TIMEOUT) => {
      const end = Date.now() + timeout;
      for (;;) {
        const pic = await shot(name);
        if (test(pic)) return pic;
        check(Date.now() < end, `${what}: not seen within ${timeout / 1000} s`);
        await pause(250);
      }
    };
    // The same for a value in the page.
    const untilPage = async (expression, what, timeout = STEP_TIMEOUT) => {
      const end = Date.now() + timeout;
      for (;;) {
        const value = await evaluate(expression);
        if (value) return value;
        check(Date.now() < end, `${what}: not within ${timeout / 1000} s`);
        await pause(100);
      }
    };
    const consentShown = (pic) => region(pic, box, 0.25, 0.57, 0.75, 0.66).green > 1000;
    // The result panel: its card round the wheel offer and the green take button at the bottom, fully
    // there, so that a tap on it lands.
    const resultShown = (pic) => region(pic, box, 0.3, 0.81, 0.7, 0.87).green > 0.8 * region(pic, box, 0.3, 0.81, 0.7, 0.87).pixels &&
      region(pic, box, 0.07, 0.5, 0.2, 0.7).card > 0.8 * region(pic, box, 0.07, 0.5, 0.2, 0.7).pixels;
    const menuShown = (pic) => region(pic, box, 0.25, 0.72, 0.75, 0.80).green > 1000 && !consentShown(pic) && !resultShown(pic);
    // The share of the wallet's white pixels (its digits) that are dark in the other picture: 0 for the
    // same number, whatever shows through the chip at the digits' edges; far above for another. Inside
    // the chip only: below it the city moves.
    const walletOf = (pic) => region(pic, box, 0.38, 0.04, 0.68, 0.11);
    const change = (a, b) => {
      let lit = 0, differ = 0;
      a.key.forEach((v, i) => { lit += Math.max(v, b.key[i]) > 200; differ += Math.abs(v - b.key[i]) > 100; });
      return differ / Math.max(1, lit);
    };
    // The menu fills its texts over its first frames: settled once the wallet reads the same on two
    // screenshots in a row and the upgrade cards show their values.
    let lastWallet = null;
    const menuSettled = (pic) => {
      if (!menuShown(pic)) { lastWallet = null; return false; }
      const now = walletOf(pic);
      const cards = region(pic, box, 0.05, 0.59, 0.95, 0.66).white;
      const settled = lastWallet !== null && change(lastWallet, now) < 0.01 && cards > 100;
      lastWallet = now;
      return settled;
    };
    const untilMenu = (name, what, test = () => true) => {
      lastWallet = null;
      return until(name, (pic) => test(pic) && menuSettled(pic), what);
    };
    const soundState = 'Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"';
    const started = async () => {
      await untilPage('!!window.tagalongStarted', 'the game did not start (window.tagalongStarted)');
      box = await evaluate('(() => { const r = document.getElementById("canvas").getBoundingClientRect(); ' +
                           'return { x: r.x, y: r.y, width: r.width, height: r.height }; })()');
      check(box && box.width > 100 && Math.abs(box.width / box.height - 9 / 16) < 0.01, 'the canvas does not keep 9:16: ' + JSON.stringify(box));
    };

    step = 'consent';
    const t0 = Date.now();
    await page.goto(url + (url.includes('?') ? '&' : '?') + 'arg=--stats');
    await started();
    await until('1-consent', consentShown);
    figures.consentMilliseconds = Date.now() - t0;

    step = 'sound before the first touch';
    const before = await evaluate(`[${soundState}, navigator.userActivation.hasBeenActive]`);
    check(!before[1], 'the page counts as touched before the first tap: the sound check would prove nothing');
    check(before[0] !== 'none', 'the game opened no audio context');
    check(before[0] !== 'running', 'the sound runs before any touch: the browser would not allow that');

    step = 'menu';
    await tap(0.5, 0.614);  // accept
    const menu = await untilMenu('2-menu', 'the menu after consent');
    const wallet = walletOf(menu);
    check(wallet.white > 20, 'the menu shows no wallet');

    step = 'sound after the first touch';
    await untilPage(`(${soundState}) === 'running'`, `the sound (the audio context is ${await evaluate(soundState)} after the first tap)`, 5000);

    const modesShown = (pic) => region(pic, box, 0.2, 0.33, 0.8, 0.43).green > 3000;
    // The countdown's digits stand narrow in the middle; its closing cue ("Вперёд!") is wide.
    const goShown = (pic) => region(pic, box, 0.05, 0.34, 0.3, 0.45).accent > 150 && region(pic, box, 0.7, 0.34, 0.95, 0.45).accent > 150;
    // Round and round the plaza, where the game starts among people: a circle of about 6 m every
    // 3 s, its centre drifting a little, so that whoever walks by is met.
    const pad = at(0.5, 0.8125), reach = 0.19 * box.width;
    const angleAt = (seconds) => seconds * 2 * Math.PI / 3 + 0.6 * Math.sin(seconds / 2);
    {
      const n = '';
      step = 'collect game';
      const tPlay = Date.now();
      await tap(0.5, 0.77);  // play
      await until('3-modes' + n, modesShown, 'the mode panel');
      figures.collectTapAfterPlayMilliseconds = Date.now() - tPlay;
      // At once, as a quick finger does: the panel is most likely still popping in.
      await tap(0.5, 0.385);  // collect the crowd
      await until('3-started' + n, (pic) => !modesShown(pic) && !menuShown(pic),
        'the game (the mode panel gone after the collect tap)', 10000);
      await until('3-go' + n, goShown, 'the start cue after the countdown', 10000);
      const tGo = Date.now();

      step = 'joystick';
      await touch('touchStart', pad);
      let result = null, checkedGame = false;
      for (let i = 0; !result; ++i) {
        const t = (Date.now() - tGo) / 1000, a = angleAt(t);
        await touch('touchMove', { x: pad.x + reach * Math.sin(a), y: pad.y - reach * Math.cos(a) });
        await pause(50);
        if (!checkedGame && t > 4) {
          checkedGame = true;
          const view = await shot('4-game');
          const city = region(view, box, 0.1, 0.3, 0.9, 0.7);
          check(city.colours.size > 40, `the city is not drawn (${city.colours.size} colours in the middle of the screen)`);
          const counters = region(view, box, 0.0, 0.0, 1.0, 0.15);
          check(counters.white > 50, `no in-game counters at the top (${counters.white} white pixels)`);
          figures.fps = await evaluate(`new Promise((resolve) => {
            let n = 0; const t = performance.now();
            const f = () => { if (++n < 60) requestAnimationFrame(f); else resolve(60000 / (performance.now() - t)); };
            requestAnimationFrame(f);
          })`);
          figures.gameStats = figures.stats;
        }
        // The game lasts 30 s: look for its end from then on.
        if (t > 29 && i % 4 === 0) {
          const pic = await shot('5-result' + n);
          if (resultShown(pic)) result = pic;
          else check(t < 45, 'the game did not end with its result panel within 45 s of the start cue (it lasts 30 s)');
        }
        if (process.env.DEBUG_SHOTS && i % 20 === 0) await shot(`5-poll${n}-${String(i).padStart(3, '0')}`);
      }
      await touch('touchEnd');
      figures.gameMilliseconds = Date.now() - tGo;

      step = 'take the earnings';
      // The take button, not the triple-for-a-video one above it.
      await tap(0.5, 0.84);
    }
    const walletAfterGame = walletOf(await untilMenu('6-menu', 'the menu after taking the earnings'));
    check(walletAfterGame.white > 20, 'the menu shows no wallet after the game');
    // A game that met nobody earns nothing, so the game alone may leave the wallet as it was.
    figures.walletChange = change(wallet, walletAfterGame);

    step = 'buy an upgrade';
    // The multiplier's card: its first level costs less than any wallet can hold by now.
    await tap(0.26, 0.635);
    const walletAfter = walletOf(await untilMenu('6-bought', 'the menu after buying the multiplier', (pic) =>
      change(walletAfterGame, walletOf(pic)) > 0.2));
    figures.purchaseChange = change(walletAfterGame, walletAfter);

    step = 'reload';
    await pause(1000);  // at least a frame's storage copy has ended
    const tReload = Date.now();
    await page.reload();
    await started();
    const again = await untilMenu('7-reloaded', 'the menu after the reload', (pic) => {
      check(!consentShown(pic), 'consent is asked again after the reload: the progress was lost');
      return true;
    });
    figures.reloadMilliseconds = Date.now() - tReload;
    figures.reloadChange = change(walletAfter, walletOf(again));
    check(figures.reloadChange < 0.02, 'the wallet after the reload is not the one before it ' +
          `(${(100 * figures.reloadChange).toFixed(1)}% of its digits' pixels differ)`);
    check(errors.length === 0, 'the page reported errors');
  } finally {
    await browser.close();
  }
}

const watchdog = setTimeout(() => { console.error(`browser test: ${step}: timed out`); process.exit(1); }, 5 * 60000);
main().then(() => {
  clearTimeout(watchdog);
  console.log(`browser test: passed; consent after ${figures.consentMilliseconds} ms, ${figures.fps.toFixed(1)} fps in game, ` +
              `collect tapped ${figures.collectTapAfterPlayMilliseconds} ms after play, the result ${figures.gameMilliseconds} ms after its start cue, ` +
              `the menu ${figures.reloadMilliseconds} ms after the reload, ` +
              `wallet digits changed ${(100 * figures.walletChange).toFixed(0)}% by the game, ${(100 * figures.purchaseChange).toFixed(0)}% by the purchase and ${(100 * figures.reloadChange).toFixed(0)}% by the reload` +
              (figures.gameStats ? ` (the game's own: ${figures.gameStats})` : ''));
}, (e) => {
  clearTimeout(watchdog);
  console.error(`browser test: ${step}: ${e.message}\n(screenshots in ${out}; figures so far: ${JSON.stringify(figures)})`);
  process.exit(1);
});
