// The page's game folder in Debian's Chromium: tabs that save at once keep
// every file, uploads and .zip folders are checked as the PC would take
// them, share links carry a check, backups are kept and restored, and a
// script from an address never touches the stored folder unasked. One
// browser for all; each test starts from an empty store.
//   node --test tests/web/folder_test.mjs   (DREVIN_WEB_DIR: the web build)
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { inflateRawSync } from 'node:zlib';
import path from 'node:path';
import { zipSync, unzipSync } from 'fflate';
import { serve, launch, waitForState } from './browser.mjs';
import { drevinLink, drevinOpen, drevinRender } from './helpers.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const webDir = process.env.DREVIN_WEB_DIR;
const SUPPORT = ['DREVIN.FNT', 'DREVIN.PAL', 'pellicor.com'];

let server, browser, pages = [];
before(async () => {
    server = await serve({ '/': webDir, '/scripts/': here });
    browser = await launch();
});
after(async () => { await browser?.close(); server?.close(); });
// Every page closed, then the store emptied for the next test.
afterEach(async () => {
    for (const p of pages) await p.close();
    pages = [];
    const page = await browser.context.newPage();
    await page.goto(server.url + 'page.css');
    await page.evaluate(() => new Promise((resolve, reject) => {
        const request = indexedDB.deleteDatabase('drevin-folder:game');
        request.onsuccess = resolve;
        request.onerror = () => reject(request.error);
        request.onblocked = () => reject(new Error('a page still holds the store'));
    }));
    await page.close();
});

// A page of the program; dialogs are answered with `answer` (true: OK).
async function openPage(query, { answer = true, state = 'running' } = {}) {
    const page = await browser.context.newPage();
    page.errors = [];
    page.dialogs = [];
    page.on('pageerror', e => page.errors.push(e.message));
    page.on('dialog', d => { page.dialogs.push(d.message()); return answer ? d.accept() : d.dismiss(); });
    pages.push(page);
    await page.goto(server.url + query);
    if (state) await waitForState(page, state, 60000);
    return page;
}

const message = page => page.evaluate(() => document.getElementById('message').textContent);
const waitForMessage = (page, pattern) =>
    page.waitForFunction(p => new RegExp(p).test(document.getElementById('message').textContent), pattern.source);
const listed = page => page.evaluate(() => window.drevin.folder().map(f => f.name).sort());
const stored = page => page.evaluate(async () => (await window.drevin.storedFolder()).map(f => f.name));
const storedBytes = (page, name) => page.evaluate(async n => {
    await window.drevin.storeSettled();
    const bytes = await window.drevin.storedFile(n);
    return bytes && Array.from(bytes);
}, name);
// Until an async check in the page holds. waitForFunction cannot wait for
// one: it takes the check's promise itself for a yes.
async function waitUntil(page, check, arg, timeout = 30000) {
    const end = Date.now() + timeout;
    while (!(await page.evaluate(check, arg))) {
        if (Date.now() > end) throw new Error('timed out waiting for ' + check);
        await new Promise(resolve => setTimeout(resolve, 10));
    }
}
const waitForStored = (page, name) =>
    waitUntil(page, async n => (await window.drevin.storedFolder()).some(f => f.name === n), name);
const sorted = names => names.slice().sort();

// A click on screen pixel (x, y), held as long as a person holds one.
async function clickScreen(page, x, y, button = 'left') {
    const box = await page.locator('#screen').boundingBox();
    await page.mouse.move(box.x + (x + 0.5) * box.width / 320, box.y + (y + 0.5) * box.height / 200);
    await page.mouse.down({ button });
    await page.waitForTimeout(150);
    await page.mouse.up({ button });
    await page.waitForTimeout(150);
}

// Tavorin's Save As from the editor (the title left first).
async function tavorinSaveAs(page, name) {
    await page.focus('#screen');
    for (const key of ['a', 'Space', 'Escape', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter']) await page.keyboard.press(key);
    await page.waitForTimeout(300);  // the name entry empties the keyboard buffer as it opens
    await page.keyboard.type(name);
    await page.keyboard.press('Enter');
    await waitForStored(page, name + '.sen');
}

test('two tabs saving at once keep every file, and a new tab sees them all', async () => {
    // A Kolvane tab and a Tavorin tab, both open before either saves.
    const kolvane = await openPage('?program=kolvane');
    const tavorin = await openPage('?program=tavorin');
    const palette = await storedBytes(kolvane, 'DREVIN.PAL');
    await tavorinSaveAs(tavorin, 'level1');
    // Kolvane: a colour changed, then Save.
    await kolvane.focus('#screen');
    await kolvane.keyboard.press('Space');
    await kolvane.waitForTimeout(500);
    await clickScreen(kolvane, 20, 100);
    await clickScreen(kolvane, 150, 40);
    await clickScreen(kolvane, 300, 25, 'right');
    await clickScreen(kolvane, 300, 25, 'right');
    await waitUntil(kolvane, async old => {
        await window.drevin.storeSettled();
        return JSON.stringify(Array.from(await window.drevin.storedFile('DREVIN.PAL'))) !== old;
    }, JSON.stringify(palette));
    // Kolvane's tab sees Tavorin's save in its own folder too.
    await kolvane.waitForFunction(() => window.drevin.folder().some(f => f.name === 'level1.sen'));

    // Two Tavorin tabs: A saves taba, B saves tabb.
    const a = await openPage('?program=tavorin');
    const b = await openPage('?program=tavorin');
    await tavorinSaveAs(a, 'taba');
    await tavorinSaveAs(b, 'tabb');
    await a.waitForFunction(() => window.drevin.folder().some(f => f.name === 'tabb.sen'));

    const fresh = await openPage('?program=tavorin');
    const expected = [...SUPPORT, 'level1.sen', 'taba.sen', 'tabb.sen'];
    const shown = await listed(fresh);
    for (const name of expected) assert.ok(shown.includes(name), `${name} is missing from a new tab: ${shown}`);
    assert.deepEqual(sorted(await stored(fresh)), shown);
    for (const p of [kolvane, tavorin, a, b, fresh]) assert.deepEqual(p.errors, []);
});

test('uploads are checked as the PC takes files; 200 files show progress and all are kept', async () => {
    const page = await openPage('?program=tavorin');
    const file = (name, size) => ({ name, mimeType: 'application/octet-stream', buffer: Buffer.alloc(size, 1) });
    const refused = [
        [file('EMPTY.SEN', 0), /"EMPTY\.SEN" is 0 bytes, and a scenario \(\.sen\) is 1092/],
        [file('SHORT.SEN', 1000), /"SHORT\.SEN" is 1000 bytes, and a scenario \(\.sen\) is 1092/],
        [file('TEN.PAL', 10), /"TEN\.PAL" is 10 bytes, and a palette \(\.PAL\) is 876/],
        [file('pit.pal', 1092), /"pit\.pal" is 1092 bytes, and a palette/],
        [file('much-too-long.sen', 1092), /"much-too-long\.sen" is not a DOS file name \(up to 8 characters, a dot and up to 3 more\)/],
        [file('A+B.SEN', 1092), /"A\+B\.SEN" is not a DOS file name \(no spaces, control characters or/],
    ];
    // What the PC writes is taken, a DOS device's name too (the name rule's
    // own table is tests/formats/name_rule_cases.txt).
    const taken = [file('CON.SEN', 1092), file('NUL', 10), file('café.sen', 1092)];
    await page.setInputFiles('#add', [...refused.map(([f]) => f), ...taken]);
    await waitForMessage(page, /much-too-long/);
    const text = await message(page);
    for (const [f, pattern] of refused) assert.match(text, pattern, `${f.name}: ${text}`);
    assert.match(text, /^Added CON\.SEN, NUL, café\.sen\./);
    const kept = sorted([...SUPPORT, ...taken.map(f => f.name)]);
    assert.deepEqual(await listed(page), kept);
    assert.deepEqual(sorted(await stored(page)), kept);

    // 200 files at once: the progress shows, and each file the list shows is stored.
    await page.evaluate(() => {
        window.progress = [];
        window.shownButNotStored = [];
        new MutationObserver(() => window.progress.push(document.getElementById('message').textContent))
            .observe(document.getElementById('message'), { childList: true, characterData: true, subtree: true });
        new MutationObserver(async () => {
            const shown = [...document.querySelectorAll('#files tr[data-name]')].map(r => r.dataset.name);
            const kept = new Set((await window.drevin.storedFolder()).map(f => f.name));
            window.shownButNotStored.push(...shown.filter(n => !kept.has(n)));
        }).observe(document.getElementById('files'), { childList: true, subtree: true });
    });
    const many = Array.from({ length: 200 }, (_, i) => file(`S${String(i).padStart(3, '0')}.SEN`, 1092));
    await page.setInputFiles('#add', many);
    await waitForMessage(page, /^Added 200 files\.$/);
    const progress = await page.evaluate(() => window.progress);
    assert.ok(progress.some(t => /^Adding files: \d+ of 200/.test(t)), `no progress shown: ${progress.slice(0, 3)}`);
    assert.deepEqual(await page.evaluate(() => window.shownButNotStored), []);
    await page.reload();
    await waitForState(page, 'running');
    assert.equal((await listed(page)).filter(n => /^S\d{3}\.SEN$/.test(n)).length, 200);
    assert.deepEqual(page.errors, []);
});

// Every one-character change of the link's payload that still inflates to
// a file of the same kind and size: without a check, each would be added.
function corruptionsThatDecode(link, size) {
    const [, name, crc, payload] = /#file=([^:]*):([0-9a-f]{8}):(.*)$/.exec(link);
    const found = [];
    const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
    for (let i = 0; i < payload.length && found.length < 3; ++i) {
        const c = alphabet[(alphabet.indexOf(payload[i]) + 1) % 64];
        const changed = payload.slice(0, i) + c + payload.slice(i + 1);
        try {
            if (inflateRawSync(Buffer.from(changed, 'base64url')).length === size) found.push(`#file=${name}:${crc}:${changed}`);
        } catch { /* does not inflate */ }
    }
    return found;
}

test('share links carry a check: a damaged link adds nothing; a second link is taken', async () => {
    const page = await openPage('?program=tavorin');
    await page.evaluate(() => document.querySelector('#files tr[data-name="DREVIN.PAL"] button:nth-child(2)').click());
    await page.waitForFunction(() => window.drevin.lastLink);
    // The check covers the name: a link to the same bytes under another
    // name is made anew (here by drevin link, whose links the page takes).
    const palette = Buffer.from(await page.evaluate(() => window.drevin.readFolderFile('DREVIN.PAL')));
    const renamed = (await page.evaluate(() => window.drevin.lastLink)).replace('DREVIN.PAL', 'COPY.PAL');
    const fragment = drevinLink('COPY.PAL', palette);
    const misnamed = await openPage('?program=tavorin' + renamed.slice(renamed.indexOf('#')));
    await waitForMessage(misnamed, /this link is damaged \(its check does not match\)/);
    assert.ok(!(await listed(misnamed)).includes('COPY.PAL'));
    const damaged = corruptionsThatDecode(fragment, 876);
    assert.ok(damaged.length > 0, 'no one-character change of the link inflates to a palette');
    const crcChanged = fragment.replace(/:([0-9a-f])([0-9a-f]{7}):/, (_, d, rest) => `:${d === '0' ? '1' : '0'}${rest}:`);
    for (const bad of [...damaged, crcChanged, fragment.slice(0, -5)]) {
        const p = await openPage('?program=tavorin' + bad);
        await waitForMessage(p, /this link is damaged/);
        assert.ok(!(await listed(p)).includes('COPY.PAL'), bad);
        await p.close();
        pages = pages.filter(x => x !== p);
    }
    assert.ok(!(await stored(page)).includes('COPY.PAL'));

    // The good link, then a second one pasted into the same page.
    const shared = await openPage('?program=tavorin' + fragment);
    await waitForMessage(shared, /^Added COPY\.PAL from the link\.$/);
    const second = drevinLink('OTHER.PAL', palette);
    await shared.evaluate(h => { location.hash = h; }, second);
    await waitForMessage(shared, /^Added OTHER\.PAL from the link\.$/);
    assert.ok((await listed(shared)).includes('OTHER.PAL'));
    await waitForStored(shared, 'OTHER.PAL');
    assert.deepEqual(await shared.evaluate(() => window.drevin.readFolderFile('OTHER.PAL')),
                     await shared.evaluate(() => window.drevin.readFolderFile('DREVIN.PAL')));

    // A whole link of the wrong kind: refused with the sizes named.
    const fontLink = await page.evaluate(async bytes => (await import('./checks.js')).makeLink('COPY.FNT', new Uint8Array(bytes)),
                                         [...palette]);
    const font = await openPage('?program=tavorin' + fontLink);
    await waitForMessage(font, /^Nothing was added: the link's "COPY\.FNT" is 876 bytes, and a font \(\.FNT\) is 12295\.$/);
    // A link still asks before it replaces a file: declined, nothing changes.
    const declined = await openPage('?program=tavorin' + second, { answer: false });
    await waitForMessage(declined, /^The link's OTHER\.PAL was not added\.$/);
    assert.ok(declined.dialogs.some(d => /Replace "OTHER\.PAL"/.test(d)));
    assert.deepEqual(page.errors, []);
});

test('a link drevin link makes opens in the page, and drevin link open opens the page\'s', async () => {
    const page = await openPage('?program=kolvane');
    await page.evaluate(() => document.querySelector('#files tr[data-name="DREVIN.PAL"] button:nth-child(2)').click());
    await page.waitForFunction(() => window.drevin.lastLink);
    const made = await page.evaluate(() => window.drevin.lastLink);
    const palette = Buffer.from(await page.evaluate(() => window.drevin.readFolderFile('DREVIN.PAL')));
    assert.ok(drevinOpen(made).equals(palette), 'drevin link open wrote other bytes than the page linked');
    // And the page takes its own link, asking before it replaces the file.
    const again = await openPage(made.slice(made.indexOf('?')));
    await waitForMessage(again, /^Added DREVIN\.PAL from the link\.$/);
    assert.ok(again.dialogs.some(d => /Replace "DREVIN\.PAL"/.test(d)));

    const level = Buffer.alloc(1092);
    level.writeInt16LE(7, 840);  // level 7
    const shared = await openPage('?program=tavorin' + drevinLink('CROSS.SEN', level));
    await waitForMessage(shared, /^Added CROSS\.SEN from the link\.$/);
    await waitForStored(shared, 'CROSS.SEN');
    assert.ok(Buffer.from(await shared.evaluate(() => window.drevin.readFolderFile('CROSS.SEN'))).equals(level));
    assert.deepEqual(page.errors, []);
    assert.deepEqual(shared.errors, []);
});

test('the folder panel shows each scenario as sen render draws it in the folder\'s palette', async () => {
    const page = await openPage('?program=tavorin');
    const level = Buffer.alloc(1092);
    for (const [row, column] of [[21, 1], [21, 2], [20, 1]]) level.writeInt16LE(3, 2 * (15 * row + column));
    await page.setInputFiles('#add', [{ name: 'PIT.SEN', mimeType: 'application/octet-stream', buffer: level }]);
    const thumbnail = () => page.evaluate(async () => {
        const img = document.querySelector('#files tr[data-name="PIT.SEN"] img.thumbnail');
        if (!img || !img.complete || !img.src) return null;
        return [...new Uint8Array(await (await fetch(img.src)).arrayBuffer())];
    });
    await page.waitForFunction(() => {
        const img = document.querySelector('#files tr[data-name="PIT.SEN"] img.thumbnail');
        return img && img.src && img.complete;
    });
    const palette = Buffer.from(await page.evaluate(() => window.drevin.readFolderFile('DREVIN.PAL')));
    assert.ok(Buffer.from(await thumbnail()).equals(drevinRender(level, palette)), 'the thumbnail is not sen render\'s picture');

    // Another palette in the folder: the thumbnail is drawn again in it.
    const red = Buffer.from(palette);
    red.writeInt16LE(63, 7 + 6 * 7);  // entry 7, the blocks' fill
    red.writeInt16LE(0, 9 + 6 * 7);
    red.writeInt16LE(0, 11 + 6 * 7);
    await page.setInputFiles('#add', [{ name: 'DREVIN.PAL', mimeType: 'application/octet-stream', buffer: red }]);
    const expected = drevinRender(level, red);
    await page.waitForFunction(async want => {
        const img = document.querySelector('#files tr[data-name="PIT.SEN"] img.thumbnail');
        if (!img || !img.src || !img.complete) return false;
        const got = new Uint8Array(await (await fetch(img.src)).arrayBuffer());
        return got.length === want.length && got.every((b, i) => b === want[i]);
    }, [...expected]);
    assert.deepEqual(page.errors, []);
});

test('the page asks to keep its storage and says whether the browser agreed', async () => {
    const page = await openPage('?program=kolvane');
    await page.waitForFunction(() => document.getElementById('storage-status').textContent !== '');
    const persisted = await page.evaluate(() => navigator.storage.persisted());
    const status = await page.evaluate(() => document.getElementById('storage-status').textContent);
    assert.match(status, persisted ? /^Storage: kept/ : /^Storage: not guaranteed/);
});

test('the storage line shows the state at once while the browser has not answered, then its answer', async () => {
    // As Firefox does: persist() stays pending until the person answers.
    const page = await browser.context.newPage();
    pages.push(page);
    await page.addInitScript(() => {
        navigator.storage.persisted = async () => false;
        navigator.storage.persist = () => new Promise(resolve => { window.answerPersist = resolve; });
    });
    await page.goto(server.url + '?program=kolvane');
    await waitForState(page, 'running');
    const line = () => document.getElementById('storage-status').textContent;
    await page.waitForFunction(`/^Storage: not guaranteed/.test((${line})())`);
    await page.waitForFunction(() => window.answerPersist);
    await page.evaluate(() => window.answerPersist(true));
    await page.waitForFunction(`/^Storage: kept/.test((${line})())`);
});

test('backups: every replaced or removed file is kept, 20 versions of each, and restores', async () => {
    const page = await openPage('?program=tavorin');
    const version = n => ({ name: 'KEPT.SEN', mimeType: 'application/octet-stream', buffer: Buffer.alloc(1092, n) });
    for (let n = 1; n <= 3; ++n) {
        await page.setInputFiles('#add', [version(n)]);
        await waitForMessage(page, /^Added KEPT\.SEN\.$/);
        await page.evaluate(() => { document.getElementById('message').textContent = ''; });
    }
    await page.evaluate(() => document.querySelector('#files tr[data-name="KEPT.SEN"] button:nth-child(3)').click());
    await waitForMessage(page, /^Removed KEPT\.SEN\.$/);
    await page.click('#backups summary');
    await page.waitForSelector('#backup-list .backup[data-name="KEPT.SEN"] .version[data-number="3"]');
    const numbers = await page.$$eval('#backup-list .backup[data-name="KEPT.SEN"] .version', vs => vs.map(v => +v.dataset.number));
    assert.deepEqual(numbers, [3, 2, 1]);
    await page.click('#backup-list .backup[data-name="KEPT.SEN"] .version[data-number="1"] button');
    await waitForMessage(page, /^Version 1 of KEPT\.SEN is back/);
    assert.deepEqual(await storedBytes(page, 'KEPT.SEN'), Array(1092).fill(1));

    // 25 more versions: the newest 20 stay; bytes already kept are not kept twice.
    for (let n = 4; n <= 28; ++n) {
        await page.setInputFiles('#add', [version(n)]);
        await waitForMessage(page, /^Added KEPT\.SEN\.$/);
        await page.evaluate(() => { document.getElementById('message').textContent = ''; });
    }
    await page.click('#backups summary');
    await page.click('#backups summary');
    await page.waitForSelector('#backup-list .backup[data-name="KEPT.SEN"] .version[data-number="27"]');
    const kept = await page.$$eval('#backup-list .backup[data-name="KEPT.SEN"] .version', vs => vs.map(v => +v.dataset.number));
    assert.deepEqual(kept, Array.from({ length: 20 }, (_, i) => 27 - i));
    assert.deepEqual(page.errors, []);
});

test('the folder goes out and comes in as one .zip, each file checked', async () => {
    const page = await openPage('?program=kolvane');
    // Kolvane writes Tolmere.dat as it starts: the folder is whole once the
    // program's copy, which the zip is made of, and the store both have it.
    await waitUntil(page, async () => window.drevin.folder().some(f => f.name === 'Tolmere.dat') &&
        (await window.drevin.storedFolder() || []).some(f => f.name === 'Tolmere.dat'));
    await page.evaluate(() => window.drevin.storeSettled());
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-folder')]);
    const zipped = unzipSync(new Uint8Array(readFileSync(await download.path())));
    assert.deepEqual(sorted(Object.keys(zipped)), await listed(page));
    for (const name of Object.keys(zipped)) {
        assert.deepEqual(Array.from(zipped[name]), await page.evaluate(n => window.drevin.readFolderFile(n), name));
    }

    const folder = zipSync({
        'MYGAME/LEVEL1.SEN': new Uint8Array(1092).fill(7),
        'MYGAME/BRIGHT.PAL': new Uint8Array(876).fill(9),
        'MYGAME/BAD.SEN': new Uint8Array(10),
        'MYGAME/deeper/LEVEL2.SEN': new Uint8Array(1092),
        'MYGAME/AUX.PAL': new Uint8Array(876),
    });
    await page.setInputFiles('#add-folder', [{ name: 'mygame.zip', mimeType: 'application/zip', buffer: Buffer.from(folder) }]);
    await waitForMessage(page, /^Added /);
    const text = await message(page);
    // A DOS device's name is a plain file of the folder, as the PC writes it.
    assert.match(text, /^Added (LEVEL1\.SEN, BRIGHT\.PAL, AUX\.PAL|BRIGHT\.PAL, LEVEL1\.SEN, AUX\.PAL)\./);
    assert.match(text, /"BAD\.SEN" is 10 bytes, and a scenario \(\.sen\) is 1092: not added\./);
    assert.match(text, /"MYGAME\/deeper\/LEVEL2\.SEN" is in a folder inside the \.zip: not added\./);
    await waitForStored(page, 'LEVEL1.SEN');
    assert.deepEqual(await storedBytes(page, 'BRIGHT.PAL'), Array(876).fill(9));
    assert.ok(!(await stored(page)).includes('BAD.SEN'));
});

test('a script from an address runs on a throwaway copy unless the person agrees, and never from another site', async () => {
    // Declined: the script saves WEBPIT in a copy; the stored folder stays as it was.
    const first = await openPage('?program=tavorin');
    assert.deepEqual(await stored(first), sorted(SUPPORT));
    const run = await openPage('?program=tavorin&script=/scripts/tavorin_session.txt', { answer: false, state: 'ended' });
    assert.ok(run.dialogs.some(d => /throwaway copy/.test(d)));
    assert.ok((await listed(run)).includes('WEBPIT.sen'));
    assert.deepEqual(await stored(run), sorted(SUPPORT));
    const after = await openPage('?program=tavorin');
    assert.deepEqual(await listed(after), sorted(SUPPORT));

    // Agreed: what it saves stays.
    const agreed = await openPage('?program=tavorin&script=/scripts/tavorin_session.txt', { state: 'ended' });
    await waitForStored(agreed, 'WEBPIT.sen');

    // Another site's script (this one allows any page to read it) is never fetched.
    let asked = 0;
    const other = createServer((request, response) => {
        asked++;
        response.writeHead(200, { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'text/plain' });
        response.end('key a\n');
    });
    await new Promise(resolve => other.listen(0, '127.0.0.1', resolve));
    try {
        const url = `http://127.0.0.1:${other.address().port}/evil.txt`;
        const refused = await openPage('?program=tavorin&script=' + encodeURIComponent(url), { state: 'failed' });
        assert.match(await refused.evaluate(() => document.getElementById('status').textContent), /another site/);
        assert.equal(asked, 0);
        assert.deepEqual(sorted(await stored(refused)), sorted([...SUPPORT, 'WEBPIT.sen', 'WEBPIT2.sen']));
    } finally {
        other.close();
    }
});

test('the folder an earlier page kept (one IDBFS database) is taken over once, nothing lost', async () => {
    const setup = await browser.context.newPage();
    pages.push(setup);
    await setup.goto(server.url + 'page.css');
    await setup.evaluate(() => new Promise((resolve, reject) => {
        const request = indexedDB.open('/store', 21);
        request.onupgradeneeded = () => request.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
        request.onsuccess = () => {
            const transaction = request.result.transaction('FILE_DATA', 'readwrite');
            const files = transaction.objectStore('FILE_DATA');
            const at = new Date();
            files.put({ timestamp: at, mode: 0o40755 }, '/store/game');
            files.put({ timestamp: at, mode: 0o100644, contents: new Uint8Array(0) }, '/store/made');
            files.put({ timestamp: at, mode: 0o100644, contents: new Uint8Array(1092).fill(5) }, '/store/game/OLD.SEN');
            files.put({ timestamp: at, mode: 0o100600, contents: new Uint8Array(3) }, '/store/game/.OLD.SEN.drevin-abc123');
            transaction.oncomplete = () => { request.result.close(); resolve(); };
            transaction.onerror = () => reject(transaction.error);
        };
        request.onerror = () => reject(request.error);
    }));
    const page = await openPage('?program=tavorin', { state: null });
    await page.waitForSelector('#files tr[data-name="OLD.SEN"]');
    await waitForStored(page, 'OLD.SEN');
    assert.deepEqual(await storedBytes(page, 'OLD.SEN'), Array(1092).fill(5));
    // The old folder was made once: our support files are not put in again.
    assert.deepEqual(await stored(page), ['OLD.SEN']);
    await setup.evaluate(() => new Promise(resolve => { indexedDB.deleteDatabase('/store').onsuccess = resolve; }));
});
