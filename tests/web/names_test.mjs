// The one rule for names in the page: the table the native test reads
// (tests/formats/name_rule_cases.txt) gives the same answers in the page's
// checks, its record keys are the PC's DOS keys, and a scenario native
// Save As wrote as CON.sen goes from drevin to the page and back.
//   node --test tests/web/names_test.mjs   (DREVIN_WEB_DIR: the web build)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { serve, launch, waitForState } from './browser.mjs';
import { drevinLink, drevinOpen, runNative } from './helpers.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const table = readFileSync(path.join(here, '../formats/name_rule_cases.txt'), 'utf8').split('\n')
    .filter(line => line && !line.startsWith('#')).map(line => line.split('\t'))
    .map(([verdict, name, key]) => ({ takes: verdict === 'takes', name, key }));

let server, browser;
before(async () => {
    server = await serve({ '/': process.env.DREVIN_WEB_DIR });
    browser = await launch();
});
after(async () => { await browser?.close(); server?.close(); });

test('the page takes the names the table takes, and keys them as the PC compares them', async () => {
    const page = await browser.context.newPage();
    await page.goto(server.url + '?program=tavorin');
    await waitForState(page, 'running', 60000);
    // Each name with the size its kind has, so only the name is judged.
    const size = name => (/\.sen$/i.test(name) ? 1092 : /\.pal$/i.test(name) ? 876 : /\.fnt$/i.test(name) ? 12295
        : /^pellicor\.com$/i.test(name) ? 12312 : /^tolmere\.dat$/i.test(name) ? 84 : 5);
    const answers = await page.evaluate(async rows => {
        const checks = await import('./checks.js'), store = await import('./store.js');
        return rows.map(({ name, size }) => ({
            refusal: checks.uploadRefusal(name, size),
            pc: checks.isDosName(name),
            key: checks.dosKeyOfPC(name),
            twin: store.dosKey(name),
        }));
    }, table.map(row => ({ ...row, size: size(row.name) })));
    table.forEach((row, i) => {
        const answer = answers[i];
        if (row.takes) {
            assert.equal(answer.refusal, null, `${row.name}: ${answer.refusal}`);
            assert.ok(answer.pc, `${row.name}: the PC would not list it`);
            assert.equal(answer.key, row.key, row.name);
        } else {
            assert.match(answer.refusal || '', /is not a DOS file name/, row.name);
        }
        // The store's key is the PC's, whatever the name.
        assert.equal(answer.twin, answer.key, row.name);
    });
    await page.close();
});

test('what native Save As "CON" writes goes from drevin link into the page and back out with drevin link open', async () => {
    const script = 'key a\nkey Space\nkey Esc Down Down Down Enter\nwait 50\ntext CON\nkey Enter\nwait 100\n';
    const native = runNative('tavorin', script);
    const name = Object.keys(native.files).find(n => /^con\.sen$/i.test(n));
    assert.ok(name, `native Save As of CON wrote ${Object.keys(native.files)}`);
    const page = await browser.context.newPage();
    page.on('dialog', d => d.accept());
    await page.goto(server.url + '?program=tavorin' + drevinLink(name, native.files[name]));
    await waitForState(page, 'running', 60000);
    await page.waitForFunction(n => document.getElementById('message').textContent === 'Added ' + n + ' from the link.', name);
    const kept = await page.evaluate(n => window.drevin.readFolderFile(n), name);
    assert.ok(Buffer.from(kept).equals(native.files[name]));
    // The page's own link of it opens natively.
    await page.evaluate(n => document.querySelector(`#files tr[data-name="${n}"] button:nth-child(2)`).click(), name);
    await page.waitForFunction(() => window.drevin.lastLink);
    const link = await page.evaluate(() => window.drevin.lastLink);
    assert.ok(drevinOpen(link).equals(native.files[name]));
    await page.close();
});
