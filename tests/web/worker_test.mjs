// The page's two builds in Debian's Chromium: a cross-origin isolated page
// runs the program in a Web Worker, and what the program does (Open listing
// 200 files) never holds the page up; a page that is not isolated runs the
// Asyncify build. DREVIN_WEB_BUILD picks which the other tests run against.
//   node --test tests/web/worker_test.mjs   (DREVIN_WEB_DIR: the web build)
import { test, before, after, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, waitForState } from './browser.mjs';

let isolated, plain, browser;
before(async () => {
    isolated = await serve({ '/': process.env.DREVIN_WEB_DIR }, { isolated: true });
    plain = await serve({ '/': process.env.DREVIN_WEB_DIR }, { isolated: false });
});
beforeEach(async () => { browser = await launch(); });
afterEach(async () => { await browser?.close(); });
after(() => { isolated?.close(); plain?.close(); });

async function openTavorin(server) {
    const page = await browser.context.newPage();
    page.errors = [];
    page.on('pageerror', e => page.errors.push(e.message));
    page.on('dialog', d => d.accept());
    await page.goto(server.url + '?program=tavorin');
    await waitForState(page, 'running');
    await page.waitForFunction(() => window.drevin.frames > 0);
    await page.focus('#screen');
    return page;
}

test('the page picks the worker build where it is cross-origin isolated, the Asyncify build elsewhere', async () => {
    for (const [server, build] of [[isolated, 'worker'], [plain, 'asyncify']]) {
        const page = await openTavorin(server);
        assert.equal(await page.evaluate(() => window.drevin.build), build);
        await page.keyboard.press('a');
        await page.waitForFunction(() => window.drevin.keysStored === 1);
        assert.deepEqual(page.errors, []);
        await page.close();
    }
});

test('worker build: while Open lists 200 files the page keeps its frames and a key reaches the canvas', async () => {
    const page = await openTavorin(isolated);
    await page.evaluate(() => {
        const fs = window.drevin.module.FS;
        for (let i = 0; i < 200; ++i) fs.writeFile(`/store/game/LEVEL${i}.sen`, new Uint8Array(1092));
    });
    await page.keyboard.press('a');
    await page.waitForFunction(() => window.drevin.keysStored === 1);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.drevin.keysStored === 2);
    // Every animation frame of the page is timed from the Enter that opens
    // the chooser until the key after it shows.
    await page.evaluate(() => {
        const watch = window.watch = { longest: 0, last: performance.now(), shown: window.drevin.frames, done: false };
        const frame = now => {
            watch.longest = Math.max(watch.longest, now - watch.last);
            watch.last = now;
            if (!watch.done) requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
    });
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowDown');  // while the listing runs
    await page.waitForFunction(() => window.drevin.keysStored === 4);
    await page.waitForFunction(() => window.drevin.frames !== window.watch.shown);
    const longest = await page.evaluate(() => { window.watch.done = true; return window.watch.longest; });
    // A frame held up by the program would be hundreds of ms; a loaded test
    // machine may still drop a frame or two.
    assert.ok(longest < 100, `the page went ${longest.toFixed(0)} ms without a frame`);
    assert.deepEqual(page.errors, []);
    await page.close();
});
