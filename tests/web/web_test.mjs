// Both editors in Debian's Chromium: the same script gives the same dump and
// files natively and in the page; real keys and clicks change the canvas as
// the native program changes its screen; a save survives a reload; uploads
// and links add files, and bad ones are refused with a message.
//   node --test tests/web/web_test.mjs   (DREVIN_BUILD_DIR: the native build,
//   DREVIN_WEB_DIR: the web build)
import { test, before, after, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { serve, launch, waitForState } from './browser.mjs';
import { runNative, dumpPicture, waitForPicture, clickScreen, drevinLink } from './helpers.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const webDir = process.env.DREVIN_WEB_DIR;
const SUPPORT = ['DREVIN.FNT', 'DREVIN.PAL', 'pellicor.com'];

// Each test gets a browser of its own: a fresh profile, an empty folder.
let server, browser;
before(async () => { server = await serve({ '/': webDir, '/scripts/': here }); });
beforeEach(async () => { browser = await launch(); });
afterEach(async () => { await browser?.close(); });
after(() => server?.close());

async function openPage(query) {
    const page = await browser.context.newPage();
    const errors = [];
    page.on('pageerror', e => errors.push(e.message));
    page.on('dialog', d => d.accept());
    await page.goto(server.url + query);
    page.errors = errors;
    return page;
}

const folderFile = (page, name) => page.evaluate(n => window.drevin.readFolderFile(n), name);
const folderNames = page => page.evaluate(() => window.drevin.folder().map(f => f.name));

for (const program of ['tavorin', 'kolvane']) {
    test(`${program}: one script gives the same dump and files natively and in the page`, async () => {
        const script = readFileSync(path.join(here, `${program}_session.txt`), 'utf8');
        const native = runNative(program, script);
        const page = await openPage(`?program=${program}&script=/scripts/${program}_session.txt`);
        await waitForState(page, 'ended', 60000);
        assert.equal(await page.evaluate(() => window.drevin.status), native.status);
        const dump = Buffer.from(await page.evaluate(() => window.drevin.readFile('/tmp/run/final.dmp')));
        assert.ok(dump.equals(native.dump), 'the dumps differ');
        assert.deepEqual((await folderNames(page)).sort(), Object.keys(native.files).sort());
        for (const [name, bytes] of Object.entries(native.files)) {
            assert.ok(Buffer.from(await folderFile(page, name)).equals(bytes), `${name} differs`);
        }
        assert.deepEqual(page.errors, []);
        await page.close();
    });
}

test('tavorin: typed keys draw blocks on the canvas, and the save survives a reload', async () => {
    const keys = ['a', ' ', 'ArrowRight', ' ', 'ArrowDown', ' '];
    const native = runNative('tavorin', 'key a\nkey Space Right Space Down Space\n');
    const page = await openPage('?program=tavorin');
    await waitForState(page, 'running');
    await page.waitForFunction(() => window.drevin.frames > 0);
    await page.focus('#screen');
    for (const key of keys) await page.keyboard.press(key === ' ' ? 'Space' : key);
    await waitForPicture(page, dumpPicture(native.dump), 'after the blocks');

    // Save As LIVE, typed in the name entry.
    for (const key of ['Escape', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter']) await page.keyboard.press(key);
    await page.waitForTimeout(300);  // the name entry empties the keyboard buffer as it opens
    await page.keyboard.type('live');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#files tr[data-name="live.sen"] td.size')?.textContent === '1092');
    const saved = await folderFile(page, 'live.sen');
    assert.equal(saved.length, 1092);
    await page.reload();
    await waitForState(page, 'running');
    assert.deepEqual(await folderFile(page, 'live.sen'), saved);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('kolvane: mouse clicks pick a colour and move a slider on the canvas', async () => {
    const native = runNative('kolvane', 'key Space\nclick left 20 100\nclick left 150 40\nwait 300\n');
    const page = await openPage('?program=kolvane');
    await waitForState(page, 'running');
    await page.waitForFunction(() => window.drevin.frames > 0);
    await page.focus('#screen');
    await page.keyboard.press('Space');
    await page.waitForTimeout(500);
    await clickScreen(page, 20, 100);
    await page.waitForTimeout(200);
    await clickScreen(page, 150, 40);
    await page.mouse.move(0, 0);  // the pointer is the host's: it never shows in the canvas
    await waitForPicture(page, dumpPicture(native.dump), 'after the clicks');
    await page.close();
});

test('tavorin: an uploaded scenario opens, a link carries it, bad files and links are refused', async () => {
    const made = runNative('tavorin', readFileSync(path.join(here, 'tavorin_session.txt'), 'utf8'));
    const scenario = made.files['WEBPIT.sen'];
    const opened = runNative('tavorin', 'key a\nkey Esc Enter\nwait 50\nkey Enter\nwait 100\n', { 'UPLOAD.SEN': scenario });
    const page = await openPage('?program=tavorin');
    await waitForState(page, 'running');

    await page.setInputFiles('#add', [{ name: 'much-too-long.sen', mimeType: 'application/octet-stream', buffer: scenario }]);
    await page.waitForFunction(() => /not a DOS file name/.test(document.getElementById('message').textContent));
    assert.ok(!(await folderNames(page)).some(n => n.startsWith('much')));

    await page.setInputFiles('#add', [{ name: 'UPLOAD.SEN', mimeType: 'application/octet-stream', buffer: scenario }]);
    await page.waitForSelector('#files tr[data-name="UPLOAD.SEN"]');
    await page.focus('#screen');
    for (const key of ['a', 'Escape', 'Enter']) await page.keyboard.press(key);
    await page.waitForTimeout(300);
    await page.keyboard.press('Enter');
    await waitForPicture(page, dumpPicture(opened.dump), 'the opened upload');

    await page.evaluate(() => document.querySelector('#files tr[data-name="UPLOAD.SEN"] button:nth-child(2)').click());
    await page.waitForFunction(() => window.drevin.lastLink);
    const link = await page.evaluate(() => window.drevin.lastLink);
    assert.ok(link.length < 2000, `the link has ${link.length} characters`);
    const shared = await openPage('?program=tavorin' + drevinLink('SHARED.SEN', scenario));
    await waitForState(shared, 'running');
    await shared.waitForFunction(() => /Added SHARED.SEN from the link/.test(document.getElementById('message').textContent));
    assert.ok(Buffer.from(await folderFile(shared, 'SHARED.SEN')).equals(scenario));

    const bad = await openPage('?program=tavorin#file=BAD.SEN:AAAA');
    await waitForState(bad, 'running');
    await bad.waitForFunction(() => /this link is damaged/.test(document.getElementById('message').textContent));
    assert.ok(!(await folderNames(bad)).includes('BAD.SEN'));
    for (const p of [page, shared, bad]) await p.close();
});

test('tavorin: with storage refused a save ends in "Disk full", the folder is kept and the program runs on', async () => {
    // What a private window does: the browser refuses the database.
    await browser.context.addInitScript(() => {
        indexedDB.open = () => { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };
    });
    const page = await openPage('?program=tavorin');
    await waitForState(page, 'running');
    await page.waitForFunction(() => /Storage is not available/.test(document.getElementById('message').textContent));
    const before = await page.evaluate(() => window.drevin.folder());
    assert.deepEqual(before.map(f => f.name).sort(), SUPPORT.slice().sort());

    await page.focus('#screen');
    for (const key of ['a', 'Escape', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter']) await page.keyboard.press(key);
    await page.waitForTimeout(300);  // the name entry empties the keyboard buffer as it opens
    await page.keyboard.type('full');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.drevin.output.some(line => line === 'Disk full'));
    assert.deepEqual(await page.evaluate(() => window.drevin.folder()), before);

    await page.keyboard.press('Enter');  // the report's key ends the run
    await waitForState(page, 'ended');
    assert.equal(await page.evaluate(() => window.drevin.status), 1);
    await page.click('#restart');
    await waitForState(page, 'running');
    assert.deepEqual(await page.evaluate(() => window.drevin.folder()), before);
    // Our support files put back have the modes `drevin init` gives them.
    await page.click('#support');
    await page.waitForFunction(() => /support files are back/.test(document.getElementById('message').textContent));
    const mode = await page.evaluate(() => window.drevin.module.FS.stat('/store/game/pellicor.com').mode & 0o777);
    assert.equal(mode, 0o755);
    assert.deepEqual(page.errors, []);
    await page.close();
});
