// The web build in headless Chromium, played by taps alone on a phone-sized touch screen: consent,
// the menu, a collect-mode game steered with the joystick, then a reload that must keep what was
// saved. Checked on the screenshots' pixels. Exits 0 on success; on failure prints the step and
// leaves the screenshots in the output folder.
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
  const r = { white: 0, green: 0, colours: new Set(), pixels: 0, key: [] };
  for (let y = Math.round(box.y + fy0 * box.height); y < Math.round(box.y + fy1 * box.height); ++y)
    for (let x = Math.round(box.x + fx0 * box.width); x < Math.round(box.x + fx1 * box.width); ++x) {
      const [R, G, B] = pic.at(x, y);
      ++r.pixels;
      if (R > 235 && G > 235 && B > 235) ++r.white;
      if (G > 150 && R < 120 && B < 120) ++r.green;
      r.colours.add((R >> 3) << 10 | (G >> 3) << 5 | (B >> 3));
      r.key.push(R > 200 && G > 200 && B > 200 ? 1 : 0);
    }
  return r;
}

let step = 'start';
async function main() {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--disable-dev-shm-usage',
      '--autoplay-policy=user-gesture-required'],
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
    const cdp = await context.newCDPSession(page);
    let box;
    const shot = async (name) => decodePng(await page.screenshot({ path: path.join(out, name + '.png') }));
    const tap = (fx, fy) => page.touchscreen.tap(box.x + fx * box.width, box.y + fy * box.height);
    const check = (ok, what) => { if (!ok) throw new Error(what + (errors.length ? '\npage said: ' + errors.join('\n') : '')); };
    // Waits until a screenshot passes test (polled), up to timeout; `what` names it on failure.
    const until = async (name, test, what = name, timeout = STEP_TIMEOUT) => {
      const end = Date.now() + timeout;
      for (;;) {
        const pic = await shot(name);
        if (test(pic)) return pic;
        check(Date.now() < end, `${what}: not seen within ${timeout / 1000} s`);
        await page.waitForTimeout(250);
      }
    };
    const consentShown = (pic) => region(pic, box, 0.25, 0.57, 0.75, 0.66).green > 1000;
    const menuShown = (pic) => region(pic, box, 0.25, 0.72, 0.75, 0.80).green > 1000 && !consentShown(pic);
    // The menu fills its texts over its first frames: settled once the wallet reads the same on two
    // screenshots in a row and the upgrade cards show their values.
    let lastWallet = null;
    const menuSettled = (pic) => {
      if (!menuShown(pic)) { lastWallet = null; return false; }
      const key = region(pic, box, 0.35, 0.05, 0.70, 0.13).key.join('');
      const cards = region(pic, box, 0.05, 0.59, 0.95, 0.66).white;
      const settled = key === lastWallet && cards > 100;
      lastWallet = key;
      return settled;
    };
    const open = async () => {
      const t0 = Date.now();
      await page.goto(url + (url.includes('?') ? '&' : '?') + 'arg=--stats');
      await page.waitForFunction(() => window.tagalongStarted);
      box = await page.locator('#canvas').boundingBox();
      check(box && box.width > 100 && Math.abs(box.width / box.height - 9 / 16) < 0.01, 'the canvas does not keep 9:16: ' + JSON.stringify(box));
      return t0;
    };

    step = 'consent';
    const t0 = await open();
    await until('1-consent', consentShown);
    figures.consentMilliseconds = Date.now() - t0;

    step = 'menu';
    await tap(0.5, 0.614);
    lastWallet = null;
    const menu = await until('2-menu', menuSettled);
    const wallet = region(menu, box, 0.35, 0.05, 0.70, 0.13);
    check(wallet.white > 20, 'the menu shows no wallet');

    step = 'collect game';
    const tPlay = Date.now();
    await tap(0.5, 0.77);  // play
    const modesShown = (pic) => region(pic, box, 0.2, 0.33, 0.8, 0.43).green > 3000;
    await until('3-modes', modesShown, 'the mode panel');
    figures.collectTapAfterPlayMilliseconds = Date.now() - tPlay;
    // At once, as a quick finger does: the panel is most likely still popping in.
    await tap(0.5, 0.385);  // collect the crowd
    await until('3-started', (pic) => !modesShown(pic) && !menuShown(pic),
      'the game (the mode panel gone after the collect tap)', 10000);
    await page.waitForTimeout(4000);

    step = 'joystick';
    const jx = box.x + 0.5 * box.width, jy = box.y + 0.85 * box.height;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: jx, y: jy }] });
    for (let i = 1; i <= 40; ++i) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: jx + Math.sin(i / 8) * 60, y: jy - Math.min(i, 10) * 6 }] });
      await page.waitForTimeout(100);
    }
    const game = await shot('4-game');
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const city = region(game, box, 0.1, 0.3, 0.9, 0.7);
    check(city.colours.size > 40, `the city is not drawn (${city.colours.size} colours in the middle of the screen)`);
    const counters = region(game, box, 0.0, 0.0, 1.0, 0.15);
    check(counters.white > 50, `no in-game counters at the top (${counters.white} white pixels)`);
    figures.fps = await page.evaluate(() => new Promise((resolve) => {
      let n = 0; const t = performance.now();
      const f = () => { if (++n < 60) requestAnimationFrame(f); else resolve(60000 / (performance.now() - t)); };
      requestAnimationFrame(f);
    }));

    figures.gameStats = figures.stats;

    step = 'reload';
    await page.waitForTimeout(1000);  // at least a frame's storage copy has ended
    await open();
    lastWallet = null;
    const again = await until('5-reloaded', (pic) => {
      check(!consentShown(pic), 'consent is asked again after the reload: the progress was lost');
      return menuSettled(pic);
    }, 'the menu after the reload');
    const walletAgain = region(again, box, 0.35, 0.05, 0.70, 0.13);
    const same = wallet.key.filter((v, i) => v === walletAgain.key[i]).length / wallet.key.length;
    check(same > 0.98, `the wallet differs after the reload (${(100 * same).toFixed(1)}% of its pixels alike)`);
    check(errors.length === 0, 'the page reported errors');
  } finally {
    await browser.close();
  }
}

const watchdog = setTimeout(() => { console.error(`browser test: ${step}: timed out`); process.exit(1); }, 5 * 60000);
main().then(() => {
  clearTimeout(watchdog);
  console.log(`browser test: passed; consent after ${figures.consentMilliseconds} ms, ${figures.fps.toFixed(1)} fps in game, ` +
              `collect tapped ${figures.collectTapAfterPlayMilliseconds} ms after play` +
              (figures.gameStats ? ` (the game's own: ${figures.gameStats})` : ''));
}, (e) => {
  clearTimeout(watchdog);
  console.error(`browser test: ${step}: ${e.message}\n(screenshots in ${out}; figures so far: ${JSON.stringify(figures)})`);
  process.exit(1);
});
