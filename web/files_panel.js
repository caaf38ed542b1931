// The game folder panel: the folder's files with download, link and remove,
// files and .zip folders added (checked as the PC would take them), share
// links opened, the backups listed and restored, and the storage's state.
// The folder itself lives in the store (store.js); the running program
// works on a copy in its module's memory (folder_copy.js).
import { openStore, takeOverOldFolder } from './store.js';
import { FolderCopy } from './folder_copy.js';
import { loadChecks, uploadRefusal, readLink, makeLink } from './checks.js';

export const FOLDER = '/store/game';  // the program's current folder
const FOLDER_NAME = 'game';           // both programs share one folder
const CHUNK = 50;                     // files a transaction, so progress shows
const LARGEST_ZIP = 64 << 20;
const $ = id => document.getElementById(id);

function say(text) { $('message').textContent = text; }

export class FilesPanel {
    // programName: 'tavorin' or 'kolvane'; supportFiles(): our support files
    // as [name, bytes, mode], made by the running program's module.
    constructor({ programName, supportFiles }) {
        this.programName = programName;
        this.supportFiles = supportFiles;
        this.store = null;
        this.copy = null;
        this.lost = null;  // why the browser keeps nothing, once it is known
        this.showSoon = debounce(() => this.show(), 30);
        this.bind();
    }

    // Once a page: the checks module, the store (or memory when the browser
    // keeps nothing), and the browser asked to keep the store.
    async prepare() {
        await loadChecks();
        try {
            this.store = await openStore(FOLDER_NAME);
            await takeOverOldFolder(this.store);
        } catch (error) {
            this.store = null;
            this.storageLost(error);
            return;
        }
        this.askToPersist();
    }

    // The line shows the state at once and changes when the answer comes:
    // Firefox leaves persist() pending until the person answers its question.
    async askToPersist() {
        const show = kept => {
            this.persisted = kept;
            if (this.lost) return;  // "in memory only" stays
            this.storageStatus(kept ? 'Storage: kept (the browser will not clear this folder)'
                                    : 'Storage: not guaranteed (the browser may clear this folder when space runs short)');
        };
        const storage = navigator.storage;
        try {
            show(!!(storage && storage.persisted && await storage.persisted()));
            if (this.persisted || !storage || !storage.persist) return;
            show(!!await storage.persist());
        } catch { /* asked, not granted: the line says so */ }
    }

    storageStatus(text) { $('storage-status').textContent = text; }

    storageLost(error) {
        this.lost = error;
        if (this.copy) this.copy.refusing = true;
        this.storageStatus('Storage: in memory only');
        say('Storage is not available in this browser (' + (error && error.message || error) +
            '): the files are kept in memory only and are lost when the page closes. The program still runs.');
    }

    // The folder for a new run of the program. A throwaway folder is a copy
    // of the stored one that is never stored.
    async openFolder(module, { throwaway = false } = {}) {
        const fs = module.FS;
        const carried = !this.store && this.copy ? this.copy.names().map(n => this.fileOf(n)) : null;
        if (this.unfollow) this.unfollow();
        fs.mkdir('/store');
        fs.mkdir(FOLDER);
        fs.mkdir('/tmp/run');
        const store = this.lost ? null : this.store;
        this.copy = new FolderCopy(fs, FOLDER, store, {
            storeFailed: error => this.storageLost(error),
            changed: this.showSoon,
        });
        this.copy.throwaway = throwaway;
        await this.copy.load();
        if (carried) this.copy.asPage(() => carried.forEach(([n, bytes, mode]) => this.copy.putNow(n, bytes, mode)));
        if (store && !throwaway) {
            if (!await store.getMeta('made')) {
                await this.putFiles(this.supportFiles(), { quietly: true });
                await store.setMeta('made', true);
            }
        } else if (store && throwaway) {
            if (!await store.getMeta('made')) this.copy.asPage(() => this.supportFiles().forEach(([n, bytes, mode]) => this.copy.putNow(n, bytes, mode)));
        } else if (!store && !carried) {
            this.copy.asPage(() => this.supportFiles().forEach(([n, bytes, mode]) => this.copy.putNow(n, bytes, mode)));
        }
        fs.chdir(FOLDER);
        this.copy.watch();
        this.unfollow = this.copy.follow();
        $('throwaway-note').hidden = !throwaway;
        this.show();
    }

    fileOf(name) {
        const fs = this.copy.fs, path = FOLDER + '/' + name;
        return [name, fs.readFile(path), fs.stat(path).mode & 0o7777];
    }
    names() { return this.copy ? this.copy.names() : []; }
    stored() { return !!this.store && !this.lost && !this.copy.throwaway; }

    // Files into the folder: into the store first, then the program's copy,
    // so a file the list shows is kept. Asks once before replacing any.
    async putFiles(files, { quietly = false } = {}) {
        // The names there now, by DOS name (no case), read once.
        const there = new Map(this.names().map(n => [n.toLowerCase(), n]));
        const spelled = name => there.get(name.toLowerCase());
        const replaced = files.map(([name]) => spelled(name)).filter(Boolean);
        if (replaced.length && !quietly) {
            const question = replaced.length === 1 && files.length === 1
                ? 'Replace "' + replaced[0] + '" in the game folder with the new "' + files[0][0] + '"?'
                : 'Replace ' + replaced.length + ' files in the game folder (' + replaced.slice(0, 5).join(', ') +
                  (replaced.length > 5 ? ', …' : '') + ') with the new ones?';
            if (!confirm(question)) return 0;
        }
        let done = 0;
        for (let at = 0; at < files.length; at += CHUNK) {
            const chunk = files.slice(at, at + CHUNK);
            if (this.stored()) {
                try {
                    await this.copy.later(async () => {
                        await this.store.writeAll(chunk.map(([name, bytes, mode]) => ({ name, bytes, mode })));
                        for (const [name] of chunk) {
                            const other = spelled(name);
                            if (other && other !== name) await this.store.remove(other);
                        }
                    });
                } catch {
                    // storageLost has said why; the rest goes into memory.
                }
            }
            this.copy.asPage(() => {
                for (const [name, bytes, mode] of chunk) {
                    const other = spelled(name);
                    if (other && other !== name) this.copy.fs.unlink(FOLDER + '/' + other);
                    this.copy.putNow(name, bytes, mode);
                    there.set(name.toLowerCase(), name);
                }
            });
            done += chunk.length;
            if (files.length > CHUNK) {
                say('Adding files: ' + done + ' of ' + files.length + '…');
                await new Promise(resolve => setTimeout(resolve, 0));  // the progress shows
            }
        }
        this.show();  // once: a long list costs the page a layout each time
        return done;
    }

    async removeFile(name) {
        if (!confirm('Remove "' + name + '" from the game folder? Its last bytes stay in the backups below.')) return;
        if (this.stored()) await this.copy.later(() => this.store.remove(name)).catch(() => {});
        this.copy.asPage(() => this.copy.fs.unlink(FOLDER + '/' + name));
        say('Removed ' + name + '.');
        this.show();
    }

    // Files the person chose or dropped; .zip files are folders to unpack.
    async addFiles(fileList) {
        const accepted = [], refused = [];
        for (const file of fileList) {
            if (/\.zip$/i.test(file.name)) {
                const { files, refusals } = await this.unpack(file);
                accepted.push(...files);
                refused.push(...refusals);
                continue;
            }
            const why = uploadRefusal(file.name, file.size);
            if (why) { refused.push(why); continue; }
            try {
                accepted.push([file.name, new Uint8Array(await file.arrayBuffer()), 0o644]);
            } catch {
                refused.push('"' + file.name + '" is a folder or cannot be read: not added.');
            }
        }
        const added = accepted.length ? await this.putFiles(accepted) : 0;
        const names = accepted.slice(0, added).map(([name]) => name);
        const report = added > 10 ? 'Added ' + added + ' files.' : added ? 'Added ' + names.join(', ') + '.' : '';
        say([report, ...refused].filter(Boolean).join(' '));
        return added;
    }

    // A .zip's files at its top (or in its one top folder), each checked as
    // an upload is.
    async unpack(file) {
        const refusals = [], files = [];
        if (file.size > LARGEST_ZIP) return { files, refusals: ['"' + file.name + '" is larger than 64 MiB: not added.'] };
        const { unzipSync } = await import('./fflate.js');
        let entries;
        try {
            entries = unzipSync(new Uint8Array(await file.arrayBuffer()), {
                // Sizes as the archive gives them, before anything is inflated.
                filter: f => !f.name.endsWith('/') && f.originalSize <= (1 << 20),
            });
        } catch (error) {
            return { files, refusals: ['"' + file.name + '" is not a .zip this page can read (' + error.message + '): nothing was added from it.'] };
        }
        const paths = Object.keys(entries);
        const tops = new Set(paths.map(p => p.includes('/') ? p.slice(0, p.indexOf('/')) : ''));
        const top = tops.size === 1 && !tops.has('') ? [...tops][0] + '/' : '';
        for (const path of paths) {
            const name = path.slice(top.length);
            if (name.includes('/')) { refusals.push('"' + path + '" is in a folder inside the .zip: not added.'); continue; }
            const why = uploadRefusal(name, entries[path].length);
            if (why) refusals.push(why);
            else files.push([name, entries[path], /^pellicor\.com$/i.test(name) ? 0o755 : 0o644]);
        }
        return { files, refusals };
    }

    async downloadFolder() {
        const { zipSync } = await import('./fflate.js');
        const entries = {};
        for (const name of this.names()) entries[name] = [this.fileOf(name)[1], { mtime: new Date() }];
        saveAs(zipSync(entries, { level: 9 }), 'drevin-game-folder.zip');
        say('The folder is downloading as drevin-game-folder.zip (' + this.names().length + ' files).');
    }

    // An address made by "copy link" adds its file to the folder.
    async openLink(fragment) {
        if (!/^#file=/.test(fragment)) return false;
        const { name, bytes, refusal } = await readLink(fragment);
        if (refusal) { say(refusal); return false; }
        if (!await this.putFiles([[name, bytes, 0o644]])) { say('The link\'s ' + name + ' was not added.'); return false; }
        say('Added ' + name + ' from the link.');
        return true;
    }

    async copyLink(name) {
        const link = location.origin + location.pathname + '?program=' + this.programName +
                     await makeLink(name, this.fileOf(name)[1]);
        window.drevin.lastLink = link;
        try {
            await navigator.clipboard.writeText(link);
            say('A link to ' + name + ' is on the clipboard (' + link.length + ' characters).');
        } catch {
            say('A link to ' + name + ': ' + link);
        }
    }

    show() {
        if (!this.copy) return;
        const body = $('files').tBodies[0];
        body.textContent = '';
        for (const name of this.names().sort((a, b) => a.localeCompare(b))) {
            const row = body.insertRow();
            row.dataset.name = name;
            const nameCell = row.insertCell();
            nameCell.textContent = name;
            if (/\.sen$/i.test(name)) this.thumbnail(nameCell, name);
            const size = row.insertCell();
            size.className = 'size';
            size.textContent = this.copy.fs.stat(FOLDER + '/' + name).size;
            const actions = row.insertCell();
            const act = [['download', n => saveAs(this.fileOf(n)[1], n)], ['copy link', n => this.copyLink(n)],
                         ['remove', n => this.removeFile(n)]];
            for (const [label, what] of act) actions.appendChild(button(label, () => what(name), label + ' ' + name));
        }
        if ($('backups').open) this.showBackups();
    }

    // A scenario's pit, small, beside its name: drawn by drevin's sen render
    // (the pictures of sen gallery) in the folder's DREVIN.PAL, once for
    // each scenario and palette, after the list shows.
    thumbnail(cell, name) {
        const img = document.createElement('img');
        Object.assign(img, { className: 'thumbnail', alt: '', width: 44, height: 51 });
        Object.assign(img.style, { imageRendering: 'pixelated', verticalAlign: 'middle', marginRight: '0.4em' });
        cell.prepend(img);
        const palette = this.copy.findAnyCase('DREVIN.PAL');
        const scenario = this.fileOf(name)[1], colours = palette ? this.fileOf(palette)[1] : null;
        const key = name + ':' + contentKey(scenario) + ':' + (colours ? contentKey(colours) : '');
        this.thumbnails = this.thumbnails || new Map();
        let made = this.thumbnails.get(name);
        if (!made || made.key !== key) {
            if (made) made.url.then(url => url && URL.revokeObjectURL(url));
            const url = new Promise(resolve => setTimeout(resolve, 0))
                .then(() => window.drevinConvert.renderPit(scenario, colours))
                .then(png => png && URL.createObjectURL(new Blob([png], { type: 'image/png' })))
                .catch(() => null);  // no thumbnail: the name still shows
            made = { key, url };
            this.thumbnails.set(name, made);
        }
        made.url.then(url => { if (url) img.src = url; });
    }

    async showBackups() {
        const list = $('backup-list');
        if (!this.store || this.lost) { list.textContent = 'No backups: the browser keeps nothing.'; return; }
        const files = await this.store.versions();
        list.textContent = files.length ? '' : 'No backups yet: a file replaced or removed is kept here, 20 versions of each.';
        for (const file of files) {
            const item = document.createElement('div');
            item.className = 'backup';
            item.dataset.name = file.name;
            const title = document.createElement('div');
            title.textContent = file.name;
            item.appendChild(title);
            for (const v of file.versions) {
                const line = document.createElement('div');
                line.className = 'version';
                line.dataset.number = v.number;
                line.textContent = 'version ' + v.number + ', ' + new Date(v.time).toLocaleString() + ', ' + v.size + ' bytes ';
                line.appendChild(button('restore', () => this.restore(v), 'restore version ' + v.number + ' of ' + file.name));
                item.appendChild(line);
            }
            list.appendChild(item);
        }
    }

    async restore(version) {
        const kept = await this.store.readVersion(version.id);
        if (!kept) return;
        const name = this.copy.findAnyCase(kept.name) || kept.name;
        if (!confirm('Put version ' + version.number + ' of ' + name + ' back into the game folder? ' +
                     'What it holds now is kept as a backup.')) return;
        await this.putFiles([[name, kept.bytes, 0o644]], { quietly: true });
        say('Version ' + version.number + ' of ' + name + ' is back in the game folder.');
    }

    // The panel's controls, once a page.
    bind() {
        $('add').addEventListener('change', e => { this.addFiles([...e.target.files]); e.target.value = ''; });
        $('add-folder').addEventListener('change', e => { this.addFiles([...e.target.files]); e.target.value = ''; });
        $('download-folder').addEventListener('click', () => this.downloadFolder());
        $('backups').addEventListener('toggle', () => { if ($('backups').open) this.showBackups(); });
        document.addEventListener('dragover', e => { e.preventDefault(); document.body.classList.add('dragging'); });
        document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
        document.addEventListener('drop', e => {
            e.preventDefault();
            document.body.classList.remove('dragging');
            const files = [], folders = [];
            for (const item of e.dataTransfer.items) {
                const entry = item.webkitGetAsEntry && item.webkitGetAsEntry();
                const file = item.getAsFile();
                if (entry && entry.isDirectory) folders.push(entry.name);
                else if (file) files.push(file);
            }
            this.addFiles(files).then(() => {
                if (folders.length) {
                    say($('message').textContent + ' ' +
                        folders.map(f => '"' + f + '" is a folder: add a folder as one .zip.').join(' '));
                }
            });
        });
        $('support').addEventListener('click', async () => {
            if (!confirm('Put our own DREVIN.FNT, DREVIN.PAL and pellicor.com back into the game folder, replacing the ones there?')) return;
            await this.putFiles(this.supportFiles(), { quietly: true });
            say('Our support files are back in the game folder.');
        });
    }
}

// `name` says what a screen reader says: which file a row's button acts on.
function button(label, action, name) {
    const b = document.createElement('button');
    b.textContent = label;
    if (name) b.setAttribute('aria-label', name);
    b.addEventListener('click', action);
    return b;
}

function saveAs(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes]));
    const a = document.createElement('a');
    a.href = url; a.download = name;
    document.body.appendChild(a); a.click(); a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// A cheap key of a file's bytes (FNV-1a), so a thumbnail is drawn again
// only when its scenario or the palette changed.
function contentKey(bytes) {
    let h = 0x811c9dc5;
    for (const b of bytes) h = Math.imul(h ^ b, 0x01000193);
    return bytes.length + '-' + (h >>> 0).toString(16);
}

function debounce(call, ms) {
    let timer = 0;
    return () => { clearTimeout(timer); timer = setTimeout(call, ms); };
}
