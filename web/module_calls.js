// What the page and the program's worker ask of a program's module, once
// it is loaded (platform/web/web_files.cpp, web_host.cpp): our support
// files, the pointer's arrow and the key card.

export const SUPPORT_FILES = ['DREVIN.FNT', 'DREVIN.PAL', 'pellicor.com'];
export const POINTER_W = 12, POINTER_H = 17;

// A C string on the module's heap for the length of one call. The module's
// exports are called directly: ccall takes a call made while the program
// sleeps for a sleep of its own.
export function withCString(module, text, call) {
    const bytes = new TextEncoder().encode(text + '\0');
    const at = module._malloc(bytes.length);
    try {
        module.HEAPU8.set(bytes, at);
        return call(at);
    } finally {
        module._free(at);
    }
}

// Our support files as `drevin init` writes them, made by the module in a
// new scratch folder in its memory (where its fsync has nothing to wait
// for): [name, bytes, mode] each.
export function makeSupportFiles(module, scratch) {
    const fs = module.FS;
    fs.mkdir(scratch);
    withCString(module, scratch, at => module._web_support_files(at));
    return SUPPORT_FILES.map(name => [name, fs.readFile(scratch + '/' + name), fs.stat(scratch + '/' + name).mode & 0o7777]);
}

// The window's arrow, ARGB, in the module's memory.
export function pointerArgb(module) {
    return new Uint32Array(module.HEAPU8.buffer, module._web_pointer_image(), POINTER_W * POINTER_H);
}

// The key card's width, height and ARGB pixels, in the module's memory.
export function helpCardOf(module) {
    const at = module._web_help_card() >> 2;
    const w = module.HEAP32[at], h = module.HEAP32[at + 1];
    return { w, h, pixels: module.HEAP32.subarray(at + 2, at + 2 + w * h) };
}
