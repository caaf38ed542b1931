// The program's game folder in Emscripten's file system (in memory), kept
// in step with the store: every file the program writes or removes is
// told here by the program's game folder (platform/web/web_folder.cpp) and
// stored before the program goes on; a change the store refuses is undone
// by the program, which reports "Disk full". What another tab writes or
// removes comes into the copy, so the program's next listing shows it.
// Hidden names (the PC's temporaries, ".NAME.drevin-XXXXXX") stay in memory.
import { dosKey, sameBytes } from './store.js';

export class FolderCopy {
    // store: from openStore (or a real folder's), or null when the browser
    // keeps nothing (then the program's own writes fail as on a full disk:
    // a save it believed kept would be lost with the page).
    constructor(fs, folder, store, { storeFailed = () => {}, changed = () => {} } = {}) {
        this.fs = fs;
        this.folder = folder;
        this.store = store;
        this.storeFailed = storeFailed;
        this.changed = changed;
        this.queue = Promise.resolve();  // the store's operations, in the order the program made them
        this.refusing = !store;
        this.throwaway = false;          // a copy that is never stored
    }

    // The visible name of a path in the folder, or null.
    nameOf(path) {
        const prefix = this.folder + '/';
        if (!path || !String(path).startsWith(prefix)) return null;
        const name = String(path).slice(prefix.length);
        return name && !name.includes('/') && !name.startsWith('.') ? name : null;
    }

    names() {
        return this.fs.readdir(this.folder).filter(n => n !== '.' && n !== '..' && !n.startsWith('.'));
    }
    // The spelling the folder has of a DOS name, or undefined.
    findAnyCase(name) { const key = dosKey(name); return this.names().find(n => dosKey(n) === key); }

    // The store's files into the (empty) folder.
    async load() {
        if (!this.store) return;
        await this.bringIn();
    }

    // What the store has now into the folder: the files it lists whose size
    // or time changed since they were last brought in, and the files it no
    // longer has out. A real folder's other programs are seen so, at the
    // program's next listing.
    async bringIn() {
        this.seen = this.seen || new Map();  // DOS name -> size and time as last brought in
        const listed = await this.store.list(), keys = new Set();
        for (const listing of listed) {
            const key = dosKey(listing.name), mark = listing.size + ':' + listing.time;
            keys.add(key);
            const path = this.folder + '/' + listing.name;
            if (this.seen.get(key) === mark && this.fs.analyzePath(path).exists) continue;
            const file = await this.store.get(listing.name);
            if (!file) continue;
            const there = this.fs.analyzePath(this.folder + '/' + file.name).exists;
            if (!there || !sameBytes(this.fs.readFile(this.folder + '/' + file.name), file.bytes)) {
                this.putNow(file.name, file.bytes, file.mode);
            } else {
                this.removeOthers(file.name);
            }
            this.seen.set(key, mark);
        }
        for (const name of this.names()) {
            if (!keys.has(dosKey(name))) {
                this.fs.unlink(this.folder + '/' + name);
                this.seen.delete(dosKey(name));
            }
        }
    }

    // Before the program's listing: a real folder's changes come in.
    async refresh() {
        if (!this.store || this.store.where !== 'disk' || this.throwaway) return;
        try {
            await this.later(() => this.bringIn());
            this.changed();
        } catch (error) {
            this.storeFailed(error);
        }
    }

    // The page's own writes (kept for a wrapper that mutes them).
    asPage(write) { return write(); }

    // A file into the folder whole: written beside it under a hidden name,
    // then renamed over the old one, so the old file stays until the new one
    // is there (and a program that holds it open keeps reading the old).
    // Another spelling of its DOS name goes: one DOS name, one file.
    putNow(name, bytes, mode = 0o644) {
        const fs = this.fs, temporary = this.folder + '/.incoming';
        fs.writeFile(temporary, bytes);
        fs.chmod(temporary, mode);
        fs.rename(temporary, this.folder + '/' + name);
        this.removeOthers(name);
    }
    removeOthers(name) {
        for (const other of this.names()) if (other !== name && dosKey(other) === dosKey(name)) this.fs.unlink(this.folder + '/' + other);
    }
    // Every spelling of a DOS name out of the folder.
    removeNow(name) {
        for (const other of this.names()) if (dosKey(other) === dosKey(name)) this.fs.unlink(this.folder + '/' + other);
    }

    // Runs store operations one after another, in the order they were asked.
    later(operation) {
        const run = this.queue.then(operation);
        this.queue = run.catch(() => {});
        return run;
    }
    settled() { return this.queue; }

    // The program wrote (op 'write') or removed a file: true once the store
    // has it, false when it refused (the program then puts the old file
    // back and reports "Disk full"). bytes: the file's, when the folder in
    // memory is not the program's own (the worker's).
    async programChanged(op, name, bytes, mode) {
        if (op === 'write' && !bytes) {
            const path = this.folder + '/' + name;
            bytes = this.fs.readFile(path);
            mode = this.fs.stat(path).mode & 0o7777;
        }
        if (this.throwaway) return true;
        if (!this.store || this.refusing) {
            this.storeFailed(null, name);
            return false;
        }
        try {
            await this.later(() => op === 'write' ? this.store.write(name, bytes, mode) : this.store.remove(name));
            return true;
        } catch (error) {
            this.storeFailed(error, name);
            return false;
        }
    }

    // What other tabs change comes in after this tab's own operations, read
    // from the store, so the copy ends as the store does.
    // Gives the call that stops following.
    follow() {
        if (!this.store || this.throwaway || !this.store.onChange) return () => {};
        return this.store.onChange(({ kind, names }) => {
            this.later(async () => {
                for (const name of names) {
                    const file = kind === 'write' ? await this.store.get(name) : null;
                    this.asPage(() => {
                        const path = this.folder + '/' + (file ? file.name : name);
                        if (file) {
                            if (!this.fs.analyzePath(path).exists || !sameBytes(this.fs.readFile(path), file.bytes)) {
                                this.putNow(file.name, file.bytes, file.mode);
                            } else {
                                this.removeOthers(file.name);
                            }
                        } else if (kind === 'remove') {
                            this.removeNow(name);
                        }
                    });
                }
                this.changed();
            }).catch(error => this.storeFailed(error));
        });
    }
}
