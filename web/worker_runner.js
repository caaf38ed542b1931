// The page's side of a program run in a Web Worker (program_worker.js),
// chosen where the page is cross-origin isolated: the page only takes input
// and draws, so nothing the program does holds it up. Input and the folder
// panel's changes go to the worker through the shared buffer's ring
// (shared_run.js); the worker's frames, tones, files and end come back as
// messages. The page keeps its own copy of the folder (MirrorFS, a small
// file system of the calls the folder panel makes), which the panel stores
// and shows as it does the Asyncify build's module file system.
import { C, makeShared, views, sendMail, copyChangedRows } from './shared_run.js';

export const FOLDER = '/store/game';
const EV_KEY_DOWN = 1, EV_KEY_UP = 2, EV_FOCUS_LOST = 6;  // page.js's event kinds
const HELD_TICK_MS = 8;
const DRAW_AT_ONCE_MS = 12;

// True where the page may run the program in a worker.
export const workerPossible = () =>
    globalThis.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function' && typeof Worker === 'function';

class ErrnoError extends Error {
    constructor(errno) {
        super('file system error ' + errno);
        this.errno = errno;
    }
}
const ENOENT = 44, EEXIST = 20;  // Emscripten's errno numbering
const S_IFREG = 0o100000, S_IFDIR = 0o40000;

// Files in memory by absolute path. Every change the page makes to a
// visible name of the folder goes to changed(name, file | null), except
// what the program itself did (as the page copies it in, muted).
export class MirrorFS {
    constructor(changed) {
        this.files = new Map();   // path -> { bytes, mode }
        this.dirs = new Set(['/', '/tmp']);
        this.cwd = '/';
        this.changed = changed;
        this.quiet = 0;
        this.ErrnoError = ErrnoError;
    }
    absolute(path) {
        const parts = [];
        for (const part of (String(path).startsWith('/') ? String(path) : this.cwd + '/' + path).split('/')) {
            if (!part || part === '.') continue;
            if (part === '..') parts.pop(); else parts.push(part);
        }
        return '/' + parts.join('/');
    }
    parentOf(path) { return path.slice(0, path.lastIndexOf('/')) || '/'; }
    file(path) {
        const file = this.files.get(this.absolute(path));
        if (!file) throw new ErrnoError(ENOENT);
        return file;
    }
    tell(path) {
        if (this.quiet || this.parentOf(path) !== FOLDER) return;
        const name = path.slice(FOLDER.length + 1);
        if (name.startsWith('.')) return;
        this.changed(name, this.files.get(path) || null);
    }
    muted(call) {
        this.quiet++;
        try { return call(); } finally { this.quiet--; }
    }

    mkdir(path) {
        path = this.absolute(path);
        if (this.dirs.has(path) || this.files.has(path)) throw new ErrnoError(EEXIST);
        this.dirs.add(path);
    }
    chdir(path) { this.cwd = this.absolute(path); }
    readdir(dir) {
        dir = this.absolute(dir);
        const names = ['.', '..'];
        for (const path of [...this.dirs, ...this.files.keys()]) {
            if (path !== dir && this.parentOf(path) === dir) names.push(path.slice(dir.length === 1 ? 1 : dir.length + 1));
        }
        return names;
    }
    readFile(path, { encoding } = {}) {
        const bytes = this.file(path).bytes;
        return encoding === 'utf8' ? new TextDecoder().decode(bytes) : bytes.slice();
    }
    writeFile(path, data) {
        path = this.absolute(path);
        const bytes = typeof data === 'string' ? new TextEncoder().encode(data) : new Uint8Array(data);
        const old = this.files.get(path);
        this.files.set(path, { bytes, mode: old ? old.mode : 0o644 });
        this.tell(path);
    }
    chmod(path, mode) {
        path = this.absolute(path);
        this.file(path).mode = mode & 0o7777;
        this.tell(path);
    }
    rename(from, to) {
        from = this.absolute(from);
        to = this.absolute(to);
        const file = this.file(from);
        this.files.delete(from);
        this.files.set(to, file);
        this.tell(from);
        this.tell(to);
    }
    unlink(path) {
        path = this.absolute(path);
        this.file(path);
        this.files.delete(path);
        this.tell(path);
    }
    stat(path) {
        path = this.absolute(path);
        if (this.dirs.has(path)) return { size: 0, mode: S_IFDIR | 0o755 };
        const file = this.file(path);
        return { size: file.bytes.length, mode: S_IFREG | file.mode };
    }
    isFile(mode) { return (mode & 0o170000) === S_IFREG; }
    analyzePath(path) {
        path = this.absolute(path);
        return { exists: this.files.has(path) || this.dirs.has(path), path };
    }
    lookupPath(path, { parent = false } = {}) {
        path = this.absolute(path);
        return { path: parent ? this.parentOf(path) : path };
    }
    // The folder copy wraps these; the page itself never writes through them.
    write() { throw new ErrnoError(ENOENT); }
    close() {}

    // Every file under dir, as [path, bytes, mode].
    filesUnder(dir) {
        return [...this.files].filter(([path]) => this.parentOf(path) === dir).map(([path, f]) => [path, f.bytes, f.mode]);
    }
}

// One run of the program in a worker. ui: the page's drawing and status
// calls { paint(pixels, width, height), pointer(visible, x, y), sound(hz, ms),
// notice(text), output(text), ended(status), failed(error) }.
export class WorkerRun {
    constructor(programName, ui) {
        this.programName = programName;
        this.ui = ui;
        this.shared = views(makeShared());
        this.fs = new MirrorFS((name, file) => this.folderChanged(name, file));
        this.linked = false;   // the worker takes the page's changes from now on
        this.backlog = [];     // mail the ring had no room for
        this.panel = null;
        this.pixels = null;
        this.drawing = false;
        this.held = new Set();  // the codes of the keys the page holds down
        this.ticker = 0;
        this.drawnAt = -Infinity;
    }

    // The module in the worker, and what it makes once for the page.
    load() {
        this.worker = new Worker(new URL('./program_worker.js', import.meta.url), { type: 'module' });
        return new Promise((resolve, reject) => {
            this.worker.onerror = e => reject(new Error(e.message || 'the program\'s worker could not start'));
            this.worker.onmessage = ({ data }) => {
                if (data.kind === 'ready') {
                    Object.assign(this, { support: data.support, pointerArgb: data.pointer, card: data.card });
                    this.worker.onmessage = ({ data: message }) => this.heard(message);
                    this.worker.onerror = e => this.ui.failed(new Error(e.message || 'the program\'s worker failed'));
                    resolve(this);
                } else if (data.kind === 'failed') {
                    reject(new Error(data.message));
                } else if (data.kind === 'output') {
                    this.ui.output(data.text);
                }
            };
            this.worker.postMessage({ kind: 'load', program: this.programName });
        });
    }

    // What page.js reads of a module: its file system, the key card and the pointer.
    get module() {
        return { FS: this.fs, helpCard: () => this.card, pointerImage: () => this.pointerArgb };
    }
    supportFiles() { return this.support.map(([name, bytes, mode]) => [name, bytes.slice(), mode]); }

    // The run, on the folder the panel opened in this.fs.
    run(panel, args) {
        this.panel = panel;
        const files = [...this.fs.filesUnder(FOLDER), ...this.fs.filesUnder('/tmp/run')];
        this.linked = true;
        const refreshes = !!(panel.copy.store && panel.copy.store.where === 'disk');
        this.worker.postMessage({ kind: 'run', buffer: this.shared.control.buffer, files, args, pageClock: performance.timeOrigin, refreshes });
    }

    stop() {
        clearInterval(this.ticker);
        this.linked = false;
        this.stopped = true;
        if (this.worker) this.worker.terminate();
    }

    // Input goes into the ring from the start, also while the module loads:
    // the worker reads it at the program's first look (a key typed then
    // was lost). The folder's changes before the run are in the files
    // run() hands over.
    mail(header, payload) {
        if (this.over || (!this.linked && header.kind !== 'event')) return;
        if (this.backlog.length || !sendMail(this.shared, header, payload)) {
            this.backlog.push([header, payload]);
            Atomics.store(this.shared.control, C.backlog, 1);
        }
    }
    flushBacklog() {
        while (this.backlog.length && sendMail(this.shared, ...this.backlog[0])) this.backlog.shift();
        if (this.backlog.length) Atomics.store(this.shared.control, C.backlog, 1);
    }

    // The page's input, as PageHost.push takes it. While a key is held the
    // worker must know how far the page's events go: a release the busy
    // page sends late must come before the key's next repeat.
    push(event) {
        this.mail({ kind: 'event', event });
        if (event.time) this.knownUntil(event.time);
        if (event.kind === EV_KEY_DOWN) this.held.add(event.code);
        else if (event.kind === EV_KEY_UP) this.held.delete(event.code);
        else if (event.kind === EV_FOCUS_LOST) this.held.clear();
        this.watchHeldKeys();
    }
    knownUntil(pageTime) {
        const known = this.shared.knownUntil;
        known[0] = Math.max(known[0], performance.timeOrigin + pageTime);
    }
    // A tick every few ms while a key is held: all events before the last
    // tick have been sent, unless the page was busy since (then the next
    // tick, once the events held up have come, says so).
    watchHeldKeys() {
        const holding = this.held.size > 0;
        Atomics.store(this.shared.control, C.keysHeld, holding ? 1 : 0);
        if (holding && !this.ticker) {
            let last = performance.now();
            this.ticker = setInterval(() => {
                const now = performance.now();
                if (now - last < HELD_TICK_MS * 4) this.knownUntil(last);
                last = now;
            }, HELD_TICK_MS);
        } else if (!holding && this.ticker) {
            clearInterval(this.ticker);
            this.ticker = 0;
        }
    }
    pointer(visible, x, y) { this.ui.pointer(visible, x, y); }
    get keysStored() { return Atomics.load(this.shared.control, C.keysStored); }

    folderChanged(name, file) {
        if (file) this.mail({ kind: 'put', name, mode: file.mode }, file.bytes);
        else this.mail({ kind: 'remove', name });
    }

    heard(message) {
        if (this.stopped) return;
        switch (message.kind) {
            case 'frame': return this.frameCame();
            case 'pointer': return this.ui.pointer(message.visible, message.x, message.y);
            case 'sound': return this.ui.sound(message.hz, message.ms);
            case 'notice': return this.ui.notice(message.text);
            case 'output': return this.ui.output(message.text);
            case 'room': return this.flushBacklog();
            case 'file': return this.programChangedFile(message.change, message.bytes);
            case 'failed': return this.ui.failed(new Error(message.message));
            case 'ended': return this.ended(message);
            default: return undefined;
        }
    }

    // A frame drawn at once shows at the browser's next paint; only frames
    // closer together than that wait for an animation frame.
    frameCame() {
        if (performance.now() - this.drawnAt >= DRAW_AT_ONCE_MS) this.draw();
        else this.askFrame();
    }

    askFrame() {
        if (this.drawing) return;
        this.drawing = true;
        requestAnimationFrame(() => {
            this.drawing = false;
            this.draw();
        });
    }

    // The rows the worker changed since the last draw, copied and painted;
    // again at the next frame when the worker wrote meanwhile. The last
    // frame, when the run has ended (the worker gone), is copied whole.
    draw(final = false) {
        const control = this.shared.control;
        Atomics.store(control, C.frameAsked, 0);
        if (!control[C.frameW] || !control[C.frameH]) return;
        const copied = copyChangedRows(this.shared, this.pixels, final);
        if (!copied) return this.askFrame();
        const { pixels, width, height, top, bottom } = copied;
        this.pixels = pixels;
        if (top > bottom) return;
        this.drawnAt = performance.now();
        this.ui.paint(pixels, width, height, 0, top, width - 1, bottom);
    }

    // A file the program wrote or removed: into the store, then (once kept)
    // the page's copy; the program goes on when the store has answered.
    programChangedFile({ op, name, mode }, bytes) {
        const copy = this.panel.copy, fs = this.fs;
        const answer = kept => {
            Atomics.store(this.shared.control, C.answer, kept ? 1 : 2);
            Atomics.notify(this.shared.control, C.answer);
        };
        // A listing: a real folder's changes into the page's copy, which
        // mails them to the worker ahead of the answer.
        if (op === 'refresh') return copy.refresh().then(() => answer(true));
        this.panel.programChanged(op, name, bytes, mode).then(kept => {
            if (kept) {
                fs.muted(() => (op === 'write' ? copy.putNow(name, bytes, mode) : copy.removeNow(name)));
                copy.changed();
            }
            answer(kept);
        });
    }

    ended({ status, files }) {
        clearInterval(this.ticker);
        this.ticker = 0;
        this.linked = false;
        this.over = true;
        this.draw(true);
        this.fs.muted(() => { for (const [path, bytes] of files) this.fs.writeFile(path, bytes); });
        this.worker.terminate();
        this.ui.ended(status);
    }
}
