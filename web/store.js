// A game folder kept in the browser's IndexedDB, one record a DOS name,
// written and removed by name, as the PC writes one file at a time: two
// tabs that save different files never touch each other's. Before a file is replaced
// or removed its old bytes are kept as a version (the newest 20 of each
// file), as the native backups do. Other tabs hear of every change on a
// BroadcastChannel. No DOM here: the page's main thread and a worker can
// both use it.

export const VERSIONS_KEPT = 20;

const FILES = 'files';        // key -> { key, name, bytes, mode, size, time }
const VERSIONS = 'versions';  // id -> { key, name, number, time, size, bytes }
const META = 'meta';          // key -> value (the folder was made once, ...)
const UNSAVED = 'unsaved';    // META: key -> name of each file changed since the folder was downloaded
const DATABASE_VERSION = 2;   // 1 kept a record a spelling; 2 one a DOS name

// A name as DOS compares it: ASCII letters upper-cased, a trailing dot
// dropped, every other character as it is (the PC's rule, held equal to
// formats::dos_key by the page's tests). One DOS name is one record.
export const dosKey = name => String(name).replace(/\.$/, '').replace(/[a-z]/g, c => c.toUpperCase());

// A request or a transaction as a promise.
function done(request) {
    return new Promise((resolve, reject) => {
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
    });
}
function finished(transaction) {
    return new Promise((resolve, reject) => {
        transaction.oncomplete = () => resolve();
        transaction.onerror = () => reject(transaction.error);
        transaction.onabort = () => reject(transaction.error || new DOMException('The write was aborted.', 'AbortError'));
    });
}

// The transaction's end, once its steps ran; a step that fails undoes all.
async function settle(transaction, steps) {
    const end = finished(transaction);
    try {
        await Promise.all(steps);
    } catch (error) {
        try { transaction.abort(); } catch { /* already over */ }
        await end.catch(() => {});
        throw error;
    }
    await end;
}

export function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
}

// Version 1 kept a record a spelling, keyed by the name: in the upgrade's
// own transaction each DOS name becomes one record, the spelling the PC
// opened (the first byte by byte), the others' bytes kept as versions;
// the versions' keys become DOS keys.
function upgradeFromSpellings(transaction) {
    const db = transaction.db;
    const old = transaction.objectStore(FILES);
    old.getAll().onsuccess = ({ target }) => {
        const records = target.result.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
        db.deleteObjectStore(FILES);
        const files = db.createObjectStore(FILES, { keyPath: 'key' });
        const versions = transaction.objectStore(VERSIONS);
        const winners = new Map();
        for (const record of records) {
            const key = dosKey(record.name);
            if (!winners.has(key)) {
                winners.set(key, record);
                files.put({ ...record, key });
            } else if (record.bytes.length) {
                versions.add({ key, name: record.name, number: 0, time: record.time || Date.now(),
                               size: record.bytes.length, bytes: record.bytes });
            }
        }
        versions.openCursor().onsuccess = ({ target: { result: cursor } }) => {
            if (!cursor) return;
            const key = dosKey(cursor.value.name);
            if (cursor.value.key !== key) cursor.update({ ...cursor.value, key });
            cursor.continue();
        };
    };
}

function openDatabase(name) {
    return new Promise((resolve, reject) => {
        const request = indexedDB.open(name, DATABASE_VERSION);
        request.onupgradeneeded = ({ oldVersion }) => {
            const db = request.result;
            if (oldVersion < 1) {
                db.createObjectStore(FILES, { keyPath: 'key' });
                db.createObjectStore(VERSIONS, { keyPath: 'id', autoIncrement: true }).createIndex('key', 'key');
                db.createObjectStore(META);
            } else if (oldVersion === 1) {
                upgradeFromSpellings(request.transaction);
            }
        };
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error && request.error.name === 'VersionError'
            ? new DOMException('The folder was stored by a newer page: reload this one.', 'VersionError')
            : request.error);
        request.onblocked = () => reject(new DOMException('Another tab holds an older copy of the store: reload it.', 'InvalidStateError'));
    });
}

// Keeps old bytes as the newest version of their DOS name, unless a
// version of it already holds them; the oldest beyond VERSIONS_KEPT go.
// Version numbers count on from the highest kept (an upgrade's are 0).
export async function keepVersion(versions, old) {
    if (!old || old.bytes.length === 0) return;
    const key = dosKey(old.name);
    const kept = await done(versions.index('key').getAll(key));
    if (kept.some(v => sameBytes(v.bytes, old.bytes))) return;
    const number = kept.reduce((most, v) => Math.max(most, v.number), 0) + 1;
    versions.add({ key, name: old.name, number, time: Date.now(), size: old.bytes.length, bytes: old.bytes });
    kept.sort((a, b) => a.number - b.number);
    for (const gone of kept.slice(0, Math.max(0, kept.length + 1 - VERSIONS_KEPT))) versions.delete(gone.id);
}

// Entries of one batch by DOS name: the last of each name wins, the
// earlier ones are displaced (their bytes go to the backups).
export function collapseByKey(entries) {
    const last = new Map(), displaced = [];
    for (const entry of entries) {
        const key = dosKey(entry.name);
        if (last.has(key)) displaced.push({ ...last.get(key), by: entry.name });
        last.set(key, entry);
    }
    return { entries: [...last.values()], displaced };
}

// What a folder's backups are: one database of versions by DOS name,
// beside the files (the browser's folder) or on its own (a real folder's).
export class VersionShelf {
    constructor(db) { this.db = db; }

    // Every file that has versions, by name, each newest first (no bytes).
    async versions() {
        const all = await done(this.db.transaction(VERSIONS).objectStore(VERSIONS).getAll());
        const byKey = new Map();
        for (const { id, key, name, number, time, size } of all) {
            if (!byKey.has(key)) byKey.set(key, { name: key, versions: [] });
            byKey.get(key).versions.push({ id, name, number, time, size });
        }
        for (const file of byKey.values()) file.versions.sort((a, b) => b.number - a.number || b.id - a.id);
        return [...byKey.values()].sort((a, b) => a.name.localeCompare(b.name));
    }

    async readVersion(id) {
        const record = await done(this.db.transaction(VERSIONS).objectStore(VERSIONS).get(id));
        return record ? { name: record.name, bytes: record.bytes } : null;
    }

    // Old bytes kept on their own transaction (a real folder's).
    async keep(old) {
        const transaction = this.db.transaction(VERSIONS, 'readwrite');
        await settle(transaction, [keepVersion(transaction.objectStore(VERSIONS), old)]);
    }

    async getMeta(key) { return done(this.db.transaction(META).objectStore(META).get(key)); }
    async setMeta(key, value) {
        const transaction = this.db.transaction(META, 'readwrite');
        transaction.objectStore(META).put(value, key);
        await finished(transaction);
    }
}

class FolderStore extends VersionShelf {
    constructor(db, folderName) {
        super(db);
        this.folderName = folderName;
        this.where = 'browser';
        this.channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('drevin-folder:' + folderName) : null;
        this.listeners = [];
        if (this.channel) this.channel.onmessage = e => this.listeners.forEach(listener => listener(e.data));
        // Another tab wants a newer database: this one lets go.
        db.onversionchange = () => db.close();
    }

    async list() {
        const records = await done(this.db.transaction(FILES).objectStore(FILES).getAll());
        return records.map(r => ({ name: r.name, size: r.size }));
    }

    // The file of this DOS name, as { name (its stored spelling), bytes, mode }, or null.
    async get(name) {
        const record = await done(this.db.transaction(FILES).objectStore(FILES).get(dosKey(name)));
        return record ? { name: record.name, bytes: record.bytes, mode: record.mode } : null;
    }
    async read(name) { const file = await this.get(name); return file ? file.bytes : null; }
    async mode(name) { const file = await this.get(name); return file ? file.mode : null; }

    write(name, bytes, mode = 0o644) { return this.writeAll([{ name, bytes, mode }]); }

    // Several files in one transaction: all of them are kept, or none. Each
    // DOS name is decided inside it, so two tabs writing "race" and "RACE"
    // at once leave one record (the later's), the earlier's bytes among
    // the versions. Gives the names written and the spellings displaced
    // ({ name, by }: the old record's or an earlier one of the batch's).
    // counted: false for files that need no download to be safe (ours).
    async writeAll(entries, { counted = true } = {}) {
        const transaction = this.db.transaction([FILES, VERSIONS, META], 'readwrite');
        const files = transaction.objectStore(FILES), versions = transaction.objectStore(VERSIONS);
        const meta = transaction.objectStore(META);
        const batch = collapseByKey(entries);
        const changed = [], displaced = [];
        const unsaved = counted ? done(meta.get(UNSAVED)).then(u => u || {}) : null;
        const write = async ({ name, bytes, mode = 0o644 }) => {
            const copy = new Uint8Array(bytes);  // never a view of a heap that may grow
            const key = dosKey(name);
            const old = await done(files.get(key));
            if (old && old.name === name && old.mode === mode && sameBytes(old.bytes, copy)) return;
            if (old && old.name !== name) displaced.push({ name: old.name, by: name });
            await keepVersion(versions, old);
            files.put({ key, name, bytes: copy, mode, size: copy.length, time: Date.now() });
            changed.push(name);
        };
        const steps = (async () => {
            // A batch's earlier spellings first, one at a time, so they and
            // the old record are numbered one after the other.
            for (const entry of batch.displaced) {
                await keepVersion(versions, { name: entry.name, bytes: new Uint8Array(entry.bytes) });
                displaced.push({ name: entry.name, by: entry.by });
            }
            await Promise.all(batch.entries.map(write));
            if (!unsaved || !changed.length) return;
            const names = await unsaved;
            for (const name of changed) names[dosKey(name)] = name;
            meta.put(names, UNSAVED);
        })();
        await settle(transaction, [steps]);
        if (changed.length) this.tell({ kind: 'write', names: changed });
        return { changed, displaced };
    }

    async remove(name) {
        const transaction = this.db.transaction([FILES, VERSIONS, META], 'readwrite');
        const files = transaction.objectStore(FILES), versions = transaction.objectStore(VERSIONS);
        const meta = transaction.objectStore(META);
        let removed = null;
        const step = (async () => {
            const old = await done(files.get(dosKey(name)));
            if (!old) return;
            await keepVersion(versions, old);
            files.delete(old.key);
            const unsaved = (await done(meta.get(UNSAVED))) || {};
            unsaved[old.key] = old.name;
            meta.put(unsaved, UNSAVED);
            removed = old.name;
        })();
        await settle(transaction, [step]);
        if (removed) this.tell({ kind: 'remove', names: [removed] });
    }

    // The files changed or removed since the folder was last downloaded.
    async unsaved() { return Object.values((await this.getMeta(UNSAVED)) || {}); }
    async downloaded() { await this.setMeta(UNSAVED, {}); this.tell({ kind: 'downloaded', names: [] }); }

    // callback({ kind: 'write' | 'remove' | 'downloaded', names }) when another
    // tab changed files. Gives the call that stops it.
    onChange(callback) {
        this.listeners.push(callback);
        return () => { this.listeners = this.listeners.filter(l => l !== callback); };
    }
    tell(message) { if (this.channel) this.channel.postMessage(message); }

    close() {
        if (this.channel) this.channel.close();
        this.db.close();
    }
}

export async function openStore(folderName) {
    if (typeof indexedDB === 'undefined') throw new Error('no IndexedDB');
    return new FolderStore(await openDatabase('drevin-folder:' + folderName), folderName);
}

// The folder as earlier pages kept it (Emscripten's IDBFS: one database
// "/store", a record a path), taken over once so nothing made there is lost.
// The old database stays as it was.
export async function takeOverOldFolder(store, oldDatabase = '/store', oldFolder = '/store/game/') {
    if (await store.getMeta('took-over-old-folder')) return 0;
    let taken = 0;
    const known = indexedDB.databases ? (await indexedDB.databases()).some(d => d.name === oldDatabase) : false;
    if (known) {
        const db = await new Promise((resolve, reject) => {
            const request = indexedDB.open(oldDatabase);
            request.onsuccess = () => resolve(request.result);
            request.onerror = () => reject(request.error);
        });
        try {
            if (db.objectStoreNames.contains('FILE_DATA')) {
                const objects = db.transaction('FILE_DATA').objectStore('FILE_DATA');
                const [keys, values] = await Promise.all([done(objects.getAllKeys()), done(objects.getAll())]);
                const files = [];
                keys.forEach((key, i) => {
                    const name = String(key).slice(oldFolder.length);
                    const value = values[i];
                    if (!String(key).startsWith(oldFolder) || !name || name.includes('/') || name.startsWith('.')) return;
                    if (!value || !value.contents) return;  // a folder
                    files.push({ name, bytes: new Uint8Array(value.contents), mode: value.mode & 0o7777 });
                });
                const present = new Set((await store.list()).map(f => dosKey(f.name)));
                const missing = files.filter(f => !present.has(dosKey(f.name)));
                if (missing.length) await store.writeAll(missing);
                taken = missing.length;
                if (keys.includes('/store/made')) await store.setMeta('made', true);
            }
        } finally {
            db.close();
        }
    }
    await store.setMeta('took-over-old-folder', true);
    return taken;
}
