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
    return refusal ? { refusal } : { name, bytes };
}

// The fragment (#file=...) that carries a file.
export async function makeLink(name, bytes) {
    const packed = await throughStream(bytes, new CompressionStream('deflate-raw'));
    return withHeap([name, bytes, bytes.length, packed, packed.length],
                    (n, b, s, p, ps) => checks._checks_make_link(n, b, s, p, ps));
}
