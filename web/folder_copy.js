// The program's game folder in Emscripten's file system (in memory), kept
// in step with the store: every file the program writes goes to the store
// whole, under its name, once it is closed or renamed into place; every
// file it removes is removed there. What another tab writes or removes
// comes into the copy, so the program's next listing shows it. Hidden
// names (the PC's temporaries, ".NAME.drevin-XXXXXX") stay in memory.

const ENOSPC = 51;  // Emscripten's errno numbering
const WRITING = 3;  // O_WRONLY | O_RDWR

export class FolderCopy {
    // store: from openStore, or null when the browser keeps nothing (then
    // the program's own writes fail as on a full disk: a save it believed
    // kept would be lost with the page).
    constructor(fs, folder, store, { storeFailed = () => {}, changed = () => {} } = {}) {
        this.fs = fs;
        this.folder = folder;
        this.store = store;
        this.storeFailed = storeFailed;
        this.changed = changed;
        this.queue = Promise.resolve();  // the store's operations, in the order the program made them
        this.quiet = 0;                  // the page is writing: nothing goes back to the store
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
    findAnyCase(name) { return this.names().find(n => n.toLowerCase() === name.toLowerCase()); }

    // The store's files into the (empty) folder.
    async load() {
        if (!this.store) return;
        const listed = await this.store.list();
        const files = await Promise.all(listed.map(async f => [f.name, await this.store.read(f.name), await this.store.mode(f.name)]));
        this.asPage(() => {
            for (const [name, bytes, mode] of files) if (bytes) this.putNow(name, bytes, mode);
        });
    }

    asPage(write) {
        this.quiet++;
        try { return write(); } finally { this.quiet--; }
    }

    // A file into the folder whole: written beside it under a hidden name,
    // then renamed over the old one, so the old file stays until the new one
    // is there (and a program that holds it open keeps reading the old).
    putNow(name, bytes, mode = 0o644) {
        const fs = this.fs, temporary = this.folder + '/.incoming';
        fs.writeFile(temporary, bytes);
        fs.chmod(temporary, mode);
        fs.rename(temporary, this.folder + '/' + name);
    }

    // Runs store operations one after another; a failure means the browser
    // keeps nothing more, and the program's next save ends in "Disk full".
    later(operation) {
        const run = this.queue.then(operation);
        this.queue = run.catch(error => {
            this.refusing = true;
            this.storeFailed(error);
        });
        return run;
    }
    settled() { return this.queue; }

    storeFile(name) {
        if (!this.store || this.throwaway) return;
        const path = this.folder + '/' + name;
        const bytes = this.fs.readFile(path), mode = this.fs.stat(path).mode & 0o7777;
        this.later(() => this.store.write(name, bytes, mode));
    }
    forgetFile(name) {
        if (!this.store || this.throwaway) return;
        this.later(() => this.store.remove(name));
    }

    // The program's file calls, watched. The page's own writes (this.quiet)
    // pass unwatched and are never refused.
    watch() {
        const fs = this.fs, copy = this;
        const write = fs.write;
        fs.write = function (stream, ...rest) {
            if (!copy.quiet && copy.refusing && !copy.throwaway && copy.nameOfOrHidden(stream.path)) {
                throw new fs.ErrnoError(ENOSPC);
            }
            return write.call(this, stream, ...rest);
        };
        const close = fs.close;
        fs.close = function (stream) {
            const result = close.call(this, stream);
            const name = copy.nameOf(stream.path);
            if (!copy.quiet && name && (stream.flags & WRITING) && fs.analyzePath(stream.path).exists) {
                copy.storeFile(name);
                copy.changed();
            }
            return result;
        };
        const rename = fs.rename;
        fs.rename = function (from, to) {
            const fromName = copy.nameOf(fs.lookupPath(from, { parent: true }).path + '/' + from.split('/').pop());
            const toName = copy.nameOf(fs.lookupPath(to, { parent: true }).path + '/' + to.split('/').pop());
            const result = rename.call(this, from, to);
            if (!copy.quiet) {
                if (fromName && fromName !== toName) copy.forgetFile(fromName);
                if (toName) copy.storeFile(toName);
            }
            if (!copy.quiet && (fromName || toName)) copy.changed();
            return result;
        };
        const unlink = fs.unlink;
        fs.unlink = function (path) {
            const name = copy.nameOf(fs.lookupPath(path, { parent: true }).path + '/' + path.split('/').pop());
            const result = unlink.call(this, path);
            if (!copy.quiet && name) copy.forgetFile(name);
            if (!copy.quiet && name) copy.changed();
            return result;
        };
    }
    nameOfOrHidden(path) {
        return path && String(path).startsWith(this.folder + '/');
    }

    // What other tabs change comes in after this tab's own operations, read
    // from the store, so the copy ends as the store does.
    // Gives the call that stops following.
    follow() {
        if (!this.store || this.throwaway) return () => {};
        return this.store.onChange(({ kind, names }) => {
            this.later(async () => {
                for (const name of names) {
                    const bytes = kind === 'write' ? await this.store.read(name) : null;
                    const mode = bytes ? await this.store.mode(name) : 0;
                    this.asPage(() => {
                        const path = this.folder + '/' + name, there = this.fs.analyzePath(path).exists;
                        if (bytes) {
                            if (!there || !same(this.fs.readFile(path), bytes)) this.putNow(name, bytes, mode);
                        } else if (there) {
                            this.fs.unlink(path);
                        }
                    });
                }
                this.changed();
            });
        });
    }
}

function same(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
}
