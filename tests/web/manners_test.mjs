// The page behaves as the window does: it asks before leaving a running
// program, keeps the text screen a program ended on, shows the key card on
// Ctrl+F1, and lets Tab out of the picture.
//   node --test tests/web/manners_test.mjs   (DREVIN_WEB_DIR: the web build)
import { test, before, after, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, waitForState, engine, tap } from './browser.mjs';

let server, browser;
before(async () => { server = await serve({ '/': process.env.DREVIN_WEB_DIR }); });
beforeEach(async () => { browser = await launch(); });
afterEach(async () => { await browser?.close(); });
after(() => server?.close());

async function openEditor(program) {
    const page = await browser.context.newPage();
    page.errors = [];
    page.on('pageerror', e => page.errors.push(e.message));
    await page.goto(server.url + '?program=' + program);
    await waitForState(page, 'running');
    await page.waitForFunction(() => window.drevin.frames > 0);
    await page.focus('#screen');
    return page;
}

test('tavorin: leaving or switching programs while it runs asks first; no means stay', async () => {
    const page = await openEditor('tavorin');
    await tap(page, 'a');  // the browser asks only on a page the person used
    const asked = [];
    page.on('dialog', d => { asked.push(d.type()); d.dismiss(); });
    await page.click('#choose-kolvane', { noWaitAfter: true });
    while (asked.length === 0) await new Promise(resolve => setTimeout(resolve, 50));
    assert.deepEqual(asked, ['beforeunload']);
    assert.match(await page.evaluate(() => location.href), /program=tavorin/);  // the document's own address
    assert.equal(await page.evaluate(() => window.drevin.state), 'running');
    // Once the program has ended, nothing is asked.
    await page.focus('#screen');
    await tap(page, 'F10');
    await waitForState(page, 'ended');
    await page.click('#choose-kolvane');
    await page.waitForURL(/program=kolvane/);
    assert.deepEqual(asked, ['beforeunload']);
});

test('tavorin: ended for a missing support file, the page shows its text screen and points at the restore', async () => {
    const page = await openEditor('tavorin');
    page.on('dialog', d => d.accept());
    await tap(page, 'a');
    await tap(page, 'F10');
    await waitForState(page, 'ended');
    await page.click('#files tr[data-name="DREVIN.FNT"] button[aria-label="remove DREVIN.FNT"]');
    await page.waitForFunction(() => !document.querySelector('#files tr[data-name="DREVIN.FNT"]'));
    await page.click('#restart');
    await waitForState(page, 'ended');
    // The message on a text screen, 80 x 25 cells of 8 x 16, and not black.
    const lit = await page.evaluate(() => {
        const c = document.getElementById('screen');
        if (c.width !== 640 || c.height !== 400) return -1;
        const rgba = c.getContext('2d').getImageData(0, 0, 640, 400).data;
        let count = 0;
        for (let i = 0; i < rgba.length; i += 4) if (rgba[i] || rgba[i + 1] || rgba[i + 2]) ++count;
        return count;
    });
    assert.ok(lit > 1000, `the text screen lights ${lit} pixels`);
    assert.match(await page.textContent('#status'), /"Restore support files" puts ours back/);
    assert.ok(await page.evaluate(() => document.getElementById('support').classList.contains('suggested')));
    assert.deepEqual(page.errors, []);
});

test('kolvane: Ctrl+F1 shows the key card, the next key only closes it; Esc then Tab leaves the picture', async () => {
    const page = await openEditor('kolvane');
    await page.keyboard.press('Control+F1');
    await page.waitForSelector('#card:not([hidden])');
    const card = await page.evaluate(() => [document.getElementById('card').width, document.getElementById('card').height]);
    assert.ok(card[0] > 200 && card[1] > 100, `the card is ${card}`);
    const keys = await page.evaluate(() => window.drevin.keysStored);
    await page.keyboard.press('Space');
    await page.waitForSelector('#card', { state: 'hidden' });
    await page.waitForTimeout(100);
    assert.equal(await page.evaluate(() => window.drevin.keysStored), keys, 'the closing key went nowhere');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', 'Tab alone is the program\'s');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Tab');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'screen');
    assert.deepEqual(page.errors, []);
});

test('kolvane: a refused mouse capture is said on the page, not thrown', async () => {
    const page = await browser.context.newPage();
    page.errors = [];
    page.on('pageerror', e => page.errors.push(e.message));
    // Headless Firefox refuses the capture by itself; Chromium grants it, so
    // there it is refused as Firefox refuses: the event, then the promise.
    if (engine === 'chromium') {
        await page.addInitScript(() => {
            Element.prototype.requestPointerLock = function () {
                document.dispatchEvent(new Event('pointerlockerror'));
                return Promise.reject(new DOMException('The request was denied.', 'NotAllowedError'));
            };
        });
    }
    await page.goto(server.url + '?program=kolvane');
    await waitForState(page, 'running');
    await page.click('#capture');
    await page.waitForFunction(() => /did not let the page capture the mouse/.test(document.getElementById('message').textContent));
    assert.equal(await page.evaluate(() => document.pointerLockElement), null);
    // An unhandled refusal reaches the page's errors a turn later.
    await page.evaluate(() => new Promise(resolve => setTimeout(resolve, 50)));
    assert.deepEqual(page.errors, []);
    assert.equal(await page.evaluate(() => window.drevin.state), 'running');
});

test('the picture: a phone\'s width with the folder below, 1:1 at least in 640 x 480, whole scales on a desktop', async () => {
    const page = await browser.context.newPage();
    await page.goto(server.url + '?program=kolvane');
    await waitForState(page, 'running');
    const measure = () => page.evaluate(() => {
        const picture = document.getElementById('screen').getBoundingClientRect();
        const folder = document.getElementById('folder').getBoundingClientRect();
        return { width: picture.width, height: picture.height, bottom: picture.bottom, folderTop: folder.top };
    });
    const cases = [
        { name: 'phone portrait', w: 390, h: 844, check: m => m.width >= 0.8 * 390 && m.folderTop >= m.bottom },
        { name: '640 x 480 window', w: 640, h: 480, check: m => m.width >= 320 && m.height >= 240 },
        { name: '1280 x 800 desktop', w: 1280, h: 800, check: m => m.width >= 640 && m.width % 320 === 0 },
    ];
    for (const c of cases) {
        await page.setViewportSize({ width: c.w, height: c.h });
        // The layout follows the resize at its next observation.
        const deadline = Date.now() + 5000;
        let m = await measure();
        while (!c.check(m) && Date.now() < deadline) m = await measure();
        assert.ok(c.check(m), `${c.name}: ${JSON.stringify(m)}`);
    }
});
