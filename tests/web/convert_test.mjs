// The page's converters in Debian's Chromium: every palette format in and
// out, and a scenario's picture, byte for byte as the command line's
// `drevin pal import`, `drevin pal export` and `drevin sen render` make them.
//   node --test tests/web/convert_test.mjs   (DREVIN_BUILD_DIR, DREVIN_WEB_DIR)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { serve, launch, waitForState } from './browser.mjs';
import { runNative } from './helpers.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const drevinTool = path.join(process.env.DREVIN_BUILD_DIR, 'tools/drevin');
let server, browser, work;
before(async () => {
    server = await serve({ '/': process.env.DREVIN_WEB_DIR });
    browser = await launch();
    work = mkdtempSync(path.join(tmpdir(), 'drevin-web-convert-'));
    execFileSync(drevinTool, ['init', work]);
});
after(async () => {
    await browser?.close();
    server?.close();
    rmSync(work, { recursive: true, force: true });
});

// The command line's output for these words, run in the work folder.
function native(words) {
    execFileSync(drevinTool, [...words, '-o', 'native.out', '--force'], { cwd: work, stdio: 'ignore' });
    return readFileSync(path.join(work, 'native.out'));
}

// The page's output for one choice and one file: the converter the
// "Convert" section runs.
async function converted(page, choice, name, bytes) {
    const made = await page.evaluate(async ([c, n, b]) => {
        const result = await window.drevinConvert.convert(c, n, new Uint8Array(b));
        return { ...result, bytes: result.bytes && Array.from(result.bytes) };
    }, [choice, name, [...bytes]]);
    assert.ok(made.bytes, `${choice} of ${name}: ${made.report}`);
    return { ...made, bytes: Buffer.from(made.bytes) };
}

test('the converters: each palette format out and in, and a scenario\'s picture, as drevin makes them', async () => {
    const page = await browser.context.newPage();
    const errors = [];
    page.on('pageerror', e => errors.push(e.message));
    page.on('dialog', d => d.accept());
    await page.goto(server.url + '?program=kolvane');
    await waitForState(page, 'running');

    const palette = readFileSync(path.join(work, 'DREVIN.PAL'));
    // A paint.net palette of 150 colours (more than the game's 145: the
    // import says so and keeps the first 145).
    const paintNet = ['; paint.net Palette File', '; 150 colours'];
    for (let i = 0; i < 150; ++i) paintNet.push('FF' + [i, 255 - i, (i * 7) & 255].map(v => v.toString(16).padStart(2, '0')).join('').toUpperCase());
    writeFileSync(path.join(work, 'paint.txt'), paintNet.join('\r\n') + '\r\n');
    const scenario = runNative('tavorin', readFileSync(path.join(here, 'tavorin_session.txt'), 'utf8')).files['WEBPIT.sen'];
    writeFileSync(path.join(work, 'WEBPIT.sen'), scenario);

    const exports = { gpl: 'gpl', jasc: 'jasc', act: 'act', hex: 'hex', swatches: 'png' };
    for (const [choice, format] of Object.entries(exports)) {
        const expected = native(['pal', 'export', 'DREVIN.PAL', '--to', format]);
        writeFileSync(path.join(work, 'DREVIN.' + format), expected);
        const made = await converted(page, choice, 'DREVIN.PAL', palette);
        assert.ok(made.bytes.equals(expected), `export to ${format}: ${made.bytes.length} bytes, drevin's ${expected.length}`);
    }
    for (const file of ['DREVIN.gpl', 'DREVIN.jasc', 'DREVIN.act', 'DREVIN.png', 'paint.txt']) {
        const expected = native(['pal', 'import', file]);
        const made = await converted(page, 'pal', file, readFileSync(path.join(work, file)));
        assert.ok(made.bytes.equals(expected), `import of ${file}: ${made.bytes.length} bytes, drevin's ${expected.length}`);
        assert.match(made.name, /^[A-Z0-9_-]{1,8}\.PAL$/);
    }
    const render = await converted(page, 'render', 'WEBPIT.sen', scenario);
    assert.ok(render.bytes.equals(native(['sen', 'render', 'WEBPIT.sen'])), 'the scenario\'s picture');
    assert.equal(render.name, 'WEBPIT.png');

    // Through the section: the made file is downloaded, the import's note
    // shown; a file that is none of the formats is refused with drevin's
    // reason; a made palette goes into the game folder when asked.
    const message = () => page.textContent('#convert-message');
    await page.selectOption('#convert-to', 'pal');
    const download = page.waitForEvent('download');
    await page.setInputFiles('#convert-file', { name: 'paint.txt', mimeType: 'text/plain', buffer: readFileSync(path.join(work, 'paint.txt')) });
    const file = await download;
    assert.equal(file.suggestedFilename(), 'PAINT.PAL');
    assert.ok(readFileSync(await file.path()).equals(native(['pal', 'import', 'paint.txt'])), 'the downloaded palette');
    assert.match(await message(), /150 colours/, 'the import names what it left out');
    await page.setInputFiles('#convert-file', { name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('hello\n') });
    await page.waitForFunction(() => /was not converted: .+/.test(document.getElementById('convert-message').textContent));
    await page.check('#convert-into-folder');
    await page.setInputFiles('#convert-file', { name: 'paint.txt', mimeType: 'text/plain', buffer: readFileSync(path.join(work, 'paint.txt')) });
    await page.waitForFunction(() => window.drevin.folder().some(f => f.name === 'PAINT.PAL'));
    const kept = Buffer.from(await page.evaluate(() => window.drevin.readFolderFile('PAINT.PAL')));
    assert.ok(kept.equals(native(['pal', 'import', 'paint.txt'])), 'the palette put into the folder');
    assert.deepEqual(errors, []);
});
