// The page's runtime in Debian's Chromium: keys keep the times they
// happened however long the page was held up, and type what the person's
// layout gives.
//   node --test tests/web/runtime_test.mjs   (DREVIN_BUILD_DIR, DREVIN_WEB_DIR)
import { test, before, after, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { serve, launch, waitForState, chromiumOnly } from './browser.mjs';
import { runNative, dumpPicture, waitForPicture } from './helpers.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
let server, browser;
before(async () => { server = await serve({ '/': process.env.DREVIN_WEB_DIR, '/scripts/': here }); });
beforeEach(async () => { browser = await launch(); });
afterEach(async () => { await browser?.close(); });
after(() => server?.close());

async function openEditor(query = '?program=tavorin') {
    const page = await browser.context.newPage();
    const errors = [];
    page.on('pageerror', e => errors.push(e.message));
    page.on('dialog', d => d.accept());
    await page.goto(server.url + query);
    await waitForState(page, 'running');
    await page.waitForFunction(() => window.drevin.frames > 0);
    page.errors = errors;
    await page.focus('#screen');
    return page;
}
const keysStored = page => page.evaluate(() => window.drevin.keysStored);
const waitForKeys = (page, count) => page.waitForFunction(n => window.drevin.keysStored >= n, count);

// Firefox stamps a key sent over WebDriver BiDi when the busy page takes it,
// not when it was sent (a real keyboard's keys keep the system's time).
test('tavorin: an Enter held 20 ms while the page is busy for 900 ms is one Enter',
     chromiumOnly('a key sent while the page is busy keeps its time'), async () => {
    const page = await openEditor();
    await page.keyboard.press('a');
    await waitForKeys(page, 1);
    // The page is held up (as a long listing held it) between the press and
    // the release; the release's event still says when it happened.
    await page.keyboard.down('Enter');
    await waitForKeys(page, 2);
    const busy = page.evaluate(() => { const end = performance.now() + 900; while (performance.now() < end); });
    await page.keyboard.up('Enter');
    await busy;
    await page.keyboard.press('Escape');  // a key after it, so the release has surely been taken
    await waitForKeys(page, 3);
    await page.waitForTimeout(100);
    assert.equal(await keysStored(page), 3, 'a, Enter and Esc, no repeat of the Enter');
    assert.deepEqual(page.errors, []);
    await page.close();
});

// A key as a French keyboard sends it: the place says one thing, the layout
// another. Sent through the browser's own input path.
async function layoutKey(cdp, code, key) {
    const text = key.length === 1 ? key : '';
    await cdp.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', code, key, text, unmodifiedText: text });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', code, key });
}

test('tavorin: letters and accents type what the layout gives, named keys go by place', chromiumOnly('another layout\'s keys come through the DevTools protocol'), async () => {
    // A French "a" (the US Q key), "é" (the US 2 key, code page 437's 130)
    // and "z" (the US W key) in the description entry.
    const native = runNative('tavorin', 'key a\nkey Esc Down Down Down Down Down Enter\nwait 50\nkey a\ncode 130\nkey z\nwait 50\n');
    const page = await openEditor();
    const cdp = await page.context().newCDPSession(page);
    for (const key of ['a', 'Escape', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter']) {
        await page.keyboard.press(key);
    }
    await page.waitForTimeout(300);  // the entry empties the keyboard buffer as it opens
    await layoutKey(cdp, 'KeyQ', 'a');
    await layoutKey(cdp, 'Digit2', 'é');
    await layoutKey(cdp, 'KeyW', 'z');
    // The entry's cursor line under the text cycles its colour on the clock.
    await waitForPicture(page, dumpPicture(native.dump), 'the description typed on a French layout', (x, y) => y === 17);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('kolvane: clicks of no length (a touchpad tap) still pick a colour and move a slider', async () => {
    const opened = runNative('kolvane', 'key Space\nwait 300\n');
    const picked = runNative('kolvane', 'key Space\nclick left 20 100\nwait 300\n');
    const moved = runNative('kolvane', 'key Space\nclick left 20 100\nclick left 150 40\nwait 300\n');
    const page = await openEditor('?program=kolvane');
    await page.keyboard.press('Space');
    await waitForPicture(page, dumpPicture(opened.dump), 'the main screen');
    const box = await page.locator('#screen').boundingBox();
    const tap = async (x, y) => {
        await page.mouse.move(box.x + (x + 0.5) * box.width / 320, box.y + (y + 0.5) * box.height / 200);
        await page.mouse.down();
        await page.mouse.up();  // no time between: both events come in one task
    };
    await tap(20, 100);
    await waitForPicture(page, dumpPicture(picked.dump), 'after a tap on a swatch');
    await tap(150, 40);
    await page.mouse.move(0, 0);
    await waitForPicture(page, dumpPicture(moved.dump), 'after a tap on the slider');
    assert.deepEqual(page.errors, []);
    await page.close();
});
