// The page in a real browser: Debian's chromium, headless, driven through playwright-core (no
// browser download), as a phone: a 360 × 640 screen at 2 device pixels per CSS pixel, with touch.
//
//   node web/browser-test.mjs SITE OUT            the test; exits 0 when every check holds
//   node web/browser-test.mjs SITE OUT --measure  measurements only: the late-game frame work at
//                                                 540 × 960, the age of a save when it reaches
//                                                 IndexedDB, and OUT/phone.png after 30 s of a new
//                                                 game on the phone
//
// The test loads the page, waits for the first frame, taps the first floor's buy sign with a
// finger, sees the floor built, kills the browser one second after that commit (SIGKILL, no time
// to flush anything), starts it again on the same profile and finds the floor, reloads and finds
// it again, and saves a screenshot (OUT/phone.png) that must not be blank.
import { spawn } from 'node:child_process';
import { accessSync, appendFileSync, constants, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { delimiter, join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const kBuySign = 'FloorUnlock/0/unlock-UI/capacity-4/imgBG/btnUnlock';
const kPhone = { width: 360, height: 640, deviceScaleFactor: 2 };
const kLoadTimeoutMs = 120000;

const [siteArg, outArg, ...flags] = process.argv.slice(2);
if (!siteArg || !outArg) {
  console.error('usage: node web/browser-test.mjs SITE OUT [--measure]');
  process.exit(2);
}
const site = resolve(siteArg), out = resolve(outArg);
const measureOnly = flags.includes('--measure');
mkdirSync(out, { recursive: true });
rmSync(join(out, 'console.txt'), { force: true });

let passed = 0, failed = 0;
function check(ok, what) {
  console.log(`browser-test: ${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (ok) passed++;
  else failed++;
  return ok;
}

// CHROMIUM names the browser; else the first chromium on PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (scripts/web installs Debian\'s; CHROMIUM=PATH names another)');
}

// A headless chromium of our own on `profile`, so the test can kill it like a crashed tab.
async function startBrowser(executable, profile, screen) {
  const args = [
    '--headless', '--no-first-run', '--no-default-browser-check', '--disable-quic',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-features=Translate,MediaRouter', '--mute-audio', '--remote-debugging-port=0',
    `--user-data-dir=${profile}`, `--window-size=${screen.width},${screen.height}`, 'about:blank',
  ];
  // Chromium refuses to start as root with its sandbox; the sandbox stays on for everyone else.
  if (process.getuid?.() === 0) args.unshift('--no-sandbox');
  const child = spawn(executable, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  const endpoint = await new Promise((resolveEndpoint, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('chromium did not start:\n' + text)), 60000);
    child.stderr.on('data', (chunk) => {
      text += chunk;
      const m = /DevTools listening on (ws:\/\/\S+)/.exec(text);
      if (m) {
        clearTimeout(timer);
        resolveEndpoint(m[1]);
      }
    });
    child.once('exit', (code) => reject(new Error(`chromium ended (status ${code}):\n${text}`)));
  });
  child.stderr.resume();
  const browser = await chromium.connectOverCDP(endpoint);
  return { child, browser, context: browser.contexts()[0] };
}

function killBrowser(b) {
  return new Promise((done) => {
    if (b.child.exitCode !== null || b.child.signalCode !== null) return done();
    b.child.once('exit', done);
    b.child.kill('SIGKILL');
  });
}

function emulate(cdp, screen, mobile) {
  const portrait = screen.height >= screen.width;
  return cdp.send('Emulation.setDeviceMetricsOverride', {
    width: screen.width, height: screen.height, deviceScaleFactor: screen.deviceScaleFactor, mobile,
    screenOrientation: { type: portrait ? 'portraitPrimary' : 'landscapePrimary', angle: portrait ? 0 : 90 },
  });
}

// A page of the persistent profile as a phone (or a plain screen): size, pixel ratio, touch.
async function openPage(context, screen, touch) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await emulate(cdp, screen, touch);
  if (touch) await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  // The game's log goes to OUT/console.txt; its errors and the page's are shown as well.
  page.on('pageerror', (e) => {
    console.log(`browser-test: page error: ${e.message}`);
    appendFileSync(join(out, 'console.txt'), `page error: ${e.message}\n`);
  });
  page.on('console', (m) => {
    const text = m.text();
    appendFileSync(join(out, 'console.txt'), text + '\n');
    if (/^\[(error|warning)\]|^forgeworks:|Uncaught/.test(text)) console.log(`browser-test: page says: ${text}`);
  });
  return { page, cdp };
}

async function load(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.forgeworksRunning && Module.forgeworks.frameTimes().frames > 0,
                             null, { timeout: kLoadTimeoutMs });
}

const game = {
  prefs: (page) => page.evaluate(() => Module.forgeworks.prefs()),
  state: (page) => page.evaluate(() => Module.forgeworks.state()),
};

// A finger down and up at a CSS pixel through chromium's own touch input, held as long as a
// quick tap on a phone (a tenth of a second).
async function tap(cdp, x, y) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
  await sleep(100);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// The page as the screen shows it, in device pixels, written to `file`.
async function screenshot(cdp, file) {
  const { data } = await cdp.send('Page.captureScreenshot', { format: 'png' });
  const png = Buffer.from(data, 'base64');
  writeFileSync(file, png);
  return png;
}

// How much of a PNG is not its most common colour, and how many colours it has.
async function picture(page, png) {
  return page.evaluate(async (base64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + base64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const data = g.getImageData(0, 0, c.width, c.height).data;
    const counts = new Map();
    for (let i = 0; i < data.length; i += 4 * 7) {  // every seventh pixel is plenty
      const key = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    const samples = Math.ceil(data.length / (4 * 7));
    return { width: img.width, height: img.height, colours: counts.size,
             otherThanCommonest: 1 - Math.max(...counts.values()) / samples };
  }, png.toString('base64'));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function test(executable, url) {
  const profile = mkdtempSync(join(tmpdir(), 'forgeworks-browser-'));
  let b = await startBrowser(executable, profile, kPhone);
  try {
    let { page, cdp } = await openPage(b.context, kPhone, true);
    const started = Date.now();
    await load(page, url);
    console.log(`browser-test: first frame ${((Date.now() - started) / 1000).toFixed(1)} s after the page was asked for`);
    const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    check(size[0] === 720 && size[1] === 1280, `the canvas fills the phone's screen at 2× (${size.join(' × ')} pixels)`);
    check(!(await page.evaluate(() => document.scrollingElement.scrollHeight > innerHeight)), 'the page does not scroll');
    // Turned sideways and back: the canvas follows.
    const canvasIs = (w, h) => page.waitForFunction(([w, h]) => Module.canvas.width === w && Module.canvas.height === h,
                                                    [w, h], { timeout: 5000 }).then(() => true, () => false);
    await emulate(cdp, { ...kPhone, width: kPhone.height, height: kPhone.width }, true);
    check(await canvasIs(1280, 720), 'turned sideways, the canvas follows (1280 × 720 pixels)');
    await emulate(cdp, kPhone, true);
    check(await canvasIs(720, 1280), 'turned back, it follows again');
    check((await game.prefs(page)).Floor_Sword === 0, 'a new game: the first floor is not built');

    const point = await page.evaluate((path) => Module.forgeworks.sceneObjectPoint(path), kBuySign);
    if (!check(Array.isArray(point), `the first buy sign is on the screen (at ${JSON.stringify(point)})`)) return;
    await tap(cdp, point[0], point[1]);
    await page.waitForFunction(() => Module.forgeworks.prefs().Floor_Sword === 1, null, { timeout: 10000 }).catch(() => {});
    const builtAt = Date.now();
    const floors = (await game.state(page)).floors;
    if (!check(floors.length === 1 && floors[0].floorType === 'Sword', 'a finger tap on the sign built the sword floor'))
      return;

    // A tab killed one second after the commit: the copy to IndexedDB must have landed by then.
    await sleep(Math.max(0, builtAt + 1000 - Date.now()));
    await killBrowser(b);
    b = await startBrowser(executable, profile, kPhone);
    ({ page, cdp } = await openPage(b.context, kPhone, true));
    await load(page, url);
    check((await game.prefs(page)).Floor_Sword === 1, 'the floor is there after the browser was killed 1 s after buying it');

    // Closing the page commits the frame and starts a copy at once.
    const copying = await page.evaluate(() => {
      const saves = Module.forgeworksSaves;
      saves.committed();
      dispatchEvent(new Event('pagehide'));
      return saves.syncing || saves.urgent;  // started, or next as soon as the running copy ends
    });
    check(copying, 'leaving the page starts copying the save at once');

    await page.reload();
    await load(page, url);
    check((await game.state(page)).floors.length === 1, 'the floor is there after a reload');

    await page.waitForTimeout(2000);  // the carriage and the miner under way
    const png = await screenshot(cdp, join(out, 'phone.png'));
    const p = await picture(page, png);
    check(p.width === 720 && p.height === 1280 && p.colours > 50 && p.otherThanCommonest > 0.2,
          `the screenshot ${join(out, 'phone.png')} is not blank (${p.colours} colours, ` +
          `${(100 * p.otherThanCommonest).toFixed(0)}% off the commonest)`);
  } finally {
    await killBrowser(b);
    rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
}

function report(what, saves, seconds) {
  console.log(`measure: saves of ${what}: ${saves.commits} commits, ${saves.copies} copies to IndexedDB in ${seconds} s, the last took ` +
              `${saves.lastCopyMs.toFixed(1)} ms; the oldest a commit was when its copy landed: ` +
              `${saves.worstAgeMs.toFixed(0)} ms`);
}

// The late-game save at 540 × 960 (one pixel per CSS pixel): its frame work and its save copies
// (how old a commit can be when it reaches IndexedDB), then the same copies in a new game played
// on the phone for 30 s.
async function measure(executable, url) {
  const profile = mkdtempSync(join(tmpdir(), 'forgeworks-browser-'));
  const screen = { width: 540, height: 960, deviceScaleFactor: 1 };
  const b = await startBrowser(executable, profile, screen);
  const results = {};
  try {
    const { page, cdp } = await openPage(b.context, screen, false);
    await load(page, url + '?late-game');
    // The cycle in full swing: its first sales land after about half a minute.
    await page.waitForTimeout(60000);
    // Ten windows of 120 frames, two seconds apart.
    const windows = [];
    for (let i = 0; i < 10; i++) {
      windows.push(await page.evaluate(() => Module.forgeworks.frameTimes()));
      await page.waitForTimeout(2000);
    }
    results.lateGame = {
      windows,
      workMeanMs: windows.reduce((sum, w) => sum + w.workMeanMs, 0) / windows.length,
      drawMeanMs: windows.reduce((sum, w) => sum + w.drawMeanMs, 0) / windows.length,
      worstWindowMeanMs: Math.max(...windows.map((w) => w.workMeanMs)),
      workMaxMs: Math.max(...windows.map((w) => w.workMaxMs)),
      fps: windows.reduce((sum, w) => sum + w.fps, 0) / windows.length,
    };
    const l = results.lateGame;
    console.log(`measure: late-game frame work at 540 × 960 over 20 s: mean ${l.workMeanMs.toFixed(2)} ms ` +
                `(drawing calls ${l.drawMeanMs.toFixed(2)} ms of it; worst two seconds ${l.worstWindowMeanMs.toFixed(2)} ms), ` +
                `longest frame ${l.workMaxMs.toFixed(2)} ms, ${l.fps.toFixed(0)} fps (machine load ${loadavg()[0].toFixed(1)})`);
    results.lateGameSaves = await page.evaluate(() => Module.forgeworks.saves());
    report('the late game', results.lateGameSaves, 80);
    await screenshot(cdp, join(out, 'late-game.png'));
    await page.close();

    const phone = await openPage(b.context, kPhone, true);
    await load(phone.page, url);
    const point = await phone.page.evaluate((path) => Module.forgeworks.sceneObjectPoint(path), kBuySign);
    if (point) await tap(phone.cdp, point[0], point[1]);
    await phone.page.waitForTimeout(30000);
    results.newGameSaves = await phone.page.evaluate(() => Module.forgeworks.saves());
    report('a new game', results.newGameSaves, 30);
    await screenshot(phone.cdp, join(out, 'phone.png'));
  } finally {
    await killBrowser(b);
    rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
  writeFileSync(join(out, 'measure.json'), JSON.stringify(results, null, 2) + '\n');
}

const executable = findChromium();
const { server, url } = await serve(site);
try {
  if (measureOnly) await measure(executable, url);
  else await test(executable, url);
} catch (e) {
  check(false, `the test ran to its end (${e.stack || e})`);
} finally {
  server.close();
}
if (!measureOnly) {
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed > 0 || passed === 0 ? 1 : 0);
}
