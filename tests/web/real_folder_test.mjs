// A real game folder in Debian's Chromium, a folder of the origin's private
// file system standing in for the person's pick (the same handle calls):
// the programs list, open and save its files, our support files go into a
// folder without them, replaced bytes go to the backups, other programs'
// changes show at the next listing, the folder is remembered and asked for
// again with one click, and a browser without the API says why.
//   node --test tests/web/real_folder_test.mjs   (DREVIN_WEB_DIR: the web build)
import { test, before, after, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { serve, launch, waitForState, tap, tapText, chromiumOnly } from './browser.mjs';

const fileSystemAccess = chromiumOnly('the File System Access API');

const here = path.dirname(new URL(import.meta.url).pathname);

let server, browser;
before(async () => { server = await serve({ '/': process.env.DREVIN_WEB_DIR, '/scripts/': here }); });
beforeEach(async () => { browser = await launch(); });
afterEach(async () => { await browser?.close(); });
after(() => server?.close());

async function openPage(query = '?program=tavorin', state = 'running') {
    const page = await browser.context.newPage();
    page.errors = [];
    page.on('pageerror', e => page.errors.push(e.message));
    page.on('dialog', d => d.accept());
    await page.goto(server.url + query);
    await waitForState(page, state, 60000);
    return page;
}

// The folder "game" of the private file system, as name -> bytes.
const diskFiles = page => page.evaluate(async () => {
    const dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('game', { create: true });
    const files = {};
    for await (const [name, entry] of dir.entries()) {
        if (entry.kind === 'file') files[name] = Array.from(new Uint8Array(await (await entry.getFile()).arrayBuffer()));
    }
    return files;
});
const putOnDisk = (page, name, bytes) => page.evaluate(async ([n, b]) => {
    const dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('game', { create: true });
    const writable = await (await dir.getFileHandle(n, { create: true })).createWritable();
    await writable.write(new Uint8Array(b));
    await writable.close();
}, [name, Array.from(bytes)]);
const text = (page, id) => page.evaluate(i => document.getElementById(i).textContent, id);
const waitForText = (page, id, pattern) =>
    page.waitForFunction(([i, p]) => new RegExp(p).test(document.getElementById(i).textContent), [id, pattern.source]);
const listed = page => page.evaluate(() => window.drevin.folder().map(f => f.name).sort());

// Tavorin's Save As from the pit (the title left first).
async function saveAs(page, name, { overwrite = false } = {}) {
    const keysBefore = await page.evaluate(() => window.drevin.keysStored);
    await page.focus('#screen');
    for (const key of ['Space', 'Escape', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter']) await tap(page, key);
    // Every key taken before the name entry empties the buffer as it opens.
    await page.waitForFunction(n => window.drevin.keysStored >= n, keysBefore + 6);
    await page.waitForTimeout(300);
    await tapText(page, name.toLowerCase());
    await tap(page, 'Enter');
    if (overwrite) {
        await page.waitForTimeout(300);
        await tap(page, 'y');
    }
}

test('a real folder: our support files added, saves written there whole, old bytes backed up, other programs\' files at the next listing', fileSystemAccess, async () => {
    const page = await openPage();
    await putOnDisk(page, 'MINE.SEN', new Uint8Array(1092).fill(3));
    await putOnDisk(page, 'not a dos name.txt', new Uint8Array(4));
    await putOnDisk(page, 'much-too-long.sen', new Uint8Array(1092));
    await page.evaluate(async () => {
        const dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('game', { create: true });
        await window.drevin.useRealFolder(dir);
    });
    await waitForState(page, 'running');
    await waitForText(page, 'message', /The folder "game" had no DREVIN\.FNT, DREVIN\.PAL, pellicor\.com: ours were added\./);
    assert.match(await text(page, 'status'), /^Tavorin is running; the folder "game" had no DREVIN\.FNT, DREVIN\.PAL, pellicor\.com: ours were added$/);
    assert.match(await text(page, 'where'), /^Your work is in the folder "game" on your disk/);
    // The program sees the DOS names only, as natively.
    assert.deepEqual(await listed(page), ['DREVIN.FNT', 'DREVIN.PAL', 'MINE.SEN', 'pellicor.com']);
    const disk = await diskFiles(page);
    assert.equal(disk['DREVIN.FNT'].length, 12295);
    assert.equal(disk['pellicor.com'].length, 12312);

    // A save writes the file into the folder; one over it keeps the old bytes.
    await page.focus('#screen');
    await tap(page, 'a');
    await saveAs(page, 'DISKPIT');
    await waitUntil(page, async () => {
        const dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('game');
        try { return (await (await dir.getFileHandle('diskpit.sen')).getFile()).size === 1092; } catch { return false; }
    });
    await saveAs(page, 'MINE', { overwrite: true });
    await waitUntil(page, async () => {
        const dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('game');
        const bytes = new Uint8Array(await (await (await dir.getFileHandle('MINE.SEN')).getFile()).arrayBuffer());
        return bytes[0] !== 3;
    });
    assert.equal((await diskFiles(page))['MINE.SEN'].length, 1092);
    const kept = await page.evaluate(async () => {
        const store = window.drevin.panel.store;
        const file = (await store.versions()).find(f => f.name === 'MINE.SEN');
        return file && Array.from((await store.readVersion(file.versions[0].id)).bytes);
    });
    assert.deepEqual(kept, Array(1092).fill(3));
    assert.equal(await page.evaluate(() => document.getElementById('unsaved').hidden), true);

    // Another program writes a scenario into the folder: Open lists it.
    await putOnDisk(page, 'EXTERN.SEN', new Uint8Array(1092).fill(1));
    assert.ok(!(await listed(page)).includes('EXTERN.SEN'));
    await tap(page, 'Escape');
    await tap(page, 'Enter');
    await page.waitForFunction(() => window.drevin.folder().some(f => f.name === 'EXTERN.SEN'));
    assert.deepEqual(page.errors, []);
});

test('the real folder is remembered; a later visit asks again with one click; back to the browser\'s folder', fileSystemAccess, async () => {
    const page = await openPage();
    await page.evaluate(async () => {
        const dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('game', { create: true });
        await window.drevin.useRealFolder(dir);
    });
    await waitForText(page, 'where', /in the folder "game"/);
    await page.close();

    // Still allowed: the next visit opens it again by itself.
    const again = await openPage();
    await waitForText(again, 'where', /in the folder "game"/);
    assert.ok((await listed(again)).includes('DREVIN.FNT'));
    await again.close();

    // The permission lapsed: the page runs on its own folder and offers the
    // folder back, which one click (the browser's question) brings.
    await browser.context.addInitScript(() => {
        let granted = false;
        FileSystemHandle.prototype.queryPermission = async () => (granted ? 'granted' : 'prompt');
        FileSystemHandle.prototype.requestPermission = async () => { granted = true; return 'granted'; };
    });
    const later = await openPage();
    await later.waitForSelector('#reopen-folder:not([hidden])');
    assert.equal(await text(later, 'reopen-folder'), 'Open "game" again');
    assert.match(await text(later, 'where'), /in this browser's storage/);
    await later.click('#reopen-folder');
    await waitForText(later, 'where', /in the folder "game"/);
    await waitForState(later, 'running');
    assert.ok(await later.evaluate(() => document.getElementById('reopen-folder').hidden));

    // Back to the folder in the browser, also at the next visit.
    await later.click('#browser-folder');
    await waitForText(later, 'where', /in this browser's storage/);
    await later.close();
    const last = await openPage();
    assert.match(await text(last, 'where'), /in this browser's storage/);
    assert.ok(await last.evaluate(() => document.getElementById('reopen-folder').hidden));
});

test('a write the real folder refuses midway is "Disk full" at that save, the file on the disk as it was', fileSystemAccess, async () => {
    const page = await openPage();
    await putOnDisk(page, 'KEPT.SEN', new Uint8Array(1092).fill(7));
    await page.evaluate(async () => {
        const dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('game', { create: true });
        await window.drevin.useRealFolder(dir);
    });
    await waitForText(page, 'where', /in the folder "game"/);
    await page.close();
    // The disk fills as the new file is written: the stream's close fails.
    await browser.context.addInitScript(() => {
        FileSystemWritableFileStream.prototype.close = async function () {
            throw new DOMException('There is not enough space on the disk.', 'QuotaExceededError');
        };
    });
    const run = await openPage('?program=tavorin&script=/scripts/save_refused_session.txt', 'ended');
    assert.ok(await run.evaluate(() => window.drevin.output.includes('Disk full')), 'the save did not end in "Disk full"');
    assert.match(await text(run, 'message'), /"KEPT\.SEN" could not be stored in the folder "game" \(There is not enough space on the disk\.\)/);
    assert.deepEqual((await diskFiles(run))['KEPT.SEN'], Array(1092).fill(7));
    assert.deepEqual(await run.evaluate(() => window.drevin.readFolderFile('KEPT.SEN')), Array(1092).fill(7));
    assert.deepEqual(run.errors, []);
});

test('a browser without the File System Access API keeps the folder in the browser and says why', async () => {
    await browser.context.addInitScript(() => { delete window.showDirectoryPicker; });
    const page = await openPage();
    assert.equal(await page.evaluate(() => document.getElementById('open-folder').disabled), true);
    assert.ok(await page.evaluate(() => !document.getElementById('open-folder-note').hidden));
    assert.match(await text(page, 'open-folder-note'), /cannot open a folder on your disk/);
    assert.match(await text(page, 'where'), /in this browser's storage/);
});

// Until an async check in the page holds.
async function waitUntil(page, check, arg, timeout = 30000) {
    const end = Date.now() + timeout;
    while (!(await page.evaluate(check, arg))) {
        if (Date.now() > end) throw new Error('timed out waiting for ' + check);
        await new Promise(resolve => setTimeout(resolve, 20));
    }
}
