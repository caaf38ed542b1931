// A game folder kept in the browser's IndexedDB, one record a file, written
// and removed by name, as the PC writes one file at a time: two tabs that
// save different files never touch each other's. Before a file is replaced
// or removed its old bytes are kept as a version (the newest 20 of each
// file), as the native backups do. Other tabs hear of every change on a
// BroadcastChannel. No DOM here: the page's main thread and a worker can
// both use it.

export const VERSIONS_KEPT = 20;

const FILES = 'files';        // name -> { name, bytes, mode, size, time }
const VERSIONS = 'versions';  // id -> { key, name, number, time, size, bytes }
const META = 'meta';          // key -> value (the folder was made once, ...)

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

function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
}

// DOS names know no case: LIVE.SEN and live.sen share one history.
const versionKey = name => name.toUpperCase();

function openDatabase(name) {
    return new Promise((resolve, reject) => {
        const request = indexedDB.open(name, 1);
        request.onupgradeneeded = () => {
            const db = request.result;
            db.createObjectStore(FILES, { keyPath: 'name' });
            db.createObjectStore(VERSIONS, { keyPath: 'id', autoIncrement: true }).createIndex('key', 'key');
            db.createObjectStore(META);
        };
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
        request.onblocked = () => reject(new DOMException('Another tab holds an older copy of the store.', 'InvalidStateError'));
    });
}

// Keeps old bytes as the newest version of their file, unless a version of
// that file already holds them; the oldest beyond VERSIONS_KEPT go.
async function keepVersion(versions, old) {
    if (!old || old.bytes.length === 0) return;
    const key = versionKey(old.name);
    const kept = await done(versions.index('key').getAll(key));
    if (kept.some(v => sameBytes(v.bytes, old.bytes))) return;
    const number = kept.reduce((most, v) => Math.max(most, v.number), 0) + 1;
    versions.add({ key, name: old.name, number, time: Date.now(), size: old.bytes.length, bytes: old.bytes });
    kept.sort((a, b) => a.number - b.number);
    for (const gone of kept.slice(0, Math.max(0, kept.length + 1 - VERSIONS_KEPT))) versions.delete(gone.id);
}

class FolderStore {
    constructor(db, folderName) {
        this.db = db;
        this.folderName = folderName;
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

    async read(name) {
        const record = await done(this.db.transaction(FILES).objectStore(FILES).get(name));
        return record ? record.bytes : null;
    }

    async mode(name) {
        const record = await done(this.db.transaction(FILES).objectStore(FILES).get(name));
        return record ? record.mode : null;
    }

    write(name, bytes, mode = 0o644) { return this.writeAll([{ name, bytes, mode }]); }

    // Several files in one transaction: all of them are kept, or none.
    async writeAll(entries) {
        const transaction = this.db.transaction([FILES, VERSIONS], 'readwrite');
        const files = transaction.objectStore(FILES), versions = transaction.objectStore(VERSIONS);
        const changed = [];
        // One look at the names for many files: only those there are read.
        const present = entries.length > 1 ? new Set(await done(files.getAllKeys())) : null;
        const steps = entries.map(async ({ name, bytes, mode = 0o644 }) => {
            const copy = new Uint8Array(bytes);  // never a view of a heap that may grow
            const old = present && !present.has(name) ? undefined : await done(files.get(name));
            if (old && old.mode === mode && sameBytes(old.bytes, copy)) return;
            await keepVersion(versions, old);
            files.put({ name, bytes: copy, mode, size: copy.length, time: Date.now() });
            changed.push(name);
        });
        await settle(transaction, steps);
        if (changed.length) this.tell({ kind: 'write', names: changed });
    }

    async remove(name) {
        const transaction = this.db.transaction([FILES, VERSIONS], 'readwrite');
        const files = transaction.objectStore(FILES), versions = transaction.objectStore(VERSIONS);
        let removed = false;
        const step = (async () => {
            const old = await done(files.get(name));
            if (!old) return;
            await keepVersion(versions, old);
            files.delete(name);
            removed = true;
        })();
        await settle(transaction, [step]);
        if (removed) this.tell({ kind: 'remove', names: [name] });
    }

    // Every file that has versions, by name, each newest first (no bytes).
    async versions() {
        const all = await done(this.db.transaction(VERSIONS).objectStore(VERSIONS).getAll());
        const byKey = new Map();
        for (const { id, key, name, number, time, size } of all) {
            if (!byKey.has(key)) byKey.set(key, { name: key, versions: [] });
            byKey.get(key).versions.push({ id, name, number, time, size });
        }
        for (const file of byKey.values()) file.versions.sort((a, b) => b.number - a.number);
        return [...byKey.values()].sort((a, b) => a.name.localeCompare(b.name));
    }

    async readVersion(id) {
        const record = await done(this.db.transaction(VERSIONS).objectStore(VERSIONS).get(id));
        return record ? { name: record.name, bytes: record.bytes } : null;
    }

    async getMeta(key) { return done(this.db.transaction(META).objectStore(META).get(key)); }
    async setMeta(key, value) {
        const transaction = this.db.transaction(META, 'readwrite');
        transaction.objectStore(META).put(value, key);
        await finished(transaction);
    }

    // callback({ kind: 'write' | 'remove', names }) when another tab changed files.
    // Gives the call that stops it.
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
                const present = new Set((await store.list()).map(f => f.name));
                const missing = files.filter(f => !present.has(f.name));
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
