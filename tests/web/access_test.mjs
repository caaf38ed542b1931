// The page for everyone: a keyboard or screen-reader user adds files and
// knows which file a button acts on, axe-core finds nothing serious, a
// phone's finger has controls its size and a key pad that does not end the
// program on a slip, and a wide screen shows the picture with its controls
// and the folder beside it.
//   node --test tests/web/access_test.mjs   (DREVIN_WEB_DIR: the web build)
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, waitForState, engine, chromiumOnly } from './browser.mjs';
import { seriousViolations } from './helpers.mjs';

let server, browser;
before(async () => { server = await serve({ '/': process.env.DREVIN_WEB_DIR }); });
afterEach(async () => { await browser?.close(); browser = null; });
after(() => server?.close());

const PHONE = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
const phoneTouch = chromiumOnly('a phone\'s touch screen is emulated through the DevTools protocol');

async function openEditor(program, options = {}) {
    browser = browser || await launch(options);
    const page = await browser.context.newPage();
    page.errors = [];
    page.on('pageerror', e => page.errors.push(e.message));
    page.on('dialog', d => d.accept());
    await page.goto(server.url + '?program=' + program);
    await waitForState(page, 'running');
    await page.waitForFunction(() => window.drevin.frames > 0);
    return page;
}
// An element's box as the page lays it out, or null when it is not shown.
const box = (page, selector) => page.evaluate(s => {
    const e = document.querySelector(s);
    if (!e || !e.checkVisibility()) return null;
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
}, selector);
// Until the layout, which follows a resize at its next observation, holds.
async function waitForLayout(page, check, what) {
    const end = Date.now() + 5000;
    let seen;
    while (!(seen = await check()).ok && Date.now() < end) await page.waitForTimeout(20);
    assert.ok(seen.ok, `${what}: ${JSON.stringify(seen)}`);
}

test('the file pickers are buttons in the Tab order, each opens its chooser, and each row\'s buttons name their file', async () => {
    const page = await openEditor('tavorin');
    // A picker's chooser opening, seen as the click on its hidden input.
    await page.evaluate(() => {
        window.picked = [];
        for (const input of document.querySelectorAll('input[type=file]')) {
            input.addEventListener('click', e => { e.preventDefault(); window.picked.push(input.id); });
        }
    });
    // Esc then Tab leaves the picture; Tab from there reaches every picker.
    await page.focus('#screen');
    await page.keyboard.press('Escape');
    const reached = [];
    for (let i = 0; i < 40; ++i) {
        await page.keyboard.press('Tab');
        const focused = await page.evaluate(() => document.activeElement.dataset.picks || document.activeElement.textContent);
        reached.push(focused);
        if (['add', 'add-folder', 'convert-file'].includes(focused)) {
            await page.keyboard.press('Enter');
            await page.waitForFunction(id => window.picked.includes(id), focused);
            if (focused === 'convert-file') break;
        }
    }
    assert.deepEqual(await page.evaluate(() => window.picked), ['add', 'add-folder', 'convert-file'], `Tab went through ${reached}`);

    const names = await page.$$eval('#files tr[data-name="DREVIN.PAL"] button', bs => bs.map(b => b.getAttribute('aria-label')));
    assert.deepEqual(names, ['download DREVIN.PAL', 'copy link DREVIN.PAL', 'remove DREVIN.PAL']);
    assert.deepEqual(page.errors, []);
});

// The phone in Firefox is its width alone: no touch emulation there.
for (const [device, options] of [['desktop', {}], ['phone', engine === 'chromium' ? PHONE : { viewport: PHONE.viewport }]]) {
    test(`axe-core finds no serious or critical violation on either program's page (${device}): running, with the key card, ended`, async () => {
        for (const program of ['tavorin', 'kolvane']) {
            const page = await openEditor(program, options);
            assert.deepEqual(await seriousViolations(page), [], `${program}`);
            await page.focus('#screen');
            await page.keyboard.press('Control+F1');
            await page.waitForSelector('#card:not([hidden])');
            assert.deepEqual(await seriousViolations(page), [], `${program} with the key card`);
            if (program === 'tavorin') {
                // The card closed, the title left, then F10: "Start again" and the status.
                for (const key of ['Space', 'a', 'F10']) await page.keyboard.press(key);
                await waitForState(page, 'ended');
                assert.deepEqual(await seriousViolations(page), [], `${program} ended`);
            }
            await page.close();
        }
    });
}

test('a phone upright: the picture takes the width, every control is a finger\'s size, no mouse capture or keyboard hints', phoneTouch, async () => {
    const page = await openEditor('tavorin', PHONE);
    await waitForLayout(page, async () => {
        const picture = await box(page, '#screen');
        return { ok: picture.width >= 0.97 * 390, picture };
    }, 'the picture');
    // Every control of the page's own, shown (the key pad's among them).
    const small = await page.evaluate(() => [...document.querySelectorAll('button, select, summary, nav a, .convert-row label')]
        .filter(e => e.checkVisibility())
        .map(e => ({ what: e.id || e.getAttribute('aria-label') || e.textContent.trim(), r: e.getBoundingClientRect() }))
        .filter(({ r }) => r.width < 44 || r.height < 44)
        .map(({ what, r }) => `${what} ${r.width} x ${r.height}`));
    assert.deepEqual(small, []);
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390, 'nothing wider than the phone');
    assert.ok(await box(page, '#keypad'), 'the key pad shows');
    assert.equal(await box(page, '#capture'), null, 'no mouse to capture');
    assert.equal(await box(page, '#help .keys-hint'), null, 'no keyboard hints');
    assert.ok(await box(page, '#help .touch-hint'), 'the touch hint');
    // F10 ends the program unsaved: away from F1, not beside it.
    const [f1, f10] = [await box(page, '#keypad [data-code="F1"]'), await box(page, '#keypad [data-code="F10"]')];
    const apart = Math.max(f10.left - f1.right, f1.left - f10.right, f10.top - f1.bottom, f1.top - f10.bottom);
    assert.ok(apart >= f1.width, `F1 ${JSON.stringify(f1)}, F10 ${JSON.stringify(f10)}`);
    assert.match(await page.textContent('#keypad [data-code="F10"]'), /hold/i, 'F10 shows that it needs holding');

    // On its side the picture takes the screen's height.
    await page.setViewportSize({ width: 844, height: 390 });
    await waitForLayout(page, async () => {
        const picture = await box(page, '#screen');
        return { ok: picture.height >= 0.97 * 390, picture };
    }, 'the picture on its side');
    assert.deepEqual(page.errors, []);
});

test('tavorin: the key pad\'s F10 sends nothing when tapped and ends the program when held', phoneTouch, async () => {
    const page = await openEditor('tavorin', PHONE);
    const f10 = '#keypad [data-code="F10"]';
    const hold = Number(await page.evaluate(s => document.querySelector(s).dataset.holdMs, f10));
    assert.ok(hold >= 500, `held ${hold} ms`);
    const keys = () => page.evaluate(() => window.drevin.keysStored);
    await page.tap('#keypad [data-code="Space"]');  // the title left
    await page.waitForFunction(() => window.drevin.keysStored === 1);

    // A tap, then the page's clock past the hold: no key, still running.
    const tapped = await page.evaluate(() => performance.now());
    await page.tap(f10);
    await page.waitForFunction(end => performance.now() > end, tapped + hold + 200);
    assert.equal(await keys(), 1);
    assert.equal(await page.evaluate(() => window.drevin.state), 'running');

    // Held: the fill shows, then F10 goes down and Tavorin ends.
    const at = await box(page, f10);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.left + at.width / 2, y: at.top + at.height / 2 }] });
    await page.waitForFunction(s => document.querySelector(s).classList.contains('holding'), f10);
    await page.waitForFunction(() => window.drevin.keysStored === 2);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await waitForState(page, 'ended');
    assert.equal(await page.evaluate(() => window.drevin.status), 0);
    assert.deepEqual(page.errors, []);
});

test('1920 x 1080: a short header says what the editors make; the controls are beside the picture, the folder next to them', async () => {
    const page = await openEditor('kolvane', { viewport: { width: 1920, height: 1080 } });
    const header = await page.textContent('header');
    for (const word of ['Tavorin', 'Kolvane', '.sen', '.PAL']) assert.ok(header.includes(word), `the header names ${word}: ${header}`);
    await waitForLayout(page, async () => {
        const [top, picture, controls, folder] = await Promise.all(['header', '#screen', '#controls', '#folder'].map(s => box(page, s)));
        const ok = top.height <= 80 &&
            picture.width >= 960 && picture.width % 320 === 0 &&
            controls.left >= picture.right && controls.left - picture.right <= 48 && controls.top < picture.top + 100 &&
            folder.left >= controls.right && folder.left - controls.right <= 48 && folder.top < picture.top + 100 &&
            folder.right <= 1920;
        return { ok, top, picture, controls, folder };
    }, 'the wide layout');
    assert.ok(await box(page, '#capture'), 'the mouse capture on a desktop');
    assert.ok(await box(page, '#help .keys-hint'), 'the keyboard hints on a desktop');
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 1920, 'nothing wider than the screen');
    assert.deepEqual(page.errors, []);
});
