// What the page and the program's worker share (worker_runner.js on the
// page, program_worker.js in the worker): one SharedArrayBuffer with a
// small control block, the program's last frame and a ring of mail from the
// page (input events with their times, files another tab or the panel
// changed), read by the worker when it next looks for input. The worker
// answers with postMessage, which it can send while the program runs; the
// page never blocks.

// The control block's words (Int32).
export const C = {
    wake: 0,        // counted up by the page on every mail: ends the worker's sleep
    answer: 1,      // the page's answer to a file the program wrote: 0 waiting, 1 kept, 2 refused
    frameSeq: 2,    // odd while the worker writes the frame
    frameW: 3,
    frameH: 4,
    frameAsked: 5,  // 1: the worker asked the page for an animation frame
    ringWrite: 6,   // byte positions in the ring
    ringRead: 7,
    backlog: 8,     // 1: the page holds mail the ring had no room for
    keysStored: 9,  // the keys the BIOS buffer took
    keysHeld: 10,   // 1 while the page holds a key down
    dirtyTop: 11,   // the rows the worker changed that the page has not
    dirtyBottom: 14,  // copied yet (none: top above bottom)
};
// The control block's one double: the time (ms since the epoch) up to which
// the page has sent every key event it had, while it holds a key.
const KNOWN_UNTIL = 6;
const CONTROL_BYTES = 64;
export const FRAME_BYTES = 640 * 400 * 4;  // the largest screen, RGBA
export const RING_BYTES = 8 << 20;         // room for several of the largest files

const NO_TOP = 0x7fffffff, NO_BOTTOM = -1;

export function makeShared() {
    const buffer = new SharedArrayBuffer(CONTROL_BYTES + FRAME_BYTES + RING_BYTES);
    takeChangedRows(views(buffer).control);
    return buffer;
}

export function views(buffer) {
    return {
        control: new Int32Array(buffer, 0, CONTROL_BYTES / 4),
        knownUntil: new Float64Array(buffer, KNOWN_UNTIL * 8, 1),
        frame: new Uint8Array(buffer, CONTROL_BYTES, FRAME_BYTES),
        ring: new Uint8Array(buffer, CONTROL_BYTES + FRAME_BYTES, RING_BYTES),
    };
}

// A mail: 4 bytes of header length, 4 of payload length, the header as
// JSON, the payload's bytes.
const encoder = new TextEncoder(), decoder = new TextDecoder();

function copyIn(ring, at, bytes) {
    const first = Math.min(bytes.length, ring.length - at);
    ring.set(bytes.subarray(0, first), at);
    if (first < bytes.length) ring.set(bytes.subarray(first), 0);
    return (at + bytes.length) % ring.length;
}
function copyOut(ring, at, length) {
    const bytes = new Uint8Array(length);
    const first = Math.min(length, ring.length - at);
    bytes.set(ring.subarray(at, at + first));
    if (first < length) bytes.set(ring.subarray(0, length - first), first);
    return bytes;
}

// The page's side: false when the ring has no room for it now.
export function sendMail(shared, header, payload = new Uint8Array(0)) {
    const { control, ring } = shared;
    const head = encoder.encode(JSON.stringify(header));
    const sizes = new Uint8Array(new Uint32Array([head.length, payload.length]).buffer);
    const length = 8 + head.length + payload.length;
    const write = Atomics.load(control, C.ringWrite), read = Atomics.load(control, C.ringRead);
    const room = (read - write - 1 + ring.length) % ring.length;
    if (length > room) return false;
    let at = copyIn(ring, write, sizes);
    at = copyIn(ring, at, head);
    at = copyIn(ring, at, payload);
    Atomics.store(control, C.ringWrite, at);
    Atomics.add(control, C.wake, 1);
    Atomics.notify(control, C.wake);
    return true;
}

// The worker's side: every mail waiting, in order, as { header, payload }.
export function takeMail(shared) {
    const { control, ring } = shared;
    const write = Atomics.load(control, C.ringWrite);
    let read = Atomics.load(control, C.ringRead);
    const mail = [];
    while (read !== write) {
        const sizes = new Uint32Array(copyOut(ring, read, 8).buffer);
        read = (read + 8) % ring.length;
        const header = JSON.parse(decoder.decode(copyOut(ring, read, sizes[0])));
        read = (read + sizes[0]) % ring.length;
        const payload = copyOut(ring, read, sizes[1]);
        read = (read + sizes[1]) % ring.length;
        mail.push({ header, payload });
    }
    Atomics.store(control, C.ringRead, read);
    return mail;
}

export const mailWaiting = shared =>
    Atomics.load(shared.control, C.ringWrite) !== Atomics.load(shared.control, C.ringRead);

// The worker's side of the frame: its changed rows (all of them when the
// screen's size changed) into the shared frame, with the frame's count odd
// while it writes.
export function writeFrame(shared, heap, at, width, height, y1, y2) {
    const { control, frame } = shared;
    const row = width * 4;
    Atomics.add(control, C.frameSeq, 1);
    const resized = control[C.frameW] !== width || control[C.frameH] !== height;
    const from = resized ? 0 : y1, to = resized ? height - 1 : y2;
    frame.set(heap.subarray(at + from * row, at + (to + 1) * row), from * row);
    control[C.frameW] = width;
    control[C.frameH] = height;
    widenChangedRows(control, from, to);
    Atomics.add(control, C.frameSeq, 1);
}

// The page's side: the rows changed since it last copied, into its own
// pixels (made anew, and filled whole, when the size changed; filled whole
// too when `whole`). Gives { pixels, width, height, top, bottom } for the
// rows to paint (none when top > bottom), or null when the worker wrote
// meanwhile: the rows taken go back into the changed range, to be copied
// again at the next frame.
export function copyChangedRows(shared, pixels, whole = false) {
    const { control, frame } = shared;
    const seq = Atomics.load(control, C.frameSeq);
    const width = control[C.frameW], height = control[C.frameH];
    if (seq % 2) return null;
    const length = width * height * 4, row = width * 4;
    let { top, bottom } = takeChangedRows(control);
    if (!pixels || pixels.length !== length || whole) {
        if (!pixels || pixels.length !== length) pixels = new Uint8ClampedArray(length);
        top = 0;
        bottom = height - 1;
    }
    if (top <= bottom) pixels.set(frame.subarray(top * row, (bottom + 1) * row), top * row);
    if (Atomics.load(control, C.frameSeq) !== seq) {
        widenChangedRows(control, top, bottom);
        return null;
    }
    return { pixels, width, height, top, bottom };
}

// The changed rows, widened by whichever side has rows to add (the worker
// those it wrote, the page those it copied while the worker wrote), and
// taken whole by the page when it copies.
function widenChangedRows(control, top, bottom) {
    for (let was = Atomics.load(control, C.dirtyTop); top < was; was = Atomics.load(control, C.dirtyTop)) {
        if (Atomics.compareExchange(control, C.dirtyTop, was, top) === was) break;
    }
    for (let was = Atomics.load(control, C.dirtyBottom); bottom > was; was = Atomics.load(control, C.dirtyBottom)) {
        if (Atomics.compareExchange(control, C.dirtyBottom, was, bottom) === was) break;
    }
}

function takeChangedRows(control) {
    return { top: Atomics.exchange(control, C.dirtyTop, NO_TOP), bottom: Atomics.exchange(control, C.dirtyBottom, NO_BOTTOM) };
}
