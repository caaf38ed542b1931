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

test('worker build: a frame the worker writes while the page copies the last one still ends on the right picture', async () => {
    const page = await browser.context.newPage();
    await page.goto(isolated.url + 'shared_run.js');  // the page's origin, cross-origin isolated, without a program
    const wrong = await page.evaluate(async () => {
        const { makeShared, views, writeFrame, copyChangedRows } = await import('./shared_run.js');
        const W = 640, H = 400, ROW = W * 4;
        const shared = views(makeShared());
        // A picture whose every row is one value, and the canvas as the
        // page paints it: only the rows it is given.
        const picture = rowValue => {
            const heap = new Uint8Array(W * H * 4);
            for (let y = 0; y < H; ++y) heap.fill(rowValue(y), y * ROW, (y + 1) * ROW);
            return heap;
        };
        const canvas = new Uint8Array(W * H * 4);
        let pixels = null;
        const draw = (duringCopy = null) => {
            if (duringCopy && pixels) {
                const copyRows = pixels.set.bind(pixels);
                pixels.set = (rows, at) => {  // the worker writes halfway through the page's copy
                    copyRows(rows.subarray(0, rows.length / 2), at);
                    duringCopy();
                    copyRows(rows.subarray(rows.length / 2), at + rows.length / 2);
                    delete pixels.set;
                };
            }
            const copied = copyChangedRows(shared, pixels);
            if (!copied) return false;
            pixels = copied.pixels;
            if (copied.top <= copied.bottom) canvas.set(pixels.subarray(copied.top * ROW, (copied.bottom + 1) * ROW), copied.top * ROW);
            return true;
        };
        writeFrame(shared, picture(() => 1), 0, W, H, 0, H - 1);
        draw();
        // Rows 100-199 change; while the page copies them the worker changes
        // rows 120-129 (copied already) and 300-309 (outside the copy).
        const second = picture(y => (y >= 100 && y < 200 ? 2 : 1));
        writeFrame(shared, second, 0, W, H, 100, 199);
        const third = picture(y => (y >= 120 && y < 130 ? 3 : y >= 300 && y < 310 ? 4 : y >= 100 && y < 200 ? 2 : 1));
        const firstTry = draw(() => writeFrame(shared, third, 0, W, H, 120, 309));
        const secondTry = draw();
        const rows = [];
        for (let y = 0; y < H; ++y) if (canvas[y * ROW] !== third[y * ROW]) rows.push(y);
        return { firstTry, secondTry, rows: rows.length ? `${rows[0]}-${rows[rows.length - 1]} (${rows.length})` : '' };
    });
    assert.deepEqual(wrong, { firstTry: false, secondTry: true, rows: '' }, 'the page painted rows other than the last frame\'s');
    await page.close();
});
