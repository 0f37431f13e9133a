import { chromium } from 'playwright-core';
const url = process.argv[2], policy = process.argv[3] || 'user-gesture-required';
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--disable-dev-shm-usage', '--autoplay-policy=' + policy] });
const context = await browser.newContext({ viewport: { width: 412, height: 915 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
const page = await context.newPage();
page.on('console', (m) => { if (!/404|ScriptProcessor/.test(m.text())) console.log('console:', m.type(), m.text()); });
const cdp = await context.newCDPSession(page);
const ev = async (e) => (await cdp.send('Runtime.evaluate', { expression: e, returnByValue: true })).result.value;
await page.goto(url);
while (!(await ev('!!window.tagalongStarted'))) await new Promise((r) => setTimeout(r, 100));
const st = () => ev('JSON.stringify([window.Module && Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none", navigator.userActivation.hasBeenActive])');
console.log('before', await st());
await new Promise((r) => setTimeout(r, 3000));
console.log('before+3s', await st());
const box = JSON.parse(await ev('JSON.stringify(document.getElementById("canvas").getBoundingClientRect())'));
console.log(box);
await page.touchscreen.tap(box.x + 0.5 * box.width, box.y + 0.614 * box.height);
for (let i = 0; i < 6; ++i) { console.log('after', i, await st()); await new Promise((r) => setTimeout(r, 200)); }
await page.touchscreen.tap(box.x + 0.5 * box.width, box.y + 0.3 * box.height);
for (let i = 0; i < 3; ++i) { console.log('after 2nd', i, await st()); await new Promise((r) => setTimeout(r, 200)); }
await browser.close();
