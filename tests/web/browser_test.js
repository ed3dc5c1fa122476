// Plays the browser build (build/web) in headless Chromium as a phone would: loads the page, collects the
// first gift on the start screen, reloads and checks the gears were kept, goes through the level select into
// the first level, builds a tower on a pad and starts a wave by touches and reads the HUD back, then checks
// sound, a mouse click, the escape key and a turn of the phone. Prints one JSON line with the measured
// figures; exits non-zero on the first failed check.
// Usage: node tests/web/browser_test.js [BUILD_WEB_DIR] [SCREENSHOT]   (scripts/web-test runs it)
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const top = path.resolve(__dirname, '..', '..');
const webDir = path.resolve(process.argv[2] || path.join(top, 'build', 'web'));
const shotPath = process.argv[3] || path.join(top, 'build', 'web-test', 'web.png');
const modules = process.env.VH_WEB_TEST_MODULES || path.join(top, 'build', 'web-test', 'node_modules');
const { chromium } = require(path.join(modules, 'playwright-core'));
const browserPath = process.env.VH_CHROMIUM || '/usr/bin/chromium';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };

function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

class Failure extends Error {}

// The build pads of a scene file: objects named "Pad ..." with their positions.
function levelPads(file) {
  const pads = [];
  const walk = (o) => {
    if (Array.isArray(o)) return o.forEach(walk);
    if (!o || typeof o !== 'object') return;
    const at = o.transform && o.transform.position;
    if (typeof o.name === 'string' && o.name.startsWith('Pad') && Array.isArray(at)) pads.push(at);
    Object.values(o).forEach(walk);
  };
  walk(JSON.parse(fs.readFileSync(file, 'utf8')));
  return pads;
}
function check(ok, what) {
  if (!ok) throw new Failure(what);
  console.log('browser-test: ok: ' + what);
}

async function main() {
  for (const f of ['index.html', 'vornhald.js', 'vornhald.wasm', 'vornhald.data'])
    if (!fs.existsSync(path.join(webDir, f))) throw new Failure(`${webDir}/${f} is missing (run scripts/web --build-only)`);
  const server = await serve(webDir);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vornhald-browser-'));
  // A phone held sideways: 640x360 CSS pixels at a pixel ratio of 2, touch only.
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: browserPath,
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=no-user-gesture-required'],
    viewport: { width: 640, height: 360 },
    deviceScaleFactor: 2,
    hasTouch: true,
    isMobile: true,
  });
  const figures = {};
  const faults = [];
  const page = context.pages()[0] || await context.newPage();
  try {
    page.on('console', (m) => { if (m.type() === 'error') faults.push(m.text()); });
    page.on('pageerror', (e) => faults.push(String(e)));

    // Before the game runs (a page still loading) every question answers with an error.
    const call = (fn, types, args) => page.evaluate(([f, t, a]) => (
      typeof Module !== 'undefined' && Module.calledRun ? Module.ccall(f, 'string', t, a)
                                                        : JSON.stringify({ error: 'the game is not running yet' })),
      [fn, types, args]);
    const query = async (name, args = []) => {
      const answer = JSON.parse(await call('vh_page_query', ['string', 'string'], [name, JSON.stringify(args)]));
      if ('error' in answer) throw new Failure(answer.error);
      return answer.result;
    };
    const frames = async (reset = 0) => {
      const f = JSON.parse(await call('vh_page_frames', ['number'], [reset]));
      return 'error' in f ? { frames: 0 } : f;
    };
    const waitFor = async (what, test, seconds = 20) => {
      const end = Date.now() + seconds * 1000;
      let last;
      while (Date.now() < end) {
        try {
          last = await test();
          if (last) return last;
        } catch (e) {
          if (!(e instanceof Failure)) throw e;
          last = e.message;
        }
        if (faults.length) throw new Failure(`${what}: the page reported: ${faults.join(' | ')}`);
        await page.waitForTimeout(50);
      }
      throw new Failure(`${what}: not within ${seconds} s (last: ${JSON.stringify(last)})`);
    };
    const waitFrames = async (n) => {
      const start = (await frames()).frames;
      await waitFor(`${n} frames`, async () => (await frames()).frames >= start + n);
    };
    const scene = () => query('Scene.GetActiveScene');
    // A point in drawing-buffer pixels (from the bottom left) to the page's CSS pixels, then a finger on it.
    const touch = async (point) => {
      const css = await page.evaluate(([x, y]) => {
        const c = Module.canvas;
        const r = c.getBoundingClientRect();
        return [r.left + (x * r.width) / c.width, r.top + ((c.height - y) * r.height) / c.height];
      }, point);
      await page.touchscreen.tap(css[0], css[1]);
      await waitFrames(3);
    };
    const tap = async (name) => touch(await waitFor(`"${name}" on screen`, () => query('UI.ElementPoint', [name])));
    const tapWorld = async (x, y, z) => {
      const answer = JSON.parse(await call('vh_page_screen_point', ['number', 'number', 'number'], [x, y, z]));
      if ('error' in answer) throw new Failure(answer.error);
      await touch(answer.result);
    };
    // Where a start that shows no frame stands: loaded or not, the module's run dependencies, a save error.
    const startState = () => page.evaluate(() => JSON.stringify({
      readyState: document.readyState,
      module: typeof Module !== 'undefined',
      calledRun: typeof Module !== 'undefined' && !!Module.calledRun,
      status: typeof Module !== 'undefined' && typeof Module.vhStatus === 'string' ? Module.vhStatus : undefined,
      saveError: typeof Module !== 'undefined' ? Module.vhSaveError : undefined,
    })).catch((e) => String(e));
    const firstFrame = () => waitFor('the first frame', async () => {
      const f = await frames();
      return f.frames > 0 && f;
    }, 60);
    const load = async (query) => {
      const started = Date.now();
      await page.goto(base + (query || ''), { waitUntil: 'load' });
      let first;
      try {
        first = await firstFrame();
      } catch (e) {
        if (!(e instanceof Failure)) throw e;
        // Once seen on a loaded CI machine and never again in many runs: say where the start stood, then try
        // the reload a player would, and fail with both states if that does not start either.
        const stuck = await startState();
        console.log(`browser-test: warning: ${e.message}; the page stood at ${stuck}; reloading once`);
        await page.goto(base + (query || ''), { waitUntil: 'load' });
        try {
          first = await firstFrame();
        } catch (again) {
          if (!(again instanceof Failure)) throw again;
          throw new Failure(`${again.message} after a reload too (first ${stuck}, then ${await startState()})`);
        }
      }
      return { wallMs: Date.now() - started, firstFrameMs: first.firstFrameMs };
    };

    // The start screen of a fresh profile, sized to the device.
    const firstLoad = await load();
    figures.firstFrameMs = Math.round(firstLoad.firstFrameMs);
    const canvas = await page.evaluate(() => ({ w: Module.canvas.width, h: Module.canvas.height,
                                                cw: Module.canvas.clientWidth, ch: Module.canvas.clientHeight }));
    check(canvas.w === canvas.cw * 2 && canvas.h === canvas.ch * 2,
          `canvas drawn at the device's pixels (${canvas.w}x${canvas.h} for ${canvas.cw}x${canvas.ch} CSS)`);
    await waitFor('the start screen', async () => (await scene()) === 'Start');
    check((await query('UI.GetText', ['TitleGift'])) === 'First Gift', 'a fresh profile is offered the first gift');
    const gearsBefore = await query('Meta.GetGears');

    // The gift, taken by a finger, and written to IndexedDB.
    await tap('CollectBtn');
    const gears = await waitFor('the gift paid', async () => {
      const g = await query('Meta.GetGears');
      return g > gearsBefore && g;
    });
    check(gears > gearsBefore, `the gift paid ${gears - gearsBefore} gears`);
    await waitFor('the saves written back', () => page.evaluate(() => Module.vhSavesWritten > 0 && !Module.vhSavesPending()));

    // A setting changed in the settings panel (its own file, not the save store).
    if (await query('UI.IsShown', ['GiftCloseBtn'])) await tap('GiftCloseBtn');
    await tap('SettingsBtn');
    const palette = await waitFor('the settings panel', () => query('UI.GetText', ['PaletteBtn/Label']));
    const writtenBefore = await page.evaluate(() => Module.vhSavesWritten);
    await tap('PaletteBtn');
    const changed = await waitFor('the palette changed', async () => {
      const now = await query('UI.GetText', ['PaletteBtn/Label']);
      return now !== palette && now;
    });
    await waitFor('the settings written back at once', () => page.evaluate(
      (before) => Module.vhSavesWritten > before && !Module.vhSavesPending(), writtenBefore));

    // A reload keeps what the game saved.
    await page.reload({ waitUntil: 'load' });
    await waitFor('the start screen after the reload', async () => (await scene()) === 'Start', 60);
    check((await query('Meta.GetGears')) === gears, `the ${gears} gears kept across a reload`);
    check((await query('UI.GetText', ['TitleGift'])) !== 'First Gift', 'the first gift is not offered again');
    if (await query('UI.IsShown', ['GiftCloseBtn'])) await tap('GiftCloseBtn');
    await tap('SettingsBtn');
    const kept = await waitFor('the settings panel after the reload', () => query('UI.GetText', ['PaletteBtn/Label']));
    check(kept === changed, `the palette setting kept across a reload (${palette} -> ${kept})`);
    await tap('SettingsCloseBtn');

    // Through the level select into the first level, by touches.
    await tap('PlayBtn');
    await waitFor('the level select', async () => (await scene()) === 'LevelSelect');
    await tap('LevelSlot1');
    await tap('StartLevelBtn');
    await waitFor('the first level', async () => (await scene()) === 'Level 1', 30);
    check(true, 'the first level reached by touches from the start screen');
    await waitFrames(10);
    // A first visit opens the how-to-play card; a player closes it.
    if (await query('UI.IsShown', ['TutorialDoneBtn'])) await tap('TutorialDoneBtn');
    await waitFor('the how-to-play card closed', async () => !(await query('UI.IsShown', ['TutorialDoneBtn'])));
    // Frame figures of the level standing still (as the desktop figure is taken), then of a wave below.
    await frames(1);
    await page.waitForTimeout(3000);
    const still = await frames(0);
    figures.stillWorkMs = Number(still.workMs.toFixed(2));
    figures.stillIntervalMs = Number(still.intervalMs.toFixed(2));
    const hudBefore = await query('UIHUD.GetState');
    check(hudBefore && parseInt(hudBefore.life, 10) === (await query('GameControl.GetPlayerLife')),
          `the HUD shows the player's life (${hudBefore && hudBefore.life})`);

    // A tower on the first of the level's build pads that takes one.
    const pads = levelPads(path.join(top, 'content', 'scenes', 'Level 1.json'));
    check(pads.length > 0, `the first level has build pads (${pads.length})`);
    let bar = null;
    for (const p of pads) {
      await tapWorld(p[0], p[1], p[2]);
      const s = await query('UIBuildButton.GetState');
      if (s.on && s.status === 1 && s.buttons.length > 0) {
        bar = s;
        break;
      }
    }
    check(bar !== null, `the build bar opened on a free pad with ${bar ? bar.buttons.length : 0} towers`);
    let button = null;
    for (let i = 0; i < 12 && !button; ++i)
      if (await query('UI.IsShown', ['BuildButton' + i])) button = 'BuildButton' + i;
    check(button !== null, `the bar shows a tower to build (${button})`);
    await tap(button);
    await waitFor('a tower built', async () => (await query('BuildManager.GetTowerCount')) === 1);
    check(true, 'a tower built by touches');
    await waitFor('the build paid from the HUD resources', async () => {
      const hud = await query('UIHUD.GetState');
      return JSON.stringify(hud.resources) !== JSON.stringify(hudBefore.resources);
    });
    check(true, 'the HUD resources fell by the price');
    await tap('HUD/SpawnButton');
    await waitFor('the first wave', async () => (await query('SpawnManager.GetCurrentWaveID')) >= 0 &&
                                                 (await query('SpawnManager.GetActiveUnitCount')) > 0);
    const hud = await query('UIHUD.GetState');
    check(hud.wave !== hudBefore.wave, `the HUD's wave line moved on (${hudBefore.wave} -> ${hud.wave})`);

    // Frame figures over five seconds of the wave.
    await frames(1);
    await page.waitForTimeout(5000);
    const play = await frames(0);
    figures.frameWorkMs = Number(play.workMs.toFixed(2));
    figures.frameWorstMs = Number(play.worstWorkMs.toFixed(2));
    figures.frameIntervalMs = Number(play.intervalMs.toFixed(2));
    figures.framesMeasured = play.counted;
    fs.mkdirSync(path.dirname(shotPath), { recursive: true });
    await page.screenshot({ path: shotPath });

    // Sound runs through Web Audio; the mouse and the keyboard reach the game as on the desktop.
    const audio = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
    check(audio === 'running', `the sound plays through Web Audio (${audio})`);
    const built = (await query('Unit.GetUnitList')).find((u) => u.kind === 'tower');
    const at = built.position;
    const tower = JSON.parse(await call('vh_page_screen_point', ['number', 'number', 'number'], [at[0], at[1] + 0.3, at[2]]));
    await page.mouse.click(...(await page.evaluate(([x, y]) => {
      const c = Module.canvas;
      const r = c.getBoundingClientRect();
      return [r.left + (x * r.width) / c.width, r.top + ((c.height - y) * r.height) / c.height];
    }, tower.result)));
    const view = await waitFor('the tower panel opened by a click', async () => {
      const v = await query('UITowerView.GetState');
      return v.on && v;
    });
    check(true, `a mouse click opens the tower's panel (${view.name})`);
    // The back key closes the tower's panel first, then pauses.
    await page.keyboard.press('Escape');
    await waitFor('the tower panel closed by the escape key', async () => !(await query('UITowerView.GetState')).on);
    await page.keyboard.press('Escape');
    await waitFor('the pause panel', async () => (await query('UIMainControl.GetState')).pausePanel);
    check(true, 'the escape key closes the tower panel, then opens the pause panel');

    // Turned upright, the canvas follows the new shape at the same pixel ratio.
    await page.setViewportSize({ width: 360, height: 640 });
    const upright = await waitFor('the canvas resized', () => page.evaluate(() => {
      const c = Module.canvas;
      return c.width === 720 && c.height === 1280 && [c.width, c.height];
    }));
    check(true, `the canvas follows a turn to ${upright[0]}x${upright[1]}`);
    // The game reads the device's pixel ratio and draws the interface by points: 360 points across the
    // 720-unit upright layout, as on a screen of 360 x 640 pixels at a ratio of 1.
    const screen = await waitFor('the upright screen measured', async () => {
      const s = await query('UIMainControl.GetScreen');
      return s && s.width === 720 && s;
    });
    check(Math.abs(screen.pixelsPerPoint - 2) < 1e-3, `the game sees 2 pixels a point (${screen.pixelsPerPoint})`);
    check(Math.abs(screen.unitsPerPixel * screen.pixelsPerPoint - 2) < 1e-3,
          `two canvas units a point upright (${screen.unitsPerPixel} a pixel)`);
    check(faults.length === 0, 'no errors on the page');
    figures.wasmBytes = fs.statSync(path.join(webDir, 'vornhald.wasm')).size;
    figures.dataBytes = fs.statSync(path.join(webDir, 'vornhald.data')).size;
    console.log('browser-test: ' + JSON.stringify(figures));
  } catch (e) {
    // The picture at the failure, for whoever reads the log.
    const failed = path.join(top, 'build', 'web-test', 'failure.png');
    fs.mkdirSync(path.dirname(failed), { recursive: true });
    await page.screenshot({ path: failed }).then(() => console.error('browser-test: the page at the failure: ' + failed),
                                                 () => {});
    throw e;
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().then(() => process.exit(0), (e) => {
  console.error('browser-test: FAILED: ' + (e instanceof Failure ? e.message : e.stack || e));
  process.exit(1);
});
