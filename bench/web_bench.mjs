// The web page's figures in Debian's headless Chromium: load to first
// picture, compressed sizes, the browser's CPU while the program waits, a
// key press to the canvas, a 10 000-key script against native headless, 200
// files added at once, and two tabs saving at the same time.
//   node bench/web_bench.mjs   (after ./run web or cmake --build --preset web,
//   and the native default build)
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { serve, launch, waitForState } from '../tests/web/browser.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const web = path.join(root, 'build/web'), native = path.join(root, 'build/default');
const median = xs => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// A long editing session: the cursor walks the pit and blocks go in and out.
const keys = ['Right', 'Space', 'Down', 'Space', 'Left', 'Space', 'Up', 'Space'];
let script = 'key a\n';
for (let i = 0; i < 10000; ++i) script += `key ${keys[i % keys.length]}\n`;
const scratch = mkdtempSync(path.join(tmpdir(), 'drevin-web-bench-'));
writeFileSync(path.join(scratch, 'keys.txt'), script);

// The page served cross-origin isolated runs the worker build; the same
// page served without COOP/COEP falls back to the Asyncify build.
const server = await serve({ '/': web, '/scripts/': scratch }, { isolated: true });
const plainServer = await serve({ '/': web, '/scripts/': scratch }, { isolated: false });

// As scripts/serve_web.py sends them: gzip, level 9.
for (const name of ['tavorin', 'kolvane', 'tavorin_worker', 'kolvane_worker', 'drevin_tool']) {
    for (const ext of ['wasm', 'js']) {
        const bytes = readFileSync(path.join(web, `${name}.${ext}`));
        console.log(`${name}.${ext}: ${bytes.length} bytes, ${gzipSync(bytes, { level: 9 }).length} over the wire`);
    }
}

{
    const bytes = readFileSync(path.join(web, 'pako_deflate.min.js'));
    console.log(`pako_deflate.min.js (the converters' deflate): ${bytes.length} bytes, ${gzipSync(bytes, { level: 9 }).length} over the wire`);
}

// CPU ticks of every process of this browser (the main one found by its profile).
function browserTicks(profile) {
    const procs = readdirSync('/proc').filter(p => /^\d+$/.test(p)).map(pid => {
        try {
            const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
            const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
            const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
            return { pid: +pid, ppid: +fields[1], ticks: +fields[11] + +fields[12], cmd };
        } catch { return null; }
    }).filter(Boolean);
    const ours = new Set(procs.filter(p => p.cmd.includes(profile)).map(p => p.pid));
    let grew = true;
    while (grew) {
        grew = false;
        for (const p of procs) if (!ours.has(p.pid) && ours.has(p.ppid)) { ours.add(p.pid); grew = true; }
    }
    return procs.filter(p => ours.has(p.pid)).reduce((sum, p) => sum + p.ticks, 0);
}

// The memory (proportional set size) of every process of this browser.
function browserMiB(profile) {
    let kib = 0;
    for (const pid of readdirSync('/proc').filter(p => /^\d+$/.test(p))) {
        try {
            if (!readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(profile)) continue;
            kib += +/Pss:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1];
        } catch { /* gone meanwhile */ }
    }
    return kib / 1024;
}

const browser = await launch();
const page = await browser.context.newPage();
page.on('dialog', d => d.accept());  // leaving a running program asks
const loads = [];
for (let i = 0; i < 5; ++i) {
    await page.goto(server.url + '?program=tavorin');
    await page.waitForFunction(() => window.drevin.firstPicture !== null);
    loads.push(await page.evaluate(() => window.drevin.firstPicture));
}
console.log(`load to first picture: median ${median(loads).toFixed(0)} ms (${loads.map(x => x.toFixed(0)).join(', ')})`);

// The browser's CPU over ten seconds, in % of one core.
async function browserCpu() {
    await page.waitForTimeout(1000);
    const t0 = browserTicks(browser.profile), s0 = Date.now();
    await page.waitForTimeout(10000);
    return (browserTicks(browser.profile) - t0) / 100 / ((Date.now() - s0) / 1000) * 100;
}
// The title steps its sparkle ten times a second until a key comes; the
// editor then waits for a key with nothing to draw.
const titleCpu = await browserCpu();
await page.focus('#screen');
await page.keyboard.press('a');
const editorCpu = await browserCpu();
await page.goto('about:blank');
const blankCpu = await browserCpu();
console.log(`waiting for a key, the browser's processes use: the title ${titleCpu.toFixed(1)} %, ` +
            `the editor ${editorCpu.toFixed(1)} % of one core (a blank page ${blankCpu.toFixed(1)} %)`);
await page.goto(server.url + '?program=tavorin');
await page.waitForFunction(() => window.drevin.firstPicture !== null);

// A key to the canvas: from the key event's own time (when the browser
// took it, not when the benchmark sent it) to the paint of the change, in
// ms and in animation frames begun meanwhile (0: painted before the next
// frame, which shows it). The benchmark watches the page's frame count.
async function watchKeys(p) {
    await p.evaluate(() => {
        const w = window.benchWatch = { frameStarts: [], keyAt: null, paints: [] };
        const loop = t => { w.frameStarts.push(t); requestAnimationFrame(loop); };
        requestAnimationFrame(loop);
        window.addEventListener('keydown', e => { w.keyAt = e.timeStamp; w.paints = []; }, true);
        let frames = window.drevin.frames;
        Object.defineProperty(window.drevin, 'frames', {
            configurable: true,
            get: () => frames,
            set: v => { frames = v; w.paints.push(performance.now()); },
        });
    });
}
// The key's paint: the first one after it, or (`last`) the last one once
// the page has settled.
const keyToPaint = (p, last = false) => p.evaluate(last => {
    const w = window.benchWatch;
    const paintAt = last ? w.paints[w.paints.length - 1] : w.paints[0];
    return { ms: paintAt - w.keyAt, frames: w.frameStarts.filter(t => t > w.keyAt && t < paintAt).length };
}, last);
const keyFigures = runs => `${median(runs.map(r => r.ms)).toFixed(1)} ms, ${median(runs.map(r => r.frames))} frames begun ` +
    `(median of ${runs.length}; most ${Math.max(...runs.map(r => r.ms)).toFixed(1)} ms, ${Math.max(...runs.map(r => r.frames))} frames)`;

await page.focus('#screen');
await page.keyboard.press('a');
await page.waitForTimeout(1000);
await watchKeys(page);
const editorKeys = [];
for (let i = 0; i < 10; ++i) {
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.benchWatch.paints.length > 0);
    editorKeys.push(await keyToPaint(page));
    await page.waitForTimeout(200);
}
console.log(`a key in the editor to the canvas: ${keyFigures(editorKeys)}`);

// Open's listing of 200 scenarios: the page's longest task while it runs,
// and a key pressed while it runs (Down, just after the Enter that starts
// it) to the paint that ends on its change.
await page.goto(server.url + '?program=tavorin');
await page.waitForFunction(() => window.drevin.frames > 0);
await page.evaluate(() => {
    const fs = window.drevin.module.FS;
    for (let i = 0; i < 200; ++i) fs.writeFile(`/store/game/LEVEL${i}.sen`, new Uint8Array(1092));
    window.benchLongest = 0;
    new PerformanceObserver(list => {
        for (const e of list.getEntries()) window.benchLongest = Math.max(window.benchLongest, e.duration);
    }).observe({ entryTypes: ['longtask'] });
});
await page.focus('#screen');
await page.keyboard.press('a');
await page.waitForTimeout(500);
await watchKeys(page);
const listingTasks = [], listingKeys = [];
for (let i = 0; i < 5; ++i) {
    await page.evaluate(() => { window.benchLongest = 0; });
    await page.keyboard.press('Escape');
    await page.waitForTimeout(300);
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowDown');
    await page.waitForTimeout(500);
    listingTasks.push(await page.evaluate(() => window.benchLongest));
    listingKeys.push(await keyToPaint(page, true));
    await page.keyboard.press('Escape');  // back out of the chooser
    await page.waitForTimeout(300);
}
console.log(`Open's listing of 200 files: the page's longest task ${median(listingTasks).toFixed(0)} ms ` +
            `(median of 5; 0: none over 50 ms); a key during it to the canvas: ${keyFigures(listingKeys)}`);
await page.close();

// "Start again" 20 times: the browser's memory after the first run, after
// the twentieth as the browser left it, and once its garbage is collected.
{
    const p = await browser.context.newPage();
    const run = async () => {
        await waitForState(p, 'running');
        await p.waitForFunction(() => window.drevin.frames > 0);
        await p.focus('#screen');
        await p.keyboard.press('a');
        await p.keyboard.press('F10');
        await waitForState(p, 'ended');
    };
    await p.goto(server.url + '?program=tavorin');
    await run();
    await p.waitForTimeout(1000);
    const first = browserMiB(browser.profile);
    for (let i = 2; i <= 20; ++i) {
        await p.evaluate(() => { window.drevin.frames = 0; });
        await p.click('#restart');
        await run();
    }
    await p.waitForTimeout(1000);
    const twentieth = browserMiB(browser.profile);
    const cdp = await p.context().newCDPSession(p);
    await cdp.send('HeapProfiler.collectGarbage');
    await p.waitForTimeout(500);
    console.log(`"Start again" 20 times: the browser's processes ${first.toFixed(0)} MiB after the first run, ` +
                `${twentieth.toFixed(0)} MiB after the twentieth, ${browserMiB(browser.profile).toFixed(0)} MiB once collected`);
    await p.close();
}

// The same 10 000 keys, native headless and in the page (5 runs each).
const folder = mkdtempSync(path.join(tmpdir(), 'drevin-web-bench-native-'));
execFileSync(path.join(native, 'tools/drevin'), ['init', folder]);
const nativeRuns = [];
for (let i = 0; i < 5; ++i) {
    const start = process.hrtime.bigint();
    try {
        execFileSync(path.join(native, 'tavorin/tavorin'), ['--headless', '--script', path.join(scratch, 'keys.txt')],
                     { cwd: folder, stdio: 'ignore' });
    } catch { /* the script runs out: status 3 */ }
    nativeRuns.push(Number(process.hrtime.bigint() - start) / 1e6);
}
const n = median(nativeRuns);
for (const [build, at] of [['worker', server], ['Asyncify', plainServer]]) {
    const webRuns = [];
    for (let i = 0; i < 5; ++i) {
        const p = await browser.context.newPage();
        await p.goto(at.url + '?program=tavorin&script=/scripts/keys.txt');
        await waitForState(p, 'ended', 120000);
        webRuns.push(await p.evaluate(() => window.drevin.runMs));
        await p.close();
    }
    const w = median(webRuns);
    console.log(`10 000 keys: native headless ${n.toFixed(0)} ms, in the page (${build} build) ${w.toFixed(0)} ms (${(w / n).toFixed(2)} x)`);
}

// ------------------------------------------------------- the folder ----

// 200 files added at once: from the choice to "Added 200 files." (each
// file stored before the list shows it).
async function addingFiles() {
    const p = await browser.context.newPage();
    p.on('dialog', d => d.accept());
    await p.goto(server.url + '?program=tavorin');
    await waitForState(p, 'running');
    const times = [];
    for (let round = 0; round < 3; ++round) {
        await p.evaluate(() => {
            window.addStart = null;
            document.getElementById('message').textContent = '';
            document.getElementById('add').addEventListener('change', () => { window.addStart = performance.now(); }, { capture: true, once: true });
        });
        const files = Array.from({ length: 200 }, (_, i) => ({ name: `R${round}${String(i).padStart(3, '0')}.SEN`,
                                                                mimeType: 'application/octet-stream', buffer: Buffer.alloc(1092, i) }));
        await p.setInputFiles('#add', files);
        await p.waitForFunction(() => document.getElementById('message').textContent === 'Added 200 files.');
        times.push(await p.evaluate(() => performance.now() - window.addStart));
    }
    await p.close();
    return times;
}
const adds = await addingFiles();
console.log(`adding 200 files: median ${median(adds).toFixed(0)} ms (${adds.map(x => x.toFixed(0)).join(', ')})`);

// Two Tavorin tabs at once, each saving 100 new files through the
// program's Save As (scripts on the stored folder): every one kept.
function savesScript(prefix) {
    let text = 'key a\n';
    for (let i = 0; i < 100; ++i) text += `key Space\nkey Esc Down Down Down Enter\nwait 50\ntext ${prefix}${String(i).padStart(3, '0')}\nkey Enter\n`;
    return text;
}
writeFileSync(path.join(scratch, 'saves_a.txt'), savesScript('TABA'));
writeFileSync(path.join(scratch, 'saves_b.txt'), savesScript('TABB'));
const tabs = await Promise.all(['a', 'b'].map(async tab => {
    const p = await browser.context.newPage();
    p.on('dialog', d => d.accept());  // the script may change the stored folder
    await p.goto(server.url + `?program=tavorin&script=/scripts/saves_${tab}.txt`);
    return p;
}));
const savesStart = Date.now();
await Promise.all(tabs.map(p => waitForState(p, 'ended', 120000)));
await Promise.all(tabs.map(p => p.evaluate(() => window.drevin.storeSettled())));
const savesMs = Date.now() - savesStart;
const check = await browser.context.newPage();
await check.goto(server.url + '?program=tavorin');
await waitForState(check, 'running');
const kept = (await check.evaluate(() => window.drevin.folder().map(f => f.name))).filter(n => /^TAB[AB]\d{3}\.sen$/i.test(n));
console.log(`two tabs saving 100 times each: ${kept.length} of 200 files kept (${savesMs} ms for both)`);
for (const p of [...tabs, check]) await p.close();

await browser.close();
server.close();
plainServer.close();
rmSync(folder, { recursive: true });
rmSync(scratch, { recursive: true });
