// The program in a Web Worker (the page is cross-origin isolated): its
// module is built without Asyncify and blocks here, in Atomics.wait over
// the page's shared buffer, so nothing it does holds the page up. The page
// sends the folder and the run's files; the program's writes and removals
// in the folder go back to the page, which stores them, and each waits for
// the page's answer, so a refused store ends that save in "Disk full". What another tab or the folder panel changes comes in with
// the input, when the program next looks for it.
import { FolderCopy } from './folder_copy.js';
import { C, views, takeMail, mailWaiting, writeFrame } from './shared_run.js';
import { makeSupportFiles, pointerArgb, helpCardOf } from './module_calls.js';

const FOLDER = '/store/game';

let module = null, shared = null, folder = null, clockOffset = 0, refreshes = false;
const events = [];

function ask(change, bytes) {
    Atomics.store(shared.control, C.answer, 0);
    postMessage({ kind: 'file', change, bytes }, bytes ? [bytes.buffer] : []);
    while (Atomics.load(shared.control, C.answer) === 0) Atomics.wait(shared.control, C.answer, 0, 1000);
    return Atomics.load(shared.control, C.answer) === 1;
}

// The page's mail: files into the folder, input for the program.
function takeInMail() {
    for (const { header, payload } of takeMail(shared)) {
        if (header.kind === 'put') {
            folder.asPage(() => folder.putNow(header.name, payload, header.mode));
        } else if (header.kind === 'remove') {
            folder.removeNow(header.name);
        } else if (header.kind === 'event') {
            const e = header.event;
            if (e.time) e.time += clockOffset;  // the page's clock to the worker's
            events.push(e);
        }
    }
    if (Atomics.load(shared.control, C.backlog)) {
        Atomics.store(shared.control, C.backlog, 0);
        postMessage({ kind: 'room' });
    }
}

// The calls of platform/web/web_host.cpp and web_folder.cpp.
const host = {
    // The program wrote or removed a file of the folder: the page stores
    // it, and the program goes on with the store's answer.
    fileChanged(op, name) {
        const fs = module.FS, path = FOLDER + '/' + name;
        if (op !== 'write') return ask({ op, name });
        return ask({ op, name, mode: fs.stat(path).mode & 0o7777 }, fs.readFile(path));
    },
    // Before a listing of a real folder: the page mails what changed there,
    // then answers; the mail is taken in before the program reads the folder.
    refreshFolder() {
        if (!refreshes) return;
        ask({ op: 'refresh', name: '' });
        takeInMail();
    },
    takeEvent() {
        if (!events.length) takeInMail();
        return events.shift();
    },
    sleep(ms) {
        const seen = Atomics.load(shared.control, C.wake);
        if (events.length || mailWaiting(shared) || !(ms > 0)) return;
        Atomics.wait(shared.control, C.wake, seen, ms);
    },
    // The changed rows into the shared frame, and their range for the page,
    // which copies and draws only those at its next animation frame, asked
    // for once until it has drawn.
    present(heap, at, width, height, x1, y1, x2, y2) {  // eslint-disable-line no-unused-vars
        writeFrame(shared, heap, at, width, height, y1, y2);
        if (Atomics.compareExchange(shared.control, C.frameAsked, 0, 1) === 0) postMessage({ kind: 'frame' });
    },
    // Held keys repeat only up to the time the page has sent all its key
    // events for; with no key held and no mail waiting, up to now.
    keysKnownUntil() {
        if (!Atomics.load(shared.control, C.keysHeld) && !mailWaiting(shared)) return Infinity;
        return shared.knownUntil[0] - performance.timeOrigin;
    },
    paint() {},  // the page draws the last frame when the run ends
    pointer(visible, x, y) { postMessage({ kind: 'pointer', visible, x, y }); },
    sound(hz, ms) { postMessage({ kind: 'sound', hz, ms }); },
    keyStored() { Atomics.add(shared.control, C.keysStored, 1); },
    notice(text) { postMessage({ kind: 'notice', text }); },
    ended(status) {
        const fs = module.FS, files = [];
        for (const name of fs.readdir('/tmp/run')) {
            const path = '/tmp/run/' + name;
            if (name !== '.' && name !== '..' && fs.isFile(fs.stat(path).mode)) files.push([path, fs.readFile(path)]);
        }
        postMessage({ kind: 'ended', status, files });
    },
};

// The module, and what the page asks of it once: our support files, the
// pointer's arrow and the key card.
async function load(program) {
    const { default: create } = await import('./' + program + '_worker.js');
    const output = text => postMessage({ kind: 'output', text });
    module = await create({ drevinPage: host, print: output, printErr: output });
    const support = makeSupportFiles(module, '/tmp/support');
    const pointer = pointerArgb(module).slice();
    const { w, h, pixels } = helpCardOf(module);
    postMessage({ kind: 'ready', support, pointer, card: { w, h, pixels: pixels.slice() } });
}

// The run: the folder and the run's files as the page has them, then the
// program, which returns only when it ends.
function run({ buffer, files, args, pageClock, refreshes: real }) {
    refreshes = !!real;
    shared = views(buffer);
    clockOffset = pageClock - performance.timeOrigin;
    const fs = module.FS;
    fs.mkdir('/store');
    fs.mkdir(FOLDER);
    fs.mkdir('/tmp/run');
    folder = new FolderCopy(fs, FOLDER, null);
    for (const [path, bytes, mode] of files) {
        fs.writeFile(path, bytes);
        fs.chmod(path, mode);
    }
    fs.chdir(FOLDER);
    postMessage({ kind: 'running' });
    module.callMain(args);
}

onmessage = ({ data }) => {
    const step = data.kind === 'load' ? load(data.program) : (async () => run(data))();
    step.catch(error => postMessage({ kind: 'failed', message: String(error && error.message || error) }));
};
