// Plays the web build in headless Chromium. A first visit on a 4 Mbit/s link: the progress bar counts
// the data, the title comes with the first package (its bytes counted) and answers taps before the
// salon's package is here, a play tap waits for it, and a play tap 2.5 s into the title opens the salon
// (the time printed against its 1 s target); the cleaning answers while the third package is on its way, and it arrives; then offline,
// the service worker's copy (all three packages) plays and a touch tap opens the salon; a lost salon
// package is said on the page. With the third package held back, the cleaning chain plays through, a
// tool of the third package waits for it with the progress showing and works once it is here; a lost
// third package is said on the page when such a tool is taken. On a fast link: the title comes up, the
// play button is tapped where it ended up, the salon runs (phase 1, one advertisement request), its
// picture is not blank, a shampoo rub with the mouse raises the left soap mask, sound starts only after
// the first tap, and Escape leaves the salon. A wide window plays in a centred 3:4 frame with a Photo
// button beside it.
//
//   node browser_test.mjs SITE_DIR [--shots DIR]
//
// Exit status 0 when every check passed, 1 when one failed, 77 when no Chromium is installed.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, existsSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import { gzipSync } from 'node:zlib';
import path from 'node:path';

import { chromium } from 'playwright-core';

const SKIP = 77;
const args = process.argv.slice(2);
const siteDir = path.resolve(args[0] || '../../build-web/site');
const shotsAt = args.indexOf('--shots');
const shotsDir = path.resolve(shotsAt >= 0 ? args[shotsAt + 1] : path.join(siteDir, '..', 'browser-test'));

function findChromium() {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
        try {
            return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
        } catch {}
    }
    return '';
}

const executablePath = process.env.CHROMIUM || findChromium();
if (!executablePath) {
    console.log('browser test: skipped, no chromium on PATH');
    process.exit(SKIP);
}
if (!existsSync(path.join(siteDir, 'index.html'))) {
    console.error(`browser test: no site in ${siteDir} (scripts/build-web.sh builds it)`);
    process.exit(1);
}

// ---- a static server for the site, on the loopback only ----

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.png': 'image/png',
    '.webmanifest': 'application/manifest+json',
};
// Compressed on the way as any static host does; the packages (PNG, MP3) barely shrink and stay as they are.
const squeezed = new Set(['.html', '.js', '.wasm', '.webmanifest']);

function serve(root) {
    const server = http.createServer((req, res) => {
        const url = new URL(req.url, 'http://127.0.0.1');
        const rel = path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, '');
        const file = path.join(root, rel === '/' ? 'index.html' : rel);
        if (!file.startsWith(root) || !existsSync(file)) {
            res.writeHead(404).end('not found');
            return;
        }
        const ext = path.extname(file);
        const headers = { 'Content-Type': types[ext] || 'application/octet-stream', 'Cache-Control': 'no-store' };
        let body = readFileSync(file);
        if (squeezed.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
            body = gzipSync(body);
            headers['Content-Encoding'] = 'gzip';
        }
        headers['Content-Length'] = body.length;
        res.writeHead(200, headers);
        res.end(body);
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- checks ----

let failed = 0;
let passed = 0;
function check(name, ok, detail = '') {
    if (ok) {
        passed++;
        console.log(`ok   ${name}`);
    } else {
        failed++;
        console.log(`FAIL ${name}${detail ? ': ' + detail : ''}`);
    }
    return ok;
}

const state = (page) => page.evaluate(() => Module.salonState());
const audio = (page) => page.evaluate(() => Module.salonAudioState());

async function waitFor(page, what, predicate, timeoutMs) {
    const until = Date.now() + timeoutMs;
    let last = null;
    while (Date.now() < until) {
        last = await state(page);
        if (predicate(last)) return last;
        await page.waitForTimeout(100);
    }
    console.log(`     (gave up waiting for ${what})`);
    return last;
}

// Where a point of the running scene is on the page.
const toPage = (page, x, y) => page.evaluate(([px, py]) => Module.salonPointToPixels(px, py), [x, y]);

// Fraction of pixels that are not black and the number of distinct colours (in steps of 16) of a PNG,
// read back by the page itself.
async function pictureStats(page, png) {
    return page.evaluate(async (b64) => {
        const img = new Image();
        img.src = 'data:image/png;base64,' + b64;
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        const px = g.getImageData(0, 0, c.width, c.height).data;
        let lit = 0;
        const colours = new Set();
        for (let i = 0; i < px.length; i += 4) {
            if (px[i] + px[i + 1] + px[i + 2] > 24) lit++;
            colours.add(((px[i] >> 4) << 8) | ((px[i + 1] >> 4) << 4) | (px[i + 2] >> 4));
        }
        return { width: c.width, height: c.height, lit: lit / (px.length / 4), colours: colours.size };
    }, png.toString('base64'));
}

const countHost = (s, method) => s.host.filter((r) => r.method === method).length;

// The download a click on Photo starts. The PNG is encoded off the page's thread, so a loaded machine
// gets a generous wait; if the wait still runs out, the frames the game drew meanwhile show whether the
// page stalled or the click was lost, and one more click tells a lost click from a broken button.
async function photoDownload(page) {
    for (let attempt = 1; ; attempt++) {
        const framesBefore = (await state(page)).frame;
        try {
            const [download] = await Promise.all([
                page.waitForEvent('download', { timeout: 15000 }),
                page.click('#photo', { timeout: 15000 }),
            ]);
            return download;
        } catch (e) {
            const framesAfter = (await state(page)).frame;
            console.log(`     (click ${attempt} on Photo gave no download: ${String(e.message).split('\n')[0]}; ` +
                        `the game drew ${framesAfter - framesBefore} frames meanwhile)`);
            if (attempt === 2) throw e;
        }
    }
}

// A wide window: the game in the centred 3:4 frame over the backdrop, clicks beside it reach nothing,
// the Photo button beside it saves the game's frame, and a 3:4 window is filled again at once.
async function framedChecks(context, base, consoleLines) {
    const page = await context.newPage();
    page.on('console', (m) => consoleLines.push('[framed] ' + m.text()));
    page.on('pageerror', (e) => consoleLines.push('[framed] page error: ' + e.message));
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto(base, { waitUntil: 'load' });
    await page.waitForFunction(() => window.salonReady || window.salonFailed, null, { timeout: 60000 });
    let s = await waitFor(page, 'the title in a wide window', (st) => st.scene === 'title', 15000);
    const layout = () => page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        const shown = (id) => getComputedStyle(document.getElementById(id)).display !== 'none';
        return { left: r.left, top: r.top, width: r.width, height: r.height,
                 backdrop: shown('backdrop'), photo: shown('photo') };
    });
    let l = await layout();
    check('a 1280 x 800 window plays in the centred 600 x 800 frame',
          l.left === 340 && l.top === 0 && l.width === 600 && l.height === 800, JSON.stringify(l));
    check('the frame sees the design size', JSON.stringify(s.visible_size) === '[768,1024]',
          JSON.stringify(s.visible_size));
    check('the backdrop and the Photo button show beside the frame', l.backdrop && l.photo, JSON.stringify(l));
    await page.waitForTimeout(2500);
    writeFileSync(path.join(shotsDir, 'wide-title.png'), await page.screenshot());

    const taps = (st) => st.log.filter((x) => /x==>/.test(x.text)).length;
    const tapsBefore = taps(await state(page));
    await page.mouse.click(100, 400);
    await page.mouse.click(1200, 100);
    await page.waitForTimeout(200);
    check('clicks beside the frame reach nothing', taps(await state(page)) === tapsBefore);
    const mid = await toPage(page, 384, 900);
    await page.mouse.click(mid.x + 340, mid.y);
    s = await waitFor(page, 'a click in the frame', (st) => taps(st) === tapsBefore + 1, 2000);
    check('a click in the frame reaches the title', taps(s) === tapsBefore + 1);

    const download = await photoDownload(page);
    const saved = path.join(shotsDir, 'photo.png');
    await download.saveAs(saved);
    const png = readFileSync(saved);
    const pic = await pictureStats(page, png);
    check('Photo downloads the game frame as a PNG',
          /^cat-salon-\d{8}-\d{6}\.png$/.test(download.suggestedFilename()) && pic.width === 600 &&
              pic.height === 800 && pic.lit > 0.9 && pic.colours > 50,
          `${download.suggestedFilename()} ${JSON.stringify(pic)}`);

    await page.setViewportSize({ width: 600, height: 800 });
    await page.waitForTimeout(300);
    l = await layout();
    s = await state(page);
    check('a 3:4 window is filled again at once',
          l.left === 0 && l.width === 600 && l.height === 800 && !l.backdrop && !l.photo &&
              JSON.stringify(s.visible_size) === '[768,1024]', JSON.stringify(l));
    await page.close();
}

// The play button's place once it stops moving (it slides in), or null.
async function settledPlayButton(page) {
    let btn = null;
    for (let i = 0; i < 100; i++) {
        const b = (await state(page)).members.play_btn;
        if (btn && b && Math.abs(b.x - btn.x) < 0.01 && Math.abs(b.y - btn.y) < 0.01 && b.x < 768) return btn;
        btn = b && { x: b.x, y: b.y };
        await page.waitForTimeout(150);
    }
    return null;
}

// The page's clock at the first frame that shows the salon with its fade over, or 0. The state is
// read on every frame, but not before the 0.5 s fade can have ended: reading it takes the page's time.
function salonOpenedAt(page, tapped, timeoutMs) {
    return page.waitForFunction((from) => performance.now() > from && Module.salonState().scene === 'salon' &&
                                          performance.now(), tapped + 450,
                                { polling: 'raf', timeout: timeoutMs })
        .then((h) => h.jsonValue()).catch(() => 0);
}

// Bytes that reached the page over the network, from the browser's own accounting.
function countBytes(cdp) {
    const seen = new Map();
    const add = (id, n) => seen.set(id, (seen.get(id) || 0) + n);
    cdp.on('Network.dataReceived', (e) => add(e.requestId, e.encodedDataLength || 0));
    cdp.on('Network.loadingFinished', (e) => seen.set(e.requestId, Math.max(seen.get(e.requestId) || 0,
                                                                            e.encodedDataLength)));
    return () => [...seen.values()].reduce((a, b) => a + b, 0);
}

// A first visit on a 4 Mbit/s link: the progress bar counts the data's bytes, the title comes with the
// first package and answers taps while the salon's package is still on its way, and a tap on play waits
// for it with the progress showing. Then the site is kept by its service worker: with the network cut,
// a reload still plays, and a touch tap on play opens the salon.
async function loadingChecks(launch, base) {
    const { context, profile } = await launch();
    try {
        const page = context.pages()[0] || (await context.newPage());
        const cdp = await context.newCDPSession(page);
        await cdp.send('Network.enable');
        const link = 4e6 / 8;
        await cdp.send('Network.emulateNetworkConditions',
                       { offline: false, latency: 40, downloadThroughput: link, uploadThroughput: link });
        const bytes = countBytes(cdp);
        const started = Date.now();
        await page.goto(base, { waitUntil: 'commit' });
        let bar = { seen: 0, max: 0, text: '' };
        while (Date.now() - started < 60000) {
            const now = await page.evaluate(() => {
                const p = document.getElementById('progress');
                return { ready: !!(window.salonReady || window.salonFailed), value: p.value, max: p.max,
                         text: document.getElementById('status').textContent };
            }).catch(() => null);
            if (now && now.value > 0 && now.value < now.max) bar = { seen: bar.seen + 1, max: now.max, text: now.text };
            if (now && now.ready) break;
            await page.waitForTimeout(50);
        }
        let s = await waitFor(page, 'the title on a slow link', (st) => st.scene === 'title', 10000);
        const titleBytes = bytes();
        const titleAt = Date.now();
        console.log(`     (title after ${titleAt - started} ms and ${titleBytes} bytes; ` +
                    `the data's progress read ${bar.seen} times, last "${bar.text}")`);
        check('the progress bar shows the bytes of the data download',
              bar.seen > 0 && bar.max > 500000 && /of [\d.]+ MB/.test(bar.text), JSON.stringify(bar));
        check('the title arrives in at most 1.5 MB', s.scene === 'title' && titleBytes <= 1.5e6, `${titleBytes} bytes`);

        const restEarly = !(await page.evaluate(() => window.salonRestReady || false));
        const rate = s.members.rate_btn;
        const rateAt = await toPage(page, rate.x, rate.y);
        await page.mouse.click(rateAt.x, rateAt.y);
        s = await waitFor(page, 'the rate request', (st) => countHost(st, 'openRateGame') === 1, 2000);
        check('the title answers taps before the salon package is here',
              restEarly && countHost(s, 'openRateGame') === 1, `early ${restEarly}, ${JSON.stringify(s.host)}`);

        // The play tap after the title's 2.5 s opening.
        const btn = await settledPlayButton(page);
        await page.waitForTimeout(Math.max(0, 2500 - (Date.now() - titleAt)));
        const playAt = await toPage(page, btn.x, btn.y);
        const held = !(await page.evaluate(() => window.salonRestReady || false));
        const tapped = await page.evaluate(() => performance.now());
        await page.mouse.click(playAt.x, playAt.y);
        const after = await page.evaluate(() => ({
            at: performance.now(), waiting: !document.getElementById('loading').classList.contains('hidden') }));
        const waiting = after.waiting;
        if (held) writeFileSync(path.join(shotsDir, 'waiting-for-salon.png'), await page.screenshot());
        const openedAt = await salonOpenedAt(page, tapped, 30000);
        s = await state(page);
        const times = await page.evaluate(() => ({ rest: window.salonRestReadyAt, handed: window.salonHeldTapAt,
                                                    later: window.salonLaterReadyAt || null }));
        const opened = openedAt - tapped;
        // Negative: the package was mounted before the tap.
        const mountedFromTap = times.rest - tapped;
        console.log(`     (the salon opened ${Math.round(opened)} ms after the tap; its package was mounted ` +
                    `${Math.round(mountedFromTap)} ms from the tap, ${held ? 'held' : 'not held'}; ` +
                    `${bytes()} bytes in all)`);
        // Held for certain only when the package was mounted after the overlay was read: one mounted while
        // the tap was on its way (a busy machine, the download ending near 2.5 s) is neither case.
        const heldThrough = held && times.rest > after.at;
        check('a play tap before the salon package waits for it with the progress showing', !heldThrough || waiting,
              `held ${held}, mounted ${Math.round(times.rest - after.at)} ms after the overlay was read, ` +
              `progress showing ${waiting}`);
        check('the held tap reaches the game as soon as the salon package is mounted',
              s.scene === 'salon' &&
                  (!heldThrough || (times.handed >= times.rest && times.handed - times.rest < 50)),
              `${s.scene}, mounted ${times.rest}, handed ${times.handed}`);
        // The salon's package holds only what entering it and its cleaning phase read, so it is here
        // by the time the title's opening is over; the salon is on screen within 1 s of the tap (the
        // game's own opening, its 0.5 s fade included, takes most of it).
        // A time on a shared machine is a figure, not a pass or a fail: it is printed against its target,
        // and only the salon's opening itself is checked.
        check('the salon opens after a play tap 2.5 s into the title', openedAt > 0, `${Math.round(opened)} ms`);
        console.log(`     salon open after the tap: ${Math.round(opened)} ms, target <= 1000 ms: ` +
                    `${opened <= 1000 ? 'MET' : 'NOT MET'}`);
        const problems = s.log.filter((l) => /not found|could not be decoded|malformed|cannot/.test(l.text));
        check('no asset problems after the wait', problems.length === 0, JSON.stringify(problems.slice(0, 5)));

        // The third package is still on its way: the cleaning phase plays meanwhile.
        const laterEarly = times.later === null;
        const desk = s.members.shampoo_desk;
        const deskAt = await toPage(page, desk.x, desk.y);
        await page.mouse.move(deskAt.x, deskAt.y);
        await page.mouse.down();
        const picked = (await state(page)).members.tool;
        await page.mouse.up();
        console.log(`     (the third package ${laterEarly ? 'still on its way' : 'already here'} as the salon opened)`);
        check('the shampoo answers before the third package is here', !laterEarly || picked === 1,
              `third package early ${laterEarly}, tool ${picked}`);
        const laterAt = await page.waitForFunction(() => window.salonLaterReadyAt, null, { timeout: 30000 })
            .then((h) => h.jsonValue()).catch(() => null);
        console.log(`     (the third package mounted ${laterAt ? Math.round(laterAt - openedAt) : '?'} ms after the ` +
                    `salon opened, ${laterAt ? Math.round(laterAt - times.rest) : '?'} ms after the salon's; ` +
                    `${bytes()} bytes in all)`);
        check('the third package arrives after the salon\'s', laterAt > times.rest, `${laterAt} after ${times.rest}`);

        // Offline: the service worker has every file of the site.
        await cdp.send('Network.emulateNetworkConditions',
                       { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
        const kept = await page.evaluate(async () => {
            await navigator.serviceWorker.ready;
            for (let i = 0; i < 100 && !navigator.serviceWorker.controller; i++) await new Promise((r) => setTimeout(r, 100));
            const names = await caches.keys();
            const cache = names.length ? await caches.open(names[0]) : null;
            const keys = cache ? await cache.keys() : [];
            return { controlled: !!navigator.serviceWorker.controller, names, files: keys.length,
                     urls: keys.map((r) => new URL(r.url).pathname.split('/').pop()) };
        });
        check('the service worker keeps the site', kept.controlled && kept.files >= 10, JSON.stringify(kept));
        check('the service worker keeps all three data packages',
              ['title.data', 'salon.data', 'later.data'].every((f) => kept.urls.includes(f)), JSON.stringify(kept.urls));
        await context.setOffline(true);
        await page.reload({ waitUntil: 'load' });
        await page.waitForFunction(() => window.salonReady || window.salonFailed, null, { timeout: 60000 });
        s = await waitFor(page, 'the title offline', (st) => st.scene === 'title', 10000);
        check('with the network cut a reload still plays the title', s.scene === 'title', `scene ${s.scene}`);
        const offBtn = await settledPlayButton(page);
        const touchAt = await toPage(page, offBtn.x, offBtn.y);
        await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
        const touched = Date.now();
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [touchAt] });
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        s = await waitFor(page, 'the salon offline', (st) => st.scene === 'salon', 15000);
        console.log(`     (offline, the salon opened ${Date.now() - touched} ms after the touch)`);
        check('offline, a touch tap on play opens the salon', s.scene === 'salon', `scene ${s.scene}`);
        const offProblems = s.log.filter((l) => /not found|could not be decoded|malformed|cannot/.test(l.text));
        check('no asset problems offline', offProblems.length === 0, JSON.stringify(offProblems.slice(0, 5)));
        const scroll = await page.evaluate(() => [window.scrollX, window.scrollY, window.visualViewport.scale]);
        check('the touch neither scrolls nor zooms the page', scroll.join() === '0,0,1', scroll.join());
    } finally {
        await context.close();
        rmSync(profile, { recursive: true, force: true });
    }
}

// One cleaning tool taken from its desk and rubbed over the left side, then the right, until each
// side's flag is set (a move a rub step), and lifted. The rubbing moves are dispatched by the page in
// runs of 20 (the browser's own moves wait for a frame each, which makes a whole chain take minutes).
async function rubBothSides(page, desk, sides, flags) {
    const deskAt = await toPage(page, desk[0], desk[1]);
    await page.mouse.move(deskAt.x, deskAt.y);
    await page.mouse.down();
    for (let side = 0; side < 2; side++) {
        const a = await toPage(page, sides[side][0], sides[side][1]);
        const b = await toPage(page, sides[side][0] + 10, sides[side][1]);
        for (let run = 0; run < 20; run++) {
            const done = await page.evaluate(([p, q, flag]) => {
                for (let i = 0; i < 20; i++) {
                    const at = i % 2 ? q : p;
                    window.dispatchEvent(new MouseEvent('mousemove', { clientX: at.x, clientY: at.y, buttons: 1 }));
                }
                return Module.salonState().members[flag] === 1;
            }, [a, b, flags[side]]);
            if (done) break;
        }
    }
    await page.mouse.up();
}

// The cleaning chain, as the scripted runs play it: shampoo, the shower, dryer and comb.
async function cleaningChain(page) {
    await rubBothSides(page, [130, 100], [[275, 450], [575, 450]], ['shampoo_left_done', 'shampoo_right_done']);
    const shower = await toPage(page, 400, 933);
    await page.mouse.click(shower.x, shower.y);
    await waitFor(page, 'the shower', (st) => st.members.dryer_enabled === 1 && !st.listeners_paused, 6000);
    await rubBothSides(page, [270, 75], [[365, 475], [665, 475]], ['dryer_left_done', 'dryer_right_done']);
    await rubBothSides(page, [440, 55], [[365, 480], [665, 480]], ['comb_left_done', 'comb_right_done']);
    return waitFor(page, 'every tool unlocked', (st) => st.members.all_tools_unlocked === 1, 3000);
}

// A fresh browser profile for one visit: its first page, closed and removed afterwards.
async function inFreshBrowser(launch, visit) {
    const { context, profile } = await launch();
    try {
        await visit(context.pages()[0] || (await context.newPage()));
    } finally {
        await context.close();
        rmSync(profile, { recursive: true, force: true });
    }
}

// Into the salon on a fast link with the salon's package mounted, then the cleaning chain played
// through; the state after it.
async function cleanedSalon(page, base) {
    await page.goto(base, { waitUntil: 'load' });
    await page.waitForFunction(() => window.salonRestReady || window.salonFailed, null, { timeout: 60000 });
    const btn = await settledPlayButton(page);
    const at = await toPage(page, btn.x, btn.y);
    await page.mouse.click(at.x, at.y);
    const s = await waitFor(page, 'the salon', (st) => st.scene === 'salon' && st.members.phase === 1, 10000);
    const chainFrom = s.game_time;
    const cleaned = await cleaningChain(page);
    // How soon play can need the third package: the cleaning chain as fast as this test moves.
    console.log(`     (the cleaning chain took ${(cleaned.game_time - chainFrom).toFixed(1)} s of game time)`);
    return cleaned;
}

const assetProblems = (st) => st.log.filter((l) => /not found|could not be decoded|malformed|cannot/.test(l.text));
const overlay = (page) => page.evaluate(() => ({
    shown: !document.getElementById('loading').classList.contains('hidden'),
    text: document.getElementById('status').textContent }));

// The scissors taken and moved over the cat's left side; the state and the overlay meanwhile.
async function tryScissors(page, s, moves) {
    const desk = await toPage(page, s.members.scissor_desk.x, s.members.scissor_desk.y);
    await page.mouse.move(desk.x, desk.y);
    await page.mouse.down();
    for (let i = 0; i < moves; i++) {
        const p = await toPage(page, 305 + (i % 2) * 10, 410);
        await page.mouse.move(p.x, p.y);
    }
    const during = { state: await state(page), overlay: await overlay(page), audio: await audio(page) };
    await page.mouse.up();
    return during;
}

// The third package held back on its way: the cleaning phase plays through without it; then a tool of
// the third package waits for it with the progress showing, and works once it is here.
async function laterPackageChecks(launch, base) {
    await inFreshBrowser(launch, async (page) => {
        let release;
        const gate = new Promise((resolve) => { release = resolve; });
        await page.route('**/later.data', async (route) => {
            await gate;
            await route.continue();
        });
        let s = await cleanedSalon(page, base);
        const laterEarly = !(await page.evaluate(() => window.salonLaterReady || false));
        check('the cleaning phase plays through before the third package is here',
              laterEarly && s.members.all_tools_unlocked === 1 && assetProblems(s).length === 0,
              `third package early ${laterEarly}, unlocked ${s.members.all_tools_unlocked}, ` +
                  JSON.stringify(assetProblems(s).slice(0, 5)));

        // The scissors' frames and sound are in the third package.
        let tried = await tryScissors(page, s, 1);
        writeFileSync(path.join(shotsDir, 'waiting-for-tools.png'), await page.screenshot());
        check('a tool of the third package waits for it with the progress showing',
              tried.overlay.shown && /Loading/.test(tried.overlay.text) && tried.state.members.tool === 0 &&
                  tried.state.members.left_big_cut_hair.opacity === 0,
              `${JSON.stringify(tried.overlay)}, tool ${tried.state.members.tool}, ` +
                  `cut ${tried.state.members.left_big_cut_hair.opacity}`);

        release();
        await page.waitForFunction(() => window.salonLaterReady, null, { timeout: 30000 }).catch(() => null);
        const after = await overlay(page);
        check('the progress goes once the third package is here', !after.shown, JSON.stringify(after));
        tried = await tryScissors(page, s, 20);
        s = tried.state;
        check('then the scissors cut, with their sound',
              s.members.tool === 4 && s.members.left_big_cut_hair.opacity > 0 &&
                  tried.audio.effects.some((e) => e.loop && e.path.endsWith('Twizzer.mp3')),
              `tool ${s.members.tool}, cut ${s.members.left_big_cut_hair.opacity}, ${JSON.stringify(tried.audio.effects)}`);
        check('no asset problems with the third package', assetProblems(s).length === 0,
              JSON.stringify(assetProblems(s).slice(0, 5)));
    });
}

// The third package cut off on its way: the cleaning plays on, and a tool that needs it says why it
// cannot be taken.
async function lostLaterPackageChecks(launch, base) {
    await inFreshBrowser(launch, async (page) => {
        await page.route('**/later.data', (route) => route.abort());
        const s = await cleanedSalon(page, base);
        const tried = await tryScissors(page, s, 3);
        check('without the third package the cleaning plays on and a later tool says why it waits',
              s.members.all_tools_unlocked === 1 && tried.overlay.shown &&
                  /could not be loaded/.test(tried.overlay.text) && tried.state.members.tool === 0 &&
                  tried.state.scene === 'salon' && assetProblems(tried.state).length === 0,
              `unlocked ${s.members.all_tools_unlocked}, ${JSON.stringify(tried.overlay)}, ` +
                  `tool ${tried.state.members.tool}`);
    });
}

// The salon's package cut off on its way: the title plays on, and a play tap says why it cannot go on.
async function lostPackageChecks(launch, base) {
    await inFreshBrowser(launch, async (page) => {
        await page.route('**/salon.data', (route) => route.abort());
        await page.goto(base, { waitUntil: 'load' });
        await page.waitForFunction(() => window.salonReady || window.salonFailed, null, { timeout: 60000 });
        const btn = await settledPlayButton(page);
        const at = await toPage(page, btn.x, btn.y);
        await page.mouse.click(at.x, at.y);
        await page.waitForTimeout(500);
        const s = await state(page);
        const shown = await page.evaluate(() => ({
            text: document.getElementById('status').textContent,
            visible: !document.getElementById('loading').classList.contains('hidden'),
            failed: window.salonFailed || '',
        }));
        check('without the salon package the title plays on and the tap says why',
              s.scene === 'title' && shown.visible && /could not be loaded/.test(shown.text) && !shown.failed,
              `${s.scene} ${JSON.stringify(shown)}`);
    });
}

async function main() {
    const server = await serve(siteDir);
    const base = `http://127.0.0.1:${server.address().port}/`;
    mkdirSync(shotsDir, { recursive: true });
    const flags = [
        '--headless',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        // Software WebGL: there is no GPU here, and newer Chromium wants the opt-in said out loud.
        '--enable-unsafe-swiftshader',
        '--autoplay-policy=user-gesture-required',
    ];
    if (typeof process.getuid === 'function' && process.getuid() === 0) flags.push('--no-sandbox');

    const launch = async () => {
        const dir = mkdtempSync(path.join(os.tmpdir(), 'salon-chromium-'));
        const ctx = await chromium.launchPersistentContext(dir, {
            executablePath,
            headless: true,
            args: flags,
            viewport: { width: 768, height: 1024 },
            timeout: 60000,
        });
        return { context: ctx, profile: dir };
    };
    await loadingChecks(launch, base);
    await lostPackageChecks(launch, base);
    await laterPackageChecks(launch, base);
    await lostLaterPackageChecks(launch, base);
    const { context, profile } = await launch();
    const consoleLines = [];
    try {
        const page = context.pages()[0] || (await context.newPage());
        page.on('console', (m) => consoleLines.push(m.text()));
        page.on('pageerror', (e) => consoleLines.push('page error: ' + e.message));
        await page.goto(base, { waitUntil: 'load' });
        await page.waitForFunction(() => window.salonReady || window.salonFailed, null, { timeout: 60000 });
        const failure = await page.evaluate(() => window.salonFailed || '');
        if (!check('the game starts in the page', !failure, failure)) return;

        // The title, with the play button slid in: its place is read until it stops moving.
        let s = await waitFor(page, 'the title', (st) => st.scene === 'title', 15000);
        check('the title scene runs', s.scene === 'title', `scene ${s.scene}`);
        check('the fixed-height fit of a 3:4 window', JSON.stringify(s.visible_size) === '[768,1024]',
              JSON.stringify(s.visible_size));
        let btn = null;
        for (let i = 0; i < 100; i++) {
            s = await state(page);
            const b = s.members.play_btn;
            if (btn && b && Math.abs(b.x - btn.x) < 0.01 && Math.abs(b.y - btn.y) < 0.01 && b.x < 768) break;
            btn = b && { x: b.x, y: b.y };
            await page.waitForTimeout(150);
        }
        check('the play button has slid into the screen', btn && btn.x > 0 && btn.x < 768, JSON.stringify(btn));
        // The particle definitions were read (XML, inflated and decoded embedded pictures) and emit.
        check('the title particle systems emit',
              s.members.back_stars.particles > 0 && s.members.main_dryer_particles.particles > 0,
              `${s.members.back_stars.particles}, ${s.members.main_dryer_particles.particles}`);
        const before = await audio(page);
        check('no sound before the first tap', before && !before.unlocked && before.heard_effects === 0,
              JSON.stringify(before));
        writeFileSync(path.join(shotsDir, 'title.png'), await page.screenshot());

        // Tap it where it is.
        const at = await toPage(page, btn.x, btn.y);
        await page.mouse.click(at.x, at.y);
        s = await waitFor(page, 'the salon', (st) => st.scene === 'salon' && st.members.phase === 1, 10000);
        check('the salon runs after the tap', s.scene === 'salon', `scene ${s.scene}`);
        check('the salon is in phase 1', s.members.phase === 1, `phase ${s.members.phase}`);
        check('one showInterstitial request', countHost(s, 'showInterstitial') === 1,
              JSON.stringify(s.host));

        // Sound is allowed from the first tap on; the background music starts once it is decoded.
        const after = await page
            .waitForFunction(() => {
                const a = Module.salonAudioState();
                return a && a.unlocked && a.music && a.music.sounding ? a : null;
            }, null, { timeout: 10000 })
            .then((h) => h.jsonValue())
            .catch(() => null);
        check('the music plays after the first tap', after && after.music.path.endsWith('BG.mp3'),
              JSON.stringify(after || (await audio(page))));

        // Every picture and particle definition of both screens loaded as on the desktop.
        const problems = s.log.filter((l) => /not found|could not be decoded|malformed|cannot|not supported/.test(l.text));
        check('no asset problems in the log', problems.length === 0, JSON.stringify(problems.slice(0, 5)));

        // The salon's picture, once the fade is over.
        await page.waitForTimeout(800);
        const shot = await page.screenshot();
        writeFileSync(path.join(shotsDir, 'salon.png'), shot);
        const pic = await pictureStats(page, shot);
        check('the salon screenshot is not blank', pic.lit > 0.5 && pic.colours > 50, JSON.stringify(pic));

        // A shampoo rub: pick the bottle up from the tray and rub it along the cat's left side.
        s = await state(page);
        const soapBefore = s.members.left_soap_mask.opacity;
        const dustBefore = s.members.left_dust.opacity;
        const desk = s.members.shampoo_desk;
        const deskAt = await toPage(page, desk.x, desk.y);
        await page.mouse.move(deskAt.x, deskAt.y);
        await page.mouse.down();
        await page.waitForTimeout(50);
        s = await state(page);
        check('the shampoo is picked up', s.members.tool === 1, `tool ${s.members.tool}`);
        // Finger places that put the bottle's contact dot on the left hit zone (as the scripted runs do).
        const rubs = 30;
        for (let i = 0; i < rubs; i++) {
            const p = await toPage(page, 265 + (i % 2) * 20, 440 + (i % 3) * 10);
            await page.mouse.move(p.x, p.y);
            await page.waitForTimeout(20);
        }
        s = await state(page);
        const soapAfter = s.members.left_soap_mask.opacity;
        check('the rub raises left_soap_mask opacity', soapAfter > soapBefore, `${soapBefore} -> ${soapAfter}`);
        check('the rub lowers left_dust opacity', s.members.left_dust.opacity < dustBefore,
              `${dustBefore} -> ${s.members.left_dust.opacity}`);
        check('each move is one rub step of 2', soapAfter - soapBefore <= 2 * rubs && (soapAfter - soapBefore) % 2 === 0,
              `${soapBefore} -> ${soapAfter} in ${rubs} moves`);
        const looping = await audio(page);
        check('the shampoo loop sounds while rubbing',
              looping.effects.some((e) => e.loop && e.path.endsWith('Pimple Burst.mp3')), JSON.stringify(looping));
        await page.mouse.up();
        s = await state(page);
        check('lifting the finger puts the bottle back', s.members.tool === 0, `tool ${s.members.tool}`);
        check('the shampoo loop stops', !(await audio(page)).effects.some((e) => e.loop),
              JSON.stringify(await audio(page)));

        // Touch: the first finger is the finger; a second one is ignored until the first lifts.
        const cdp = await context.newCDPSession(page);
        await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
        const finger = async (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
        const pt = async (id, x, y) => ({ id, ...(await toPage(page, x, y)) });
        s = await state(page);
        const soapStart = s.members.left_soap_mask.opacity;
        let a = await pt(1, desk.x, desk.y);
        await finger('touchStart', [a]);
        let b = await pt(2, 275, 450);
        await finger('touchStart', [a, b]);
        for (let i = 0; i < 6; i++) {
            b = await pt(2, 265 + (i % 2) * 20, 445);
            await finger('touchMove', [a, b]);
            await page.waitForTimeout(20);
        }
        s = await state(page);
        check('a second finger does not rub', s.members.tool === 1 && s.members.left_soap_mask.opacity === soapStart,
              `tool ${s.members.tool}, opacity ${soapStart} -> ${s.members.left_soap_mask.opacity}`);
        // The second finger lifts (a touch list without it); the first stays down.
        await finger('touchMove', [a]);
        s = await state(page);
        check('the second finger lifting leaves the first down', s.members.tool === 1, `tool ${s.members.tool}`);
        for (let i = 0; i < 5; i++) {
            a = await pt(1, 265 + (i % 2) * 20, 450);
            await finger('touchMove', [a]);
            await page.waitForTimeout(20);
        }
        s = await state(page);
        check('the first finger rubs', s.members.left_soap_mask.opacity > soapStart,
              `${soapStart} -> ${s.members.left_soap_mask.opacity}`);
        await finger('touchEnd', []);
        s = await state(page);
        check('the finger lifting puts the bottle back', s.members.tool === 0, `tool ${s.members.tool}`);
        await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: false });

        // Escape is the back key: the salon goes back to the title.
        await page.keyboard.press('Escape');
        s = await waitFor(page, 'the title after Escape', (st) => st.scene === 'title', 5000);
        check('Escape leaves the salon for the title', s.scene === 'title', `scene ${s.scene}`);

        // The browser's back button is the back key too, and the page stays: the title hands it to the host.
        await page.waitForTimeout(700);
        const backsBefore = countHost(await state(page), 'BackButtonClicked');
        await page.goBack({ timeout: 2000 }).catch(() => null);
        s = await waitFor(page, 'the back request', (st) => countHost(st, 'BackButtonClicked') > backsBefore, 5000);
        check('the browser back button reaches the title as the back key',
              countHost(s, 'BackButtonClicked') === backsBefore + 1, JSON.stringify(s.host));
        check('the page stays after back', page.url().startsWith(base) && s.scene === 'title', page.url());

        // Hidden page: background (music paused, game clock stopped); visible again: foreground.
        const hide = (hidden) =>
            page.evaluate((h) => {
                Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
                Object.defineProperty(document, 'visibilityState', { configurable: true,
                                                                     get: () => (h ? 'hidden' : 'visible') });
                document.dispatchEvent(new Event('visibilitychange'));
            }, hidden);
        const ops = (st) => st.audio.map((c) => c.op);
        const opsBefore = ops(await state(page));
        await hide(true);
        await page.waitForTimeout(100);
        const hidden1 = await state(page);
        await page.waitForTimeout(400);
        const hidden2 = await state(page);
        const newOps = ops(hidden2).slice(opsBefore.length);
        check('hiding the page pauses music and effects',
              newOps.join(',') === 'pause_music,pause_all_effects', newOps.join(','));
        check('the game clock stops while hidden', hidden2.game_time === hidden1.game_time,
              `${hidden1.game_time} -> ${hidden2.game_time}`);
        check('the music is silent while hidden', !(await audio(page)).music.sounding);
        await hide(false);
        await page.waitForTimeout(400);
        const shown = await state(page);
        check('showing the page again resumes them',
              ops(shown).slice(opsBefore.length).join(',') ===
                  'pause_music,pause_all_effects,resume_music,resume_all_effects',
              ops(shown).slice(opsBefore.length).join(','));
        check('the game clock runs again', shown.game_time > hidden2.game_time,
              `${hidden2.game_time} -> ${shown.game_time}`);

        // A phone in portrait: the same design height, a narrower visible width; the canvas follows
        // the window when it turns.
        const phone = await context.newPage();
        phone.on('console', (m) => consoleLines.push('[phone] ' + m.text()));
        await phone.setViewportSize({ width: 360, height: 640 });
        await phone.goto(base, { waitUntil: 'load' });
        await phone.waitForFunction(() => window.salonReady || window.salonFailed, null, { timeout: 60000 });
        s = await waitFor(phone, 'the title on a phone', (st) => st.scene === 'title', 15000);
        check('a 9:16 window sees 576 x 1024', JSON.stringify(s.visible_size) === '[576,1024]',
              JSON.stringify(s.visible_size));
        await phone.waitForTimeout(2500);
        const phoneShot = await phone.screenshot();
        writeFileSync(path.join(shotsDir, 'phone-title.png'), phoneShot);
        const phonePic = await pictureStats(phone, phoneShot);
        check('the phone picture fills the window', phonePic.lit > 0.9 && phonePic.width === 360,
              JSON.stringify(phonePic));
        // Turned wider than 3:4, the game plays in the largest centred 3:4 frame of the window.
        await phone.setViewportSize({ width: 640, height: 360 });
        s = await waitFor(phone, 'the turned window', (st) => st.visible_size[0] === 768, 3000);
        check('the view follows the window when it turns', JSON.stringify(s.visible_size) === '[768,1024]',
              JSON.stringify(s.visible_size));
        const size = await phone.evaluate(() => {
            const c = document.getElementById('canvas');
            return [c.width, c.height, c.clientWidth, c.clientHeight, c.getBoundingClientRect().left];
        });
        check('the canvas is the centred 3:4 frame of the turned window',
              size[2] === 270 && size[3] === 360 && size[0] === 270 && size[4] === 185, JSON.stringify(size));
        await phone.close();

        await framedChecks(context, base, consoleLines);
    } finally {
        writeFileSync(path.join(shotsDir, 'console.txt'), consoleLines.join('\n') + '\n');
        await context.close();
        server.close();
        rmSync(profile, { recursive: true, force: true });
    }
}

try {
    await main();
} catch (e) {
    failed++;
    console.log(`FAIL the browser test stopped: ${e && e.stack ? e.stack : e}`);
}
console.log(`browser test: screenshots and console in ${shotsDir}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
