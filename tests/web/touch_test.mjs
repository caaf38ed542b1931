// The page on a touch screen, in Debian's Chromium with a phone's touch
// emulated: Kolvane's taps, long presses and two-finger taps are the
// mouse's button events, and Tavorin's on-screen key pad types what the
// keyboard types.
//   node --test tests/web/touch_test.mjs   (DREVIN_BUILD_DIR, DREVIN_WEB_DIR)
import { test, before, after, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, waitForState, chromiumOnly, engine } from './browser.mjs';
import { runNative, dumpPicture, waitForPicture } from './helpers.mjs';

let server, browser;
before(async () => { server = await serve({ '/': process.env.DREVIN_WEB_DIR }); });
const touchOnly = chromiumOnly('a phone\'s touch screen is emulated through the DevTools protocol');
beforeEach(async () => {
    if (engine !== 'chromium') return;
    browser = await launch({ hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 }, deviceScaleFactor: 2 });
});
afterEach(async () => { await browser?.close(); });
after(() => server?.close());

async function openEditor(program) {
    const page = await browser.context.newPage();
    page.errors = [];
    page.on('pageerror', e => page.errors.push(e.message));
    await page.goto(server.url + '?program=' + program);
    await waitForState(page, 'running');
    await page.waitForFunction(() => window.drevin.frames > 0);
    return page;
}

test('kolvane: a tap is a left press and release, a long press and a two-finger tap are right ones, a finger drags', touchOnly, async () => {
    const page = await openEditor('kolvane');
    // The button events the page hands the program, as the mouse's are.
    await page.evaluate(() => {
        const pageHost = window.drevin.host, push = pageHost.push.bind(pageHost);
        window.touchButtons = [];
        pageHost.push = e => {
            if (e.kind === 5) window.touchButtons.push({ a: e.a, time: e.time });
            if (e.kind === 3) window.touchButtons.push({ at: [e.a, e.b] });
            push(e);
        };
    });
    const box = await page.locator('#screen').boundingBox();
    const at = (x, y) => ({ x: box.x + (x + 0.5) * box.width / 320, y: box.y + (y + 0.5) * box.height / 200 });
    const taken = () => page.evaluate(() => window.touchButtons.splice(0));
    const buttons = events => events.filter(e => 'a' in e).map(e => e.a);
    const cdp = await page.context().newCDPSession(page);
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    const settled = () => page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => setTimeout(resolve, 0))));

    await page.touchscreen.tap(at(100, 50).x, at(100, 50).y);
    await page.waitForFunction(() => window.touchButtons.filter(e => 'a' in e).length >= 2);
    const tap = await taken();
    assert.deepEqual(tap[0], { at: [100, 50] }, 'the pointer goes where the finger is');
    assert.deepEqual(buttons(tap), [1, 0], 'a tap');
    assert.ok(tap[1].time <= tap[2].time, 'the press before the release');

    await touch('touchStart', [at(60, 60)]);
    await page.waitForFunction(() => window.touchButtons.some(e => e.a === 2));  // the long press's right button
    await touch('touchEnd', []);
    await page.waitForFunction(() => window.touchButtons.filter(e => 'a' in e).length >= 2);
    assert.deepEqual(buttons(await taken()), [2, 0], 'a long press');

    await touch('touchStart', [at(60, 60)]);
    await touch('touchStart', [at(60, 60), at(90, 60)]);
    await touch('touchEnd', [at(90, 60)]);
    await touch('touchEnd', []);
    await page.waitForFunction(() => window.touchButtons.filter(e => 'a' in e).length >= 2);
    assert.deepEqual(buttons(await taken()), [2, 0], 'a two-finger tap');

    await touch('touchStart', [at(40, 100)]);
    await touch('touchMove', [at(80, 100)]);
    await touch('touchMove', [at(120, 100)]);
    await touch('touchEnd', []);
    await page.waitForFunction(() => window.touchButtons.filter(e => 'a' in e).length >= 2);
    const drag = await taken();
    assert.deepEqual(buttons(drag), [1, 0], 'a drag holds the left button');
    assert.deepEqual(drag.at(-2), { at: [120, 100] }, 'the pointer follows the finger, the button held');
    // No mouse events made from the touches reach the program too.
    await settled();
    assert.deepEqual(await taken(), []);
    assert.deepEqual(page.errors, []);
});

test('tavorin: on a touch-only phone the key pad shows and types as the keyboard does', touchOnly, async () => {
    // Leave the title, draw blocks, open Descrip and type through the
    // device's keyboard, then Enter: as the same keys natively.
    const native = runNative('tavorin', 'key Space\nkey Space Right Space Down Space Left\n' +
                                        'key Esc Down Down Down Down Down Enter\nwait 50\ntext pad\nkey Enter\nwait 50\n');
    const page = await openEditor('tavorin');
    assert.ok(await page.isVisible('#keypad'), 'the key pad is shown on a device with no fine pointer');
    const keys = () => page.evaluate(() => window.drevin.keysStored);
    async function tapKey(label) {
        const before = await keys();
        await page.tap(`#keypad button:text-is("${label}")`);
        await page.waitForFunction(n => window.drevin.keysStored > n, before);
    }
    for (const label of ['Space', 'Space', '→', 'Space', '↓', 'Space', '←', 'Esc', '↓', '↓', '↓', '↓', '↓', 'Enter']) {
        await tapKey(label);
    }
    await page.waitForTimeout(300);  // the entry empties the keyboard buffer as it opens
    await page.tap('#keypad-letters');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keypad-text', 'the device keyboard\'s field');
    const before = await keys();
    await page.keyboard.type('pad');
    await page.waitForFunction(n => window.drevin.keysStored >= n + 3, before);
    assert.equal(await page.inputValue('#keypad-text'), '', 'the letters went to the program, not the field');
    await tapKey('Enter');
    await waitForPicture(page, dumpPicture(native.dump), 'the pit and its description from the key pad');
    assert.deepEqual(page.errors, []);
});
