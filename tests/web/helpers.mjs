// What the browser tests share besides the browser: the native program run
// headless for comparison, and the canvas and a dump as pictures.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, writeFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';

const nativeDir = process.env.DREVIN_BUILD_DIR;

// The program run headless in a fresh folder made by `drevin init`, with
// extra files put in first: its status, dump and the files it made.
export function runNative(program, script, extra = {}) {
    const folder = mkdtempSync(path.join(tmpdir(), 'drevin-web-native-'));
    const io = mkdtempSync(path.join(tmpdir(), 'drevin-web-io-'));
    execFileSync(path.join(nativeDir, 'tools/drevin'), ['init', folder]);
    for (const [name, bytes] of Object.entries(extra)) writeFileSync(path.join(folder, name), bytes);
    writeFileSync(path.join(io, 'script.txt'), script);
    let status = 0;
    try {
        execFileSync(path.join(nativeDir, program, program),
                     ['--headless', '--script', path.join(io, 'script.txt'), '--dump', path.join(io, 'final.dmp')],
                     { cwd: folder, stdio: 'ignore' });
    } catch (error) {
        status = error.status;
    }
    const files = {};
    for (const name of readdirSync(folder)) files[name] = readFileSync(path.join(folder, name));
    const dump = readFileSync(path.join(io, 'final.dmp'));
    rmSync(folder, { recursive: true });
    rmSync(io, { recursive: true });
    return { status, dump, files };
}

// The canvas as it shows now, and the picture a dump stands for, both as
// RGB bytes of the 320 x 200 screen.
export const canvasPicture = page => page.evaluate(() => {
    const c = document.getElementById('screen');
    if (c.width !== 320) return null;
    const rgba = c.getContext('2d').getImageData(0, 0, 320, 200).data;
    const rgb = [];
    for (let i = 0; i < rgba.length; i += 4) rgb.push(rgba[i], rgba[i + 1], rgba[i + 2]);
    return rgb;
});
export function dumpPicture(dump) {
    const eight = v => v * 4 + (v >> 4);
    const rgb = [];
    for (let i = 0; i < 64000; ++i) {
        const reg = 64000 + 3 * dump[i];
        rgb.push(eight(dump[reg]), eight(dump[reg + 1]), eight(dump[reg + 2]));
    }
    return rgb;
}
// Pixels that differ, leaving out those ignore(x, y) names (a cursor whose
// colour cycles on the clock).
export function differing(a, b, ignore = () => false) {
    if (!a) return 64000;
    let count = 0;
    for (let i = 0; i < a.length; i += 3) {
        if (a[i] === b[i] && a[i + 1] === b[i + 1] && a[i + 2] === b[i + 2]) continue;
        if (!ignore((i / 3) % 320, Math.floor(i / 3 / 320))) ++count;
    }
    return count;
}
// Waits until the canvas shows that picture; a failure says how far off it was.
export async function waitForPicture(page, expected, what, ignore) {
    const deadline = Date.now() + 15000;
    let off = -1;
    while (Date.now() < deadline) {
        off = differing(await canvasPicture(page), expected, ignore);
        if (off === 0) return;
        await page.waitForTimeout(50);
    }
    assert.fail(`${what}: the canvas differs from the native screen in ${off} pixels`);
}
// A click on screen pixel (x, y) of the canvas, held as long as a person
// holds one, so a program that reads its buttons between pauses sees it.
export async function clickScreen(page, x, y) {
    const box = await page.locator('#screen').boundingBox();
    await page.mouse.move(box.x + (x + 0.5) * box.width / 320, box.y + (y + 0.5) * box.height / 200);
    await page.mouse.down();
    await page.waitForTimeout(150);
    await page.mouse.up();
}

// The fragment (#file=...) of the share link `drevin link` makes of these
// bytes under this name: the command line's links, for the page to open.
export function drevinLink(name, bytes) {
    const io = mkdtempSync(path.join(tmpdir(), 'drevin-web-link-'));
    try {
        writeFileSync(path.join(io, name), bytes);
        const address = execFileSync(path.join(nativeDir, 'tools/drevin'), ['link', path.join(io, name)]).toString().trim();
        return address.slice(address.indexOf('#'));
    } finally {
        rmSync(io, { recursive: true });
    }
}

// The bytes `drevin link open` writes from a link the page made.
export function drevinOpen(link) {
    const io = mkdtempSync(path.join(tmpdir(), 'drevin-web-open-'));
    try {
        execFileSync(path.join(nativeDir, 'tools/drevin'), ['link', 'open', link, '-o', path.join(io, 'out')], { stdio: 'pipe' });
        return readFileSync(path.join(io, 'out'));
    } finally {
        rmSync(io, { recursive: true });
    }
}

// What `drevin sen render` draws of a scenario in a palette, as PNG bytes.
export function drevinRender(scenario, palette) {
    const io = mkdtempSync(path.join(tmpdir(), 'drevin-web-render-'));
    try {
        writeFileSync(path.join(io, 'A.SEN'), scenario);
        writeFileSync(path.join(io, 'DREVIN.PAL'), palette);
        return execFileSync(path.join(nativeDir, 'tools/drevin'),
                            ['sen', 'render', path.join(io, 'A.SEN'), '--palette', path.join(io, 'DREVIN.PAL'), '-o', '-']);
    } finally {
        rmSync(io, { recursive: true });
    }
}

// axe-core's serious and critical violations on the page as it shows now,
// one line each: @axe-core/playwright in Chromium, axe-core's own script
// put into the page in Firefox.
let axeSource = null;
export async function seriousViolations(page) {
    let results;
    if (page.engine === 'firefox') {
        axeSource ??= readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
        await page.evaluate(text => { if (!window.axe) (0, eval)(text); }, axeSource);
        results = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
    } else {
        const { default: AxeBuilder } = await import('@axe-core/playwright');
        results = await new AxeBuilder({ page }).analyze();
    }
    return results.violations.filter(v => v.impact === 'serious' || v.impact === 'critical')
        .map(v => `${v.id} (${v.impact}): ${v.help}: ${v.nodes.map(n => n.target.join(' ')).join(', ')}`);
}
