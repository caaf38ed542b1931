// The game folder panel: the folder's files with download, link and remove,
// files and .zip folders added (checked as the PC would take them), share
// links opened, the backups listed and restored, where the work lives and
// what of it is not yet safe. The folder itself lives in the store: the
// browser's (store.js) or a real folder the person opened (real_folder.js);
// the running program works on a copy in its module's memory
// (folder_copy.js).
import { openStore, takeOverOldFolder, dosKey } from './store.js';
import { FolderCopy } from './folder_copy.js';
import { loadChecks, uploadRefusal, readLink, makeLink, isDosName, unzipChecked } from './checks.js';
import { realFoldersPossible, lastRealFolder, openRealFolder, permission, forgetLastRealFolder } from './real_folder.js';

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
    // keeps nothing), and the real folder last opened, where the browser
    // still lets the page use it (else one click asks again).
    async prepare() {
        await loadChecks();
        try {
            this.browserStore = this.store = await openStore(FOLDER_NAME);
            await takeOverOldFolder(this.store);
        } catch (error) {
            this.store = null;
            this.storageLost(error);
            return;
        }
        this.persisted = !!(navigator.storage && navigator.storage.persisted && await navigator.storage.persisted().catch(() => false));
        this.storageStatus(this.persisted ? 'Storage: kept (the browser will not clear this folder)'
                                          : 'Storage: not guaranteed (the browser may clear this folder when space runs short)');
        await this.reopenLastFolder().catch(() => {});
    }

    // At the first save the browser is asked to keep the folder; the line
    // changes when the answer comes (Firefox leaves persist() pending until
    // the person answers its question).
    async askToPersist() {
        if (this.askedToPersist || this.persisted || !this.store || this.store.where !== 'browser') return;
        this.askedToPersist = true;
        const storage = navigator.storage;
        let kept = false;
        try {
            kept = !!(storage && storage.persist && await storage.persist());
        } catch { /* asked, not granted: the line says so */ }
        this.persisted = kept;
        if (!this.lost) {
            this.storageStatus(kept ? 'Storage: kept (the browser will not clear this folder)'
                                    : 'Storage: not guaranteed (the browser may clear this folder when space runs short)');
        }
        this.showWhere();
    }

    storageStatus(text) { $('storage-status').textContent = text; }

    storageLost(error) {
        this.lost = error;
        if (this.copy) this.copy.refusing = true;
        this.storageStatus('Storage: in memory only');
        say('Storage is not available in this browser (' + (error && error.message || error) +
            '): the files are kept in memory only and are lost when the page closes. The program still runs.');
        this.showWhere();
    }

    // A change the store refused: the program's save ends in "Disk full"
    // and the folder keeps the file as it was.
    saveRefused(error, name) {
        if (!error) return;  // no store: the page has said so
        const where = this.store && this.store.where === 'disk' ? 'the folder "' + this.store.name + '"' : 'the browser';
        say((name ? '"' + name + '" could not be stored in ' + where : 'The folder could not be read') +
            ' (' + (error.message || error) + ')' + (name ? ': the program\'s save ended in "Disk full", and the file is as it was.' : '.'));
    }

    // ---------------------------------------------------------- where ----

    // Where the work lives and what is not yet safe, in plain words: the
    // files changed since the folder was last downloaded.
    async showWhere() {
        const where = $('where'), unsaved = $('unsaved');
        if (!where || !unsaved) return;
        const asked = this.whereAsked = (this.whereAsked || 0) + 1;
        const names = await this.unsavedNames();
        if (asked !== this.whereAsked) return;  // a later call shows what is newer
        this.unsafe = names;
        const store = this.store && !this.lost ? this.store : null;
        if (this.copy && this.copy.throwaway) where.textContent = 'Your work is in a throwaway copy: nothing here is kept.';
        else if (!store) where.textContent = 'Your work is in this page\'s memory only: it is gone when the page closes.';
        else if (store.where === 'disk') where.textContent = 'Your work is in the folder "' + store.name + '" on your disk: each save writes it there.';
        else if (this.persisted) where.textContent = 'Your work is in this browser\'s storage, which the browser keeps.';
        else where.textContent = 'Your work is in this browser\'s storage, which the browser may clear when space runs short (or when a private window closes).';
        const n = this.unsafe.length;
        unsaved.hidden = n === 0;
        unsaved.textContent = n === 0 ? '' : (n === 1 ? '1 file' : n + ' files') + ' changed since the folder was last downloaded (' +
            this.unsafe.slice(0, 5).join(', ') + (n > 5 ? ', …' : '') + '): "Download the folder" keeps a copy.';
    }

    // The names changed since the last download that only this browser has.
    async unsavedNames() {
        if (this.copy && this.copy.throwaway) return [];
        if (!this.store || this.lost) return [...(this.memoryChanges || new Map()).values()];
        try { return await this.store.unsaved(); } catch { return []; }
    }
    // Leaving the page would lose work: changes only the browser holds,
    // unless it keeps them for good.
    leavingLoses() {
        if (!this.unsafe || !this.unsafe.length) return false;
        return !(this.persisted && this.stored());
    }
    changedInMemory(name) {
        if (this.store && !this.lost) return;
        (this.memoryChanges = this.memoryChanges || new Map()).set(dosKey(name), name);
    }

    // ---------------------------------------------------- real folder ----

    // The folder of the last visit, if the browser still lets the page in;
    // else a button asks again with one click.
    async reopenLastFolder() {
        if (!realFoldersPossible()) return;
        const last = await lastRealFolder();
        if (!last) return;
        if (await permission(last.handle) === 'granted') {
            this.store = await openRealFolder(last.handle, isDosName, last.id);
            return;
        }
        const again = $('reopen-folder');
        again.textContent = 'Open "' + last.handle.name + '" again';
        again.hidden = false;
        again.onclick = async () => {
            if (await permission(last.handle, true) !== 'granted') { say('The browser did not let the page open "' + last.handle.name + '".'); return; }
            again.hidden = true;
            await this.useRealFolder(last.handle, last.id);
        };
    }

    // "Open a game folder": the person picks it; the program starts again on it.
    async openRealFolder() {
        if (!realFoldersPossible()) return;
        let handle;
        try {
            handle = await showDirectoryPicker({ id: 'drevin-game', mode: 'readwrite' });
        } catch (error) {
            if (error && error.name === 'AbortError') return;
            say('The folder could not be opened (' + (error && error.message || error) + ').');
            return;
        }
        await this.useRealFolder(handle);
    }

    async useRealFolder(handle, id = null) {
        if (await permission(handle, true) !== 'granted') { say('The browser did not let the page write to "' + handle.name + '".'); return; }
        if (this.store && this.store.where === 'disk') this.store.close();
        this.store = await openRealFolder(handle, isDosName, id);
        this.lost = null;
        this.supportAdded = null;
        if (this.folderChosen) await this.folderChosen();
    }

    // Back to the folder in the browser.
    async useBrowserFolder() {
        if (!this.store || this.store.where !== 'disk') return;
        this.store.close();
        this.store = this.browserStore;
        await forgetLastRealFolder();
        if (this.folderChosen) await this.folderChosen();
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
            storeFailed: (error, name) => this.saveRefused(error, name),
            changed: this.showSoon,
        });
        this.copy.throwaway = throwaway;
        await this.copy.load();
        if (carried) this.copy.asPage(() => carried.forEach(([n, bytes, mode]) => this.copy.putNow(n, bytes, mode)));
        if (store && store.where === 'disk' && !throwaway) {
            await this.addMissingSupport(store);
        } else if (store && !throwaway) {
            if (!await store.getMeta('made')) {
                await this.putFiles(this.supportFiles(), { quietly: true, counted: false });
                await store.setMeta('made', true);
            }
        } else if (store && throwaway) {
            if (!await store.getMeta('made')) this.copy.asPage(() => this.supportFiles().forEach(([n, bytes, mode]) => this.copy.putNow(n, bytes, mode)));
        } else if (!store && !carried) {
            this.copy.asPage(() => this.supportFiles().forEach(([n, bytes, mode]) => this.copy.putNow(n, bytes, mode)));
        }
        fs.chdir(FOLDER);
        this.unfollow = this.copy.follow();
        $('throwaway-note').hidden = !throwaway;
        $('browser-folder').hidden = !(store && store.where === 'disk');
        this.show();
    }

    // A real folder without our support files gets them, as `./run --game
    // DIR` does, and the status line says so (once for the folder opened).
    async addMissingSupport(store) {
        const missing = this.supportFiles().filter(([name]) => !this.copy.findAnyCase(name));
        if (missing.length) {
            await this.putFiles(missing, { quietly: true });
            this.supportAdded = missing.map(([name]) => name);
        }
        const left = store.leftOut.length ? ' ' + store.leftOut.join(' ') : '';
        this.note = '';
        if (this.supportAdded) {
            this.note = 'the folder "' + store.name + '" had no ' + this.supportAdded.join(', ') + ': ours were added';
            say('The folder "' + store.name + '" had no ' + this.supportAdded.join(', ') + ': ours were added.' + left);
        } else if (left) {
            say(left.trim());
        }
        this.supportAdded = null;
    }
    // What the status line adds as the program starts on the folder.
    folderNote() {
        const note = this.note ? '; ' + this.note : '';
        this.note = '';
        return note;
    }

    fileOf(name) {
        const fs = this.copy.fs, path = FOLDER + '/' + name;
        return [name, fs.readFile(path), fs.stat(path).mode & 0o7777];
    }
    names() { return this.copy ? this.copy.names() : []; }
    stored() { return !!this.store && !this.lost && !this.copy.throwaway; }

    // Files into the folder: into the store first, then the program's copy,
    // so a file the list shows is kept. Asks once before replacing any.
    // One DOS name is one file: of a batch's spellings of one name the last
    // is kept, and the others' bytes (and a replaced spelling's) go to the
    // backups. Gives { added, displaced }.
    async putFiles(files, { quietly = false, counted = true } = {}) {
        const replaced = [...new Set(files.map(([name]) => this.copy.findAnyCase(name)).filter(Boolean))];
        if (replaced.length && !quietly) {
            const question = replaced.length === 1 && files.length === 1
                ? 'Replace "' + replaced[0] + '" in the game folder with the new "' + files[0][0] + '"?'
                : 'Replace ' + replaced.length + ' files in the game folder (' + replaced.slice(0, 5).join(', ') +
                  (replaced.length > 5 ? ', …' : '') + ') with the new ones?';
            if (!confirm(question)) return { added: 0, displaced: [] };
        }
        if (counted && !quietly) this.askToPersist();
        let added = 0;
        const displaced = [];
        for (let at = 0; at < files.length; at += CHUNK) {
            const chunk = files.slice(at, at + CHUNK);
            let kept = chunk.map(([name]) => name);
            if (this.stored()) {
                try {
                    const result = await this.copy.later(() =>
                        this.store.writeAll(chunk.map(([name, bytes, mode]) => ({ name, bytes, mode })), { counted }));
                    displaced.push(...result.displaced);
                } catch (error) {
                    this.saveRefused(error, chunk.map(([name]) => name).join(', '));
                    kept = [];
                }
            }
            this.copy.asPage(() => {
                for (const [name, bytes, mode] of chunk) {
                    if (!this.stored() || kept.includes(name)) this.copy.putNow(name, bytes, mode);
                    if (counted) this.changedInMemory(name);
                }
            });
            added += this.stored() ? kept.length : chunk.length;
            if (files.length > CHUNK) {
                say('Adding files: ' + Math.min(at + CHUNK, files.length) + ' of ' + files.length + '…');
                await new Promise(resolve => setTimeout(resolve, 0));  // the progress shows
            }
        }
        this.show();  // once: a long list costs the page a layout each time
        return { added, displaced };
    }

    // The program saved or removed a file: true once the store has it.
    async programChanged(op, name, bytes, mode) {
        if (op === 'write') this.askToPersist();
        const kept = await this.copy.programChanged(op, name, bytes, mode);
        if (kept) this.changedInMemory(name);
        return kept;
    }

    async removeFile(name) {
        if (!confirm('Remove "' + name + '" from the game folder? Its last bytes stay in the backups below.')) return;
        if (this.stored()) {
            try {
                await this.copy.later(() => this.store.remove(name));
            } catch (error) {
                this.saveRefused(error);
                return;
            }
        }
        this.copy.asPage(() => this.copy.removeNow(name));
        this.changedInMemory(name);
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
        const { added, displaced } = accepted.length ? await this.putFiles(accepted) : { added: 0, displaced: [] };
        const names = collapsedNames(accepted).slice(0, added);
        const report = added > 10 ? 'Added ' + names.length + ' files.' : added ? 'Added ' + names.join(', ') + '.' : '';
        const kept = displaced.map(d => '"' + d.name + '" and "' + d.by + '" are one DOS name: "' + d.by + '" is in the folder, "' +
                                        d.name + '" in the backups.');
        const nothing = !added && fileList.length && !accepted.length ? 'Nothing was added.' : '';
        say([report, ...kept, ...refused, nothing].filter(Boolean).join(' '));
        return added;
    }

    // A .zip's files at its top (or in its one top folder), each checked as
    // an upload is; an entry whose CRC-32 or length is not what the .zip
    // says is refused with its name and why.
    async unpack(file) {
        const refusals = [], files = [];
        if (file.size > LARGEST_ZIP) return { files, refusals: ['"' + file.name + '" is larger than 64 MiB: nothing was added from it.'] };
        let entries;
        try {
            entries = await unzipChecked(new Uint8Array(await file.arrayBuffer()), 1 << 20);
        } catch (error) {
            return { files, refusals: ['"' + file.name + '" is not a .zip this page can read (' + error.message + '): nothing was added from it.'] };
        }
        const paths = entries.map(e => e.path).filter(p => !p.endsWith('/'));
        const tops = new Set(paths.map(p => p.includes('/') ? p.slice(0, p.indexOf('/')) : ''));
        const top = tops.size === 1 && !tops.has('') ? [...tops][0] + '/' : '';
        for (const entry of entries) {
            if (entry.path.endsWith('/')) continue;
            const name = entry.path.slice(top.length);
            if (entry.refusal) { refusals.push('"' + entry.path + '" ' + entry.refusal + ': not added.'); continue; }
            if (name.includes('/')) { refusals.push('"' + entry.path + '" is in a folder inside the .zip: not added.'); continue; }
            const why = uploadRefusal(name, entry.bytes.length);
            if (why) refusals.push(why);
            else files.push([name, entry.bytes, /^pellicor\.com$/i.test(name) ? 0o755 : 0o644]);
        }
        if (!files.length) refusals.push('"' + file.name + '" adds nothing.');
        return { files, refusals };
    }

    async downloadFolder() {
        const { zipSync } = await import('./fflate.js');
        const entries = {};
        for (const name of this.names()) entries[name] = [this.fileOf(name)[1], { mtime: new Date() }];
        saveAs(zipSync(entries, { level: 9 }), 'drevin-game-folder.zip');
        if (this.stored()) await this.store.downloaded().catch(() => {});
        this.memoryChanges = new Map();
        say('The folder is downloading as drevin-game-folder.zip (' + this.names().length + ' files).');
        this.showWhere();
    }

    // An address made by "copy link" adds its file to the folder. A link
    // whose check does not cover its name and file (an older one) asks first.
    async openLink(fragment) {
        if (!/^#file=/.test(fragment)) return false;
        const { name, bytes, refusal, unchecked } = await readLink(fragment);
        if (refusal) { say(refusal); return false; }
        if (unchecked && !confirm('This link carries "' + name + '" ' + unchecked +
                                  ', so the page cannot tell whether it was changed on the way. Add it to the game folder?')) {
            say('The link\'s ' + name + ' was not added.');
            return false;
        }
        if (!(await this.putFiles([[name, bytes, 0o644]])).added) { say('The link\'s ' + name + ' was not added.'); return false; }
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
        this.showWhere();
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
        if (!(await this.putFiles([[name, kept.bytes, 0o644]], { quietly: true })).added) return;
        say('Version ' + version.number + ' of ' + name + ' is back in the game folder.');
    }

    // The panel's controls, once a page.
    bind() {
        $('add').addEventListener('change', e => { this.addFiles([...e.target.files]); e.target.value = ''; });
        $('add-folder').addEventListener('change', e => { this.addFiles([...e.target.files]); e.target.value = ''; });
        $('download-folder').addEventListener('click', () => this.downloadFolder());
        // Where the browser can open a real folder; elsewhere the page says why not.
        $('open-folder').addEventListener('click', () => this.openRealFolder());
        $('browser-folder').addEventListener('click', () => this.useBrowserFolder());
        if (!realFoldersPossible()) {
            $('open-folder').disabled = true;
            $('open-folder-note').hidden = false;
        }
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

// The names a batch leaves in the folder: the last spelling of each DOS name.
function collapsedNames(files) {
    const last = new Map();
    for (const [name] of files) { last.delete(dosKey(name)); last.set(dosKey(name), name); }
    return [...last.values()];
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
