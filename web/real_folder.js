// A real game folder on the person's disk, opened through the File System
// Access API (showDirectoryPicker, in Chromium-family desktop browsers):
// the same calls as the browser's store (store.js), so the programs, the
// folder panel and the backups work the same over both. A file is written
// whole through the API's writable stream, which replaces it only when
// closed, so a tab killed mid-save leaves the old file whole; its old
// bytes go first into this folder's backups, kept in IndexedDB. Only DOS
// names are shown, as natively; other programs' changes are seen at the
// next listing. The folder's handle is remembered in IndexedDB, and a
// later visit asks once again for the permission, with one click.
import { dosKey, openStore } from './store.js';

const HANDLES = 'drevin-real-folders';  // database: store 'folders', id -> { id, handle, name }
export const LARGEST_FILE = 64 << 20;   // what the page carries of a real folder's file

export const realFoldersPossible = () => typeof globalThis.showDirectoryPicker === 'function';

function done(request) {
    return new Promise((resolve, reject) => {
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
    });
}
function openHandles() {
    const request = indexedDB.open(HANDLES, 1);
    request.onupgradeneeded = () => {
        const db = request.result;
        db.createObjectStore('folders', { keyPath: 'id' });
        db.createObjectStore('last');
    };
    return done(request);
}

// The folder's id among those remembered (a new one for a new folder), and
// it remembered as the last opened.
async function remember(handle) {
    const db = await openHandles();
    try {
        const known = await done(db.transaction('folders').objectStore('folders').getAll());
        let id = null;
        for (const folder of known) if (await folder.handle.isSameEntry(handle)) id = folder.id;
        id = id || Date.now().toString(36) + '-' + Math.random().toString(36).slice(2, 8);
        const transaction = db.transaction(['folders', 'last'], 'readwrite');
        transaction.objectStore('folders').put({ id, handle, name: handle.name });
        transaction.objectStore('last').put(id, 'id');
        await new Promise((resolve, reject) => { transaction.oncomplete = resolve; transaction.onerror = () => reject(transaction.error); });
        return id;
    } finally {
        db.close();
    }
}

// The last folder opened, as { id, handle }, or null.
export async function lastRealFolder() {
    if (typeof indexedDB === 'undefined') return null;
    const db = await openHandles();
    try {
        const id = await done(db.transaction('last').objectStore('last').get('id'));
        const folder = id && await done(db.transaction('folders').objectStore('folders').get(id));
        return folder ? { id: folder.id, handle: folder.handle } : null;
    } finally {
        db.close();
    }
}
// The page goes back to the browser's folder next time.
export async function forgetLastRealFolder() {
    const db = await openHandles();
    try {
        const transaction = db.transaction('last', 'readwrite');
        transaction.objectStore('last').delete('id');
        await new Promise(resolve => { transaction.oncomplete = resolve; });
    } finally {
        db.close();
    }
}

// 'granted', or 'prompt' / 'denied' when the browser must ask again.
export async function permission(handle, ask = false) {
    const options = { mode: 'readwrite' };
    if (!handle.queryPermission) return 'granted';  // the origin's private folder needs none
    const state = await handle.queryPermission(options);
    if (state === 'granted' || !ask) return state;
    return handle.requestPermission(options);
}

export class RealFolder {
    // isDosName(name): the PC's rule (the checks module's).
    constructor(handle, id, backups, isDosName) {
        this.handle = handle;
        this.id = id;
        this.backups = backups;  // a store of its own: this folder's versions and notes
        this.isDosName = isDosName;
        this.where = 'disk';
        this.name = handle.name;
        this.leftOut = [];       // files the page does not carry, with the reason
    }

    // The folder's entries the program may see: files with DOS names, per
    // DOS name the spelling that sorts first (the one the PC opens).
    async entries() {
        const byKey = new Map();
        this.leftOut = [];
        for await (const [name, entry] of this.handle.entries()) {
            if (entry.kind !== 'file' || name.startsWith('.') || !this.isDosName(name)) continue;
            const key = dosKey(name), had = byKey.get(key);
            if (!had || name < had.name) byKey.set(key, { name, entry });
        }
        return byKey;
    }

    async list() {
        const files = [];
        for (const { name, entry } of (await this.entries()).values()) {
            const file = await entry.getFile();
            if (file.size > LARGEST_FILE) {
                this.leftOut.push('"' + name + '" is larger than 64 MiB: the page leaves it out.');
                continue;
            }
            files.push({ name, size: file.size, time: file.lastModified });
        }
        return files;
    }

    async spelling(name) {
        const found = (await this.entries()).get(dosKey(name));
        return found ? found.name : null;
    }

    async get(name) {
        const spelled = await this.spelling(name);
        if (!spelled) return null;
        const file = await (await this.handle.getFileHandle(spelled)).getFile();
        if (file.size > LARGEST_FILE) return null;
        return { name: spelled, bytes: new Uint8Array(await file.arrayBuffer()), mode: /^pellicor\.com$/i.test(spelled) ? 0o755 : 0o644 };
    }
    async read(name) { const file = await this.get(name); return file ? file.bytes : null; }
    async mode(name) { const file = await this.get(name); return file ? file.mode : null; }

    // The old bytes into the backups, then the whole file through a
    // writable stream, which takes the file's place only as it closes.
    async write(name, bytes) {
        const old = await this.get(name);
        const spelled = old ? old.name : name;
        if (old && old.bytes.length) await this.backups.keep(old);
        const writable = await (await this.handle.getFileHandle(spelled, { create: true })).createWritable();
        try {
            await writable.write(new Uint8Array(bytes));
            await writable.close();
        } catch (error) {
            await writable.abort().catch(() => {});
            throw error;
        }
        return { changed: [spelled], displaced: [] };
    }

    async writeAll(entries) {
        const changed = [], displaced = [];
        const seen = new Map();
        for (const entry of entries) {
            const key = dosKey(entry.name);
            if (seen.has(key)) displaced.push({ name: seen.get(key), by: entry.name });
            seen.set(key, entry.name);
            changed.push(...(await this.write(entry.name, entry.bytes)).changed);
        }
        return { changed, displaced };
    }

    async remove(name) {
        const old = await this.get(name);
        if (!old) return;
        if (old.bytes.length) await this.backups.keep(old);
        await this.handle.removeEntry(old.name);
    }

    // A real folder's files are on the disk as soon as they are saved.
    async unsaved() { return []; }
    async downloaded() {}

    versions() { return this.backups.versions(); }
    readVersion(id) { return this.backups.readVersion(id); }
    getMeta(key) { return this.backups.getMeta(key); }
    setMeta(key, value) { return this.backups.setMeta(key, value); }
    close() { this.backups.close(); }
}

// The folder of this handle, its backups in IndexedDB under its id.
export async function openRealFolder(handle, isDosName, id = null) {
    id = id || await remember(handle);
    return new RealFolder(handle, id, await openStore('real:' + id), isDosName);
}
export { remember as rememberRealFolder };
