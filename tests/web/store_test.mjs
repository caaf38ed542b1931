// The page's store in Debian's Chromium: a save the store refuses is "Disk
// full" at that save with the old bytes kept; the panel says where the work
// is and what is not yet downloaded, and leaving with it asks; one DOS
// name is one record (two tabs at once, a .zip, an older database); .zip
// entries are checked against their CRC-32 and length; a link without a
// check asks first. Each test has a browser of its own.
//   node --test tests/web/store_test.mjs   (DREVIN_WEB_DIR: the web build)
import { test, before, after, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { deflateRawSync } from 'node:zlib';
import { zipSync } from 'fflate';
import { serve, launch, waitForState, tap } from './browser.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const SUPPORT = ['DREVIN.FNT', 'DREVIN.PAL', 'pellicor.com'];

let server, browser;
before(async () => { server = await serve({ '/': process.env.DREVIN_WEB_DIR, '/scripts/': here }); });
beforeEach(async () => { browser = await launch(); });
afterEach(async () => { await browser?.close(); });
after(() => server?.close());

// A page of the program; dialogs are answered with `answer` (true: OK).
async function openPage(query, { answer = true, state = 'running' } = {}) {
    const page = await browser.context.newPage();
    page.errors = [];
    page.dialogs = [];
    page.on('pageerror', e => page.errors.push(e.message));
    page.on('dialog', d => { page.dialogs.push({ type: d.type(), text: d.message() }); return answer ? d.accept() : d.dismiss(); });
    await page.goto(server.url + query);
    if (state) await waitForState(page, state, 60000);
    return page;
}

const text = (page, id) => page.evaluate(i => document.getElementById(i).textContent, id);
const waitForText = (page, id, pattern) =>
    page.waitForFunction(([i, p]) => new RegExp(p).test(document.getElementById(i).textContent), [id, pattern.source]);
const stored = page => page.evaluate(async () => (await window.drevin.storedFolder()).map(f => f.name));
const storedBytes = (page, name) => page.evaluate(async n => {
    await window.drevin.storeSettled();
    const bytes = await window.drevin.storedFile(n);
    return bytes && Array.from(bytes);
}, name);
const listed = page => page.evaluate(() => window.drevin.folder().map(f => f.name).sort());
const versions = page => page.evaluate(async () => (await window.drevin.panel.store.versions())
    .map(f => ({ name: f.name, kept: f.versions.map(v => v.name) })));
const versionBytes = page => page.evaluate(async () => {
    const all = [];
    for (const file of await window.drevin.panel.store.versions()) {
        for (const v of file.versions) all.push({ name: v.name, first: (await window.drevin.panel.store.readVersion(v.id)).bytes[0] });
    }
    return all;
});
const upload = (page, files) => page.setInputFiles('#add', files.map(([name, bytes]) =>
    ({ name, mimeType: 'application/octet-stream', buffer: Buffer.from(bytes) })));
const sorted = names => names.slice().sort();

test('a save the store refuses is "Disk full" at that save, the old bytes kept in the folder and the store', async () => {
    const first = await openPage('?program=tavorin');
    await upload(first, [['KEPT.SEN', new Uint8Array(1092).fill(7)]]);
    await waitForText(first, 'message', /^Added KEPT\.SEN\./);
    await first.close();

    // The next page's store refuses to keep KEPT.SEN, as a browser over its
    // quota does: the write itself fails inside the store's transaction.
    await browser.context.addInitScript(() => {
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (value, key) {
            if (value && value.name === 'KEPT.SEN' && value.bytes && value.bytes[0] !== 7) {
                throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
            }
            return put.call(this, value, key);
        };
    });
    const page = await openPage('?program=tavorin&script=/scripts/save_refused_session.txt', { state: 'ended' });
    assert.ok(page.dialogs.some(d => /runs the script/.test(d.text)));
    assert.ok(await page.evaluate(() => window.drevin.output.includes('Disk full')), 'the save did not end in "Disk full"');
    assert.deepEqual(await page.evaluate(() => window.drevin.readFolderFile('KEPT.SEN')), Array(1092).fill(7));
    assert.deepEqual(await storedBytes(page, 'KEPT.SEN'), Array(1092).fill(7));
    assert.match(await text(page, 'message'), /"KEPT\.SEN" could not be stored in the browser \(The quota has been exceeded\.\): the program's save ended in "Disk full"/);
    assert.deepEqual(page.errors, []);
});

test('the panel says where the work is and counts what is not downloaded; leaving with it asks; storage is asked for at the first save', async () => {
    // A browser that keeps nothing for good (a private window's): asked, it says no.
    await browser.context.addInitScript(() => {
        window.persistAsked = 0;
        if (!navigator.storage) return;  // a frame of no secure context
        navigator.storage.persist = async () => { window.persistAsked++; return false; };
        navigator.storage.persisted = async () => false;
    });
    const page = await openPage('?program=tavorin', { answer: false });  // leaving: no, stay
    assert.match(await text(page, 'where'), /^Your work is in this browser's storage, which the browser may clear/);
    assert.equal(await page.evaluate(() => document.getElementById('unsaved').hidden), true);
    assert.equal(await page.evaluate(() => window.persistAsked), 0, 'storage was asked for before anything was saved');

    await upload(page, [['ONE.SEN', new Uint8Array(1092).fill(1)], ['TWO.PAL', new Uint8Array(876).fill(2)]]);
    await waitForText(page, 'unsaved', /^2 files changed since the folder was last downloaded \((ONE\.SEN, TWO\.PAL|TWO\.PAL, ONE\.SEN)\)/);
    assert.equal(await page.evaluate(() => window.persistAsked), 1);
    // Our support files, put in as the folder was made, need no download.
    assert.doesNotMatch(await text(page, 'unsaved'), /DREVIN|pellicor/);

    // The program ended: leaving still asks, for the files not downloaded;
    // dismissed, the page stays.
    await page.focus('#screen');
    await tap(page, 'a');
    await tap(page, 'F10');
    await waitForState(page, 'ended');
    await page.click('#choose-kolvane', { noWaitAfter: true });
    while (!page.dialogs.some(d => d.type === 'beforeunload')) await new Promise(resolve => setTimeout(resolve, 50));
    assert.match(await page.evaluate(() => location.href), /program=tavorin/);  // the document's own address
    // A new tab sees the same count: it is the store's.
    const other = await openPage('?program=kolvane');
    await waitForText(other, 'unsaved', /^2 files changed/);
    await other.close();
    // Downloaded: nothing is counted, and leaving asks nothing more.
    page.dialogs = [];
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-folder')]);
    await download.path();
    await page.waitForFunction(() => document.getElementById('unsaved').hidden);
    await page.click('#choose-kolvane');
    await page.waitForURL(/program=kolvane/);
    assert.deepEqual(page.dialogs.filter(d => d.type === 'beforeunload'), []);
    assert.deepEqual(page.errors, []);
});

test('one DOS name is one record: two tabs adding race.sen and RACE.sen at once, and after a reload', async () => {
    const a = await openPage('?program=tavorin'), b = await openPage('?program=tavorin');
    const add = (page, name, fill) => page.evaluate(([n, f]) =>
        window.drevin.addFiles([new File([new Uint8Array(1092).fill(f)], n)]), [name, fill]);
    await Promise.all([add(a, 'race.sen', 1), add(b, 'RACE.sen', 2)]);
    const records = (await stored(a)).filter(n => n.toUpperCase() === 'RACE.SEN');
    assert.equal(records.length, 1, `two records of one DOS name: ${records}`);
    // The loser's bytes are in the backups.
    const winner = records[0], loserFill = winner === 'race.sen' ? 2 : 1;
    assert.ok((await versionBytes(a)).some(v => v.first === loserFill && v.name.toUpperCase() === 'RACE.SEN'),
              'the displaced bytes are not in the backups');
    // Each tab's folder shows the one file.
    for (const page of [a, b]) {
        await page.waitForFunction(w => window.drevin.folder().filter(f => f.name.toUpperCase() === 'RACE.SEN')
            .map(f => f.name).join() === w, winner);
    }
    const fresh = await openPage('?program=tavorin');
    assert.deepEqual((await listed(fresh)).filter(n => n.toUpperCase() === 'RACE.SEN'), [winner]);
    assert.deepEqual((await stored(fresh)).filter(n => n.toUpperCase() === 'RACE.SEN'), [winner]);
    for (const page of [a, b, fresh]) assert.deepEqual(page.errors, []);
});

test('a .zip: one DOS name kept once, entries with a wrong CRC-32 or length refused by name, each left-out file named', async () => {
    const page = await openPage('?program=tavorin');
    const good = new Uint8Array(1092).fill(3), palette = new Uint8Array(876).fill(4);
    const zip = zipSync({
        'dup.sen': new Uint8Array(1092).fill(5), 'DUP.sen': new Uint8Array(1092).fill(6),
        'GOOD.SEN': good, 'BADCRC.SEN': new Uint8Array(1092).fill(8), 'LONG.SEN': new Uint8Array(1092).fill(9),
        'SHORT.PAL': palette, 'STORED.SEN': [new Uint8Array(1092).fill(10), { level: 0 }],
        'BIG.DAT': new Uint8Array((1 << 20) + 1), 'NOTES.TXT': new Uint8Array(5),
    });
    // The .zip's own fields changed: a CRC-32, and sizes claimed longer
    // and shorter than the data (a deflated entry, a stored one).
    patchEntry(zip, 'BADCRC.SEN', { crc: 0x12345678 });
    patchEntry(zip, 'LONG.SEN', { size: 1000 });
    patchEntry(zip, 'SHORT.PAL', { size: 900 });
    patchEntry(zip, 'STORED.SEN', { size: 1100 });
    await page.setInputFiles('#add-folder', [{ name: 'game.zip', mimeType: 'application/zip', buffer: Buffer.from(zip) }]);
    await waitForText(page, 'message', /^Added /);
    const said = await text(page, 'message');
    assert.match(said, /^Added (dup|DUP)\.sen, GOOD\.SEN, NOTES\.TXT\.|^Added [^.]*GOOD\.SEN/);
    assert.match(said, /"dup\.sen" and "DUP\.sen" are one DOS name: "DUP\.sen" is in the folder, "dup\.sen" in the backups\./);
    assert.match(said, /"BADCRC\.SEN" is damaged \(its CRC-32 does not match\): not added\./);
    assert.match(said, /"LONG\.SEN" (holds 1092 bytes where the \.zip says 1000|is damaged \([^)]*\)): not added\./);
    assert.match(said, /"SHORT\.PAL" holds 876 bytes where the \.zip says 900: not added\./);
    assert.match(said, /"STORED\.SEN" holds 1092 bytes where the \.zip says 1100: not added\./);
    assert.match(said, /"BIG\.DAT" is larger than 1 MiB: not added\./);
    const names = await stored(page);
    assert.deepEqual(sorted(names), sorted([...SUPPORT, 'DUP.sen', 'GOOD.SEN', 'NOTES.TXT']));
    assert.deepEqual(await storedBytes(page, 'GOOD.SEN'), Array.from(good));
    assert.ok((await versionBytes(page)).some(v => v.name === 'dup.sen' && v.first === 5));
    assert.deepEqual((await listed(page)).filter(n => /^dup/i.test(n)), ['DUP.sen']);

    // A .zip that adds nothing says so.
    const nothing = zipSync({ 'BAD.SEN': new Uint8Array(10) });
    await page.evaluate(() => { document.getElementById('message').textContent = ''; });
    await page.setInputFiles('#add-folder', [{ name: 'none.zip', mimeType: 'application/zip', buffer: Buffer.from(nothing) }]);
    await waitForText(page, 'message', /adds nothing/);
    assert.match(await text(page, 'message'), /"BAD\.SEN" is 10 bytes, and a scenario \(\.sen\) is 1092: not added\. "none\.zip" adds nothing\./);
    assert.deepEqual(page.errors, []);
});

// Sets an entry's CRC-32 or uncompressed size in both its local header and
// the central directory.
function patchEntry(zip, name, { crc, size }) {
    const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
    const encoded = Buffer.from(name);
    for (let at = 0; at + 46 < zip.length; ++at) {
        const signature = view.getUint32(at, true);
        const local = signature === 0x04034b50, central = signature === 0x02014b50;
        if (!local && !central) continue;
        const nameAt = at + (local ? 30 : 46), nameLength = view.getUint16(at + (local ? 26 : 28), true);
        if (!Buffer.from(zip.subarray(nameAt, nameAt + nameLength)).equals(encoded)) continue;
        const fields = local ? 14 : 16;
        if (crc !== undefined) view.setUint32(at + fields, crc, true);
        if (size !== undefined) view.setUint32(at + fields + 8, size, true);
    }
}

test('a database an older page kept a record a spelling in becomes one record a DOS name, the others\' bytes kept', async () => {
    const setup = await browser.context.newPage();
    await setup.goto(server.url + 'page.css');
    await setup.evaluate(() => new Promise((resolve, reject) => {
        const request = indexedDB.open('drevin-folder:game', 1);
        request.onupgradeneeded = () => {
            const db = request.result;
            db.createObjectStore('files', { keyPath: 'name' });
            db.createObjectStore('versions', { keyPath: 'id', autoIncrement: true }).createIndex('key', 'key');
            db.createObjectStore('meta');
        };
        request.onsuccess = () => {
            const db = request.result, transaction = db.transaction(['files', 'versions', 'meta'], 'readwrite');
            const file = (name, fill) => ({ name, bytes: new Uint8Array(1092).fill(fill), mode: 0o644, size: 1092, time: 1 });
            transaction.objectStore('files').put(file('race.sen', 1));
            transaction.objectStore('files').put(file('RACE.sen', 2));
            transaction.objectStore('files').put(file('ONLY.SEN', 3));
            // Unicode upper-casing made this key; DOS keeps é as it is.
            transaction.objectStore('versions').add({ key: 'CAFÉ.SEN', name: 'café.sen', number: 1, time: 1, size: 1092, bytes: new Uint8Array(1092).fill(4) });
            transaction.objectStore('meta').put(true, 'made');
            transaction.objectStore('meta').put(true, 'took-over-old-folder');
            transaction.oncomplete = () => { db.close(); resolve(); };
            transaction.onerror = () => reject(transaction.error);
        };
        request.onerror = () => reject(request.error);
    }));
    await setup.close();
    const page = await openPage('?program=tavorin');
    // The spelling the PC opened (the first byte by byte) stays.
    assert.deepEqual(sorted(await stored(page)), ['ONLY.SEN', 'RACE.sen']);
    assert.deepEqual(await storedBytes(page, 'RACE.sen'), Array(1092).fill(2));
    assert.deepEqual(await listed(page), ['ONLY.SEN', 'RACE.sen']);
    const kept = await versions(page);
    assert.deepEqual(kept.find(f => f.name === 'RACE.SEN').kept, ['race.sen']);
    assert.ok(kept.some(f => f.name === 'CAFé.SEN'), JSON.stringify(kept));
    assert.deepEqual(page.errors, []);
});

test('a share link whose check does not cover its name asks before adding anything', async () => {
    const bytes = new Uint8Array(1092).fill(2);
    const payload = deflateRawSync(bytes).toString('base64url');
    const declined = await openPage('?program=tavorin#file=OLD.SEN:' + payload, { answer: false });
    await waitForText(declined, 'message', /The link's OLD\.SEN was not added/);
    assert.ok(declined.dialogs.some(d => /"OLD\.SEN" without a check/.test(d.text)));
    assert.ok(!(await stored(declined)).includes('OLD.SEN'));
    await declined.close();
    const agreed = await openPage('?program=tavorin#file=OLD.SEN:' + payload);
    await waitForText(agreed, 'message', /Added OLD\.SEN from the link/);
    assert.deepEqual(await storedBytes(agreed, 'OLD.SEN'), Array.from(bytes));
});
