// The page's side of its small module (drevin_checks.js, from
// platform/web/file_checks.cpp): what an upload or a share link may put into
// the folder, and the links themselves. Between the module's two looks at a
// link the browser inflates its payload, never beyond the largest file a
// link can carry.
import createChecks from './drevin_checks.js';

let checks = null;
export async function loadChecks() {
    if (!checks) checks = await createChecks();
}

// Calls with text and bytes copied onto the module's heap for the call.
function withHeap(values, call) {
    const pointers = [];
    try {
        const args = values.map(value => {
            if (typeof value === 'number') return value;
            const bytes = typeof value === 'string' ? new TextEncoder().encode(value + '\0') : value;
            const at = checks._malloc(Math.max(bytes.length, 1));
            checks.HEAPU8.set(bytes, at);
            pointers.push(at);
            return at;
        });
        return checks.UTF8ToString(call(...args));
    } finally {
        pointers.forEach(at => checks._free(at));
    }
}

// Why a file of that name and size cannot be added, or null.
export function uploadRefusal(name, size) {
    return withHeap([name, size], (n, s) => checks._checks_upload_refusal(n, s)) || null;
}

async function throughStream(bytes, stream, limit = Infinity) {
    const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
    const chunks = [];
    let total = 0;
    for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        total += value.length;
        if (total > limit) { reader.cancel().catch(() => {}); throw new RangeError('too large'); }
        chunks.push(value);
    }
    const out = new Uint8Array(total);
    let at = 0;
    for (const chunk of chunks) { out.set(chunk, at); at += chunk.length; }
    return out;
}

// A fragment (#file=...) to { name, bytes }, or { refusal } saying why not.
export async function readLink(fragment) {
    const damaged = withHeap([fragment], f => checks._checks_parse_link(f));
    if (damaged) return { refusal: damaged };
    const name = checks.UTF8ToString(checks._checks_link_name());
    const at = checks._checks_link_packed(), packed = checks.HEAPU8.slice(at, at + checks._checks_link_packed_size());
    let bytes = null;
    try {
        bytes = await throughStream(packed, new DecompressionStream('deflate-raw'), checks._checks_largest_shared_file());
    } catch {
        bytes = null;
    }
    const refusal = withHeap([fragment, bytes || new Uint8Array(0), bytes ? bytes.length : -1],
                             (f, b, s) => checks._checks_link_refusal(f, b, s));
    if (refusal) return { refusal };
    const vouches = numberWithHeap([fragment, bytes, bytes.length], (f, b, s) => checks._checks_link_vouches(f, b, s));
    const unchecked = vouches === 1 ? 'with a check of its file but not of its name (an older link)'
                    : vouches === 0 ? 'without a check (an older link)' : null;
    return { name, bytes, unchecked };
}

// The same as withHeap for a call that gives a number.
function numberWithHeap(values, call) {
    let result = 0;
    withHeap(values, (...args) => { result = call(...args); return 0; });
    return result;
}

// True when the PC takes this as a file name.
export function isDosName(name) {
    return numberWithHeap([name], n => checks._checks_is_dos_name(n)) === 1;
}

// The name as the PC compares it (formats::dos_key; store.js's dosKey is
// its twin, held equal by the tests).
export function dosKeyOfPC(name) {
    return withHeap([name], n => checks._checks_dos_key(n));
}

// The CRC-32 of the bytes (zip's, the tree's one).
export function crc32(bytes) {
    return numberWithHeap([bytes, bytes.length], (b, s) => checks._checks_crc32(b, s)) >>> 0;
}

// A .zip's entries as [{ path, bytes, refusal }], each entry's data checked
// against what the central directory says of it: its CRC-32 and its
// length (fflate's unzipSync checks neither). Entries larger than `largest`
// are not inflated: their refusal says so. Throws when the .zip cannot
// be read at all.
export async function unzipChecked(zip, largest) {
    const listed = centralDirectory(zip);
    const { unzipSync } = await import('./fflate.js');
    const wanted = new Set(listed.filter(e => !e.path.endsWith('/') && e.size <= largest).map(e => e.path));
    return listed.map(entry => {
        if (entry.path.endsWith('/')) return { path: entry.path };
        if (!wanted.has(entry.path)) return { path: entry.path, refusal: 'is larger than 1 MiB' };
        // One entry at a time, so a damaged one is refused alone.
        let bytes;
        try {
            bytes = unzipSync(zip, { filter: f => f.name === entry.path })[entry.path];
        } catch (error) {
            return { path: entry.path, refusal: 'is damaged (' + error.message + ')' };
        }
        if (!bytes) return { path: entry.path, refusal: 'cannot be read from the .zip' };
        if (bytes.length !== entry.size) {
            return { path: entry.path, refusal: 'holds ' + bytes.length + ' bytes where the .zip says ' + entry.size };
        }
        if (crc32(bytes) !== entry.crc) return { path: entry.path, refusal: 'is damaged (its CRC-32 does not match)' };
        return { path: entry.path, bytes };
    });
}

// The entries as the .zip's central directory lists them: path, CRC-32,
// uncompressed size.
function centralDirectory(zip) {
    const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
    let end = -1;
    for (let at = zip.length - 22; at >= Math.max(0, zip.length - 22 - 0xffff); --at) {
        if (view.getUint32(at, true) === 0x06054b50) { end = at; break; }
    }
    if (end < 0) throw new Error('no end of its central directory');
    const count = view.getUint16(end + 10, true);
    let at = view.getUint32(end + 16, true);
    const entries = [];
    const decoder = new TextDecoder();
    for (let i = 0; i < count; ++i) {
        if (at + 46 > zip.length || view.getUint32(at, true) !== 0x02014b50) throw new Error('its central directory is damaged');
        const nameLength = view.getUint16(at + 28, true), extra = view.getUint16(at + 30, true), comment = view.getUint16(at + 32, true);
        const utf8 = (view.getUint16(at + 8, true) & 0x800) !== 0;
        const raw = zip.subarray(at + 46, at + 46 + nameLength);
        const path = utf8 ? decoder.decode(raw) : String.fromCharCode(...raw);
        entries.push({ path, crc: view.getUint32(at + 16, true), size: view.getUint32(at + 24, true) });
        at += 46 + nameLength + extra + comment;
    }
    return entries;
}

// The fragment (#file=...) that carries a file.
export async function makeLink(name, bytes) {
    const packed = await throughStream(bytes, new CompressionStream('deflate-raw'));
    return withHeap([name, bytes, bytes.length, packed, packed.length],
                    (n, b, s, p, ps) => checks._checks_make_link(n, b, s, p, ps));
}
