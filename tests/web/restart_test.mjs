// "Start again" frees what the run before held: twenty runs of Tavorin in
// one tab leave the page's memory (the JavaScript heap and the buffers it
// holds, the programs' memories among them) about where the first left it.
//   node --test tests/web/restart_test.mjs   (DREVIN_WEB_DIR: the web build)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, waitForState, webBuild, engine } from './browser.mjs';

let server, browser;
before(async () => {
    server = await serve({ '/': process.env.DREVIN_WEB_DIR });
    browser = await launch();
});
after(async () => {
    await browser?.close();
    server?.close();
});

const MiB = 1 << 20;

// The Asyncify build runs the program in the page, so its memory is the
// page's to give back; the worker build ends the worker at every start.
test('tavorin: twenty runs with "Start again" hold about what one run held', {
    skip: webBuild === 'worker' ? 'the worker build ends its worker at every start'
        : engine !== 'chromium' && 'Chromium only: the heap is measured through the DevTools protocol',
}, async () => {
    const page = await browser.context.newPage();
    const errors = [];
    page.on('pageerror', e => errors.push(e.message));
    let programFetches = 0;
    page.on('request', r => { if (r.url().endsWith('/tavorin.wasm')) ++programFetches; });
    await page.goto(server.url + '?program=tavorin');
    const cdp = await page.context().newCDPSession(page);
    // The heap after a full collection, with what the page's objects hold
    // outside it, and the page's counts of nodes and listeners.
    async function held() {
        await cdp.send('HeapProfiler.collectGarbage');
        await cdp.send('HeapProfiler.collectGarbage');
        const usage = await cdp.send('Runtime.getHeapUsage');
        const counters = await cdp.send('Memory.getDOMCounters');
        return { bytes: usage.usedSize + usage.embedderHeapUsedSize + usage.backingStorageSize,
                 listeners: counters.jsEventListeners, nodes: counters.nodes };
    }
    // Each run's module and its memory, watched without being kept.
    const watchRun = () => page.evaluate(() => {
        window.runsWatched = window.runsWatched || [];
        window.runsWatched.push({ module: new WeakRef(window.drevin.module), memory: new WeakRef(window.drevin.module.HEAPU8.buffer) });
    });
    const live = () => page.evaluate(() => {
        const modules = window.runsWatched.filter(w => w.module.deref() !== undefined).length;
        const memories = new Set(window.runsWatched.map(w => w.memory.deref()).filter(m => m !== undefined)).size;
        return { modules, memories };
    });
    async function oneRun() {
        await waitForState(page, 'running');
        await page.waitForFunction(() => window.drevin.frames > 0);
        await page.focus('#screen');
        await page.keyboard.press('a');
        await page.keyboard.press('F10');
        await waitForState(page, 'ended');
        await watchRun();
    }
    await oneRun();
    const first = await held();
    for (let run = 2; run <= 20; ++run) {
        await page.evaluate(() => { window.drevin.frames = 0; });
        await page.click('#restart');
        await oneRun();
    }
    const last = await held();
    console.log(`after the first run ${JSON.stringify(first)}, after the twentieth ${JSON.stringify(last)}`);
    assert.deepEqual(await live(), { modules: 1, memories: 1 }, 'only the last run\'s module and memory are kept');
    assert.equal(programFetches, 1, 'the program is fetched and compiled once for all twenty runs');
    assert.ok(last.bytes - first.bytes < 2 * MiB, `twenty runs hold ${((last.bytes - first.bytes) / MiB).toFixed(1)} MiB more than one`);
    assert.ok(last.listeners <= first.listeners, `listeners: ${first.listeners} after one run, ${last.listeners} after twenty`);
    assert.ok(last.nodes <= first.nodes + 20, `nodes: ${first.nodes} after one run, ${last.nodes} after twenty`);
    assert.deepEqual(errors, []);
});
