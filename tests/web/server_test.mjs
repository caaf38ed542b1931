// What ./run web serves: the page's files only, compressed, with their
// types, a favicon and the headers that isolate the page, and the person's
// own scripts from the folder meant for them; the page runs from it.
//   node --test tests/web/server_test.mjs   (DREVIN_WEB_DIR: the web build)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launch, waitForState } from './browser.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const webDir = process.env.DREVIN_WEB_DIR;

// The project's server on a free port of 127.0.0.1; its first line names it.
async function startServer(options = []) {
    const child = spawn('python3', [path.join(root, 'scripts/serve_web.py'), '--port', '0', ...options, webDir],
                        { stdio: ['ignore', 'pipe', 'inherit'] });
    const url = await new Promise((resolve, reject) => {
        child.stdout.on('data', chunk => {
            const match = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(chunk));
            if (match) resolve(match[0]);
        });
        child.on('exit', status => reject(new Error(`the server ended with ${status}`)));
    });
    return { url, stop: () => child.kill() };
}

test('the server sends the page compressed and isolated, and nothing of the build', async () => {
    const server = await startServer();
    try {
        for (const name of ['CMakeCache.txt', 'compile_commands.json', 'Makefile', 'CMakeFiles/', '..%2fREADME.md', '.hidden.js']) {
            const response = await fetch(server.url + name);
            assert.equal(response.status, 404, name);
        }
        const wanted = { 'index.html': 'text/html', 'tavorin.wasm': 'application/wasm', 'kolvane.js': 'text/javascript',
                         'page.js': 'text/javascript', 'page.css': 'text/css', 'favicon.svg': 'image/svg+xml' };
        for (const [name, type] of Object.entries(wanted)) {
            // fetch unpacks what came gzipped: the file's own bytes come out.
            const response = await fetch(server.url + name, { headers: { 'Accept-Encoding': 'gzip' } });
            assert.equal(response.status, 200, name);
            assert.ok(response.headers.get('content-type').startsWith(type), `${name}: ${response.headers.get('content-type')}`);
            assert.equal(response.headers.get('cross-origin-opener-policy'), 'same-origin');
            assert.equal(response.headers.get('cross-origin-embedder-policy'), 'require-corp');
            if (/\.(wasm|js)$/.test(name)) {
                assert.equal(response.headers.get('content-encoding'), 'gzip', name);
                assert.equal((await response.arrayBuffer()).byteLength, statSync(path.join(webDir, name)).size, name);
            }
        }
        const browser = await launch();
        const page = await browser.context.newPage();
        await page.goto(server.url + '?program=kolvane');
        await waitForState(page, 'running');
        assert.equal(await page.evaluate(() => window.crossOriginIsolated), true);
        await browser.close();
    } finally {
        server.stop();
    }
});

test('the server serves the .txt scripts at the top of its scripts folder and nothing else, and the page runs one', async () => {
    const work = mkdtempSync(path.join(tmpdir(), 'drevin-serve-scripts-'));
    const folder = path.join(work, 'web-scripts');
    const session = readFileSync(path.join(root, 'tests/web/tavorin_session.txt'));
    mkdirSync(path.join(folder, 'inner'), { recursive: true });
    writeFileSync(path.join(folder, 'session.txt'), session);
    writeFileSync(path.join(folder, 'my run.txt'), 'key a\n');
    writeFileSync(path.join(folder, '.hidden.txt'), 'key a\n');
    writeFileSync(path.join(folder, 'notes.md'), 'not a script\n');
    writeFileSync(path.join(folder, 'inner', 'deeper.txt'), 'key a\n');
    writeFileSync(path.join(work, 'outside.txt'), 'not for the page\n');
    symlinkSync(path.join(work, 'outside.txt'), path.join(folder, 'out.txt'));
    symlinkSync(path.join(folder, 'session.txt'), path.join(folder, 'same.txt'));
    symlinkSync(path.join(folder, '.hidden.txt'), path.join(folder, 'shown.txt'));
    const server = await startServer(['--scripts', folder]);
    const plain = await startServer();
    try {
        const served = { 'scripts/session.txt': session, 'scripts/my%20run.txt': Buffer.from('key a\n'), 'scripts/same.txt': session };
        for (const [name, bytes] of Object.entries(served)) {
            const response = await fetch(server.url + name);
            assert.equal(response.status, 200, name);
            assert.ok(response.headers.get('content-type').startsWith('text/plain'), name);
            assert.equal(response.headers.get('cross-origin-embedder-policy'), 'require-corp', name);
            assert.ok(Buffer.from(await response.arrayBuffer()).equals(bytes), name);
        }
        const refused = ['scripts/.hidden.txt', 'scripts/notes.md', 'scripts/inner/deeper.txt', 'scripts/inner%2fdeeper.txt',
                         'scripts/..%2foutside.txt', 'scripts/%2e%2e%2foutside.txt', 'scripts/out.txt', 'scripts/shown.txt',
                         'scripts/missing.txt', 'scripts/', 'scripts/inner', 'outside.txt', 'scripts/session.txt%00.txt'];
        for (const name of refused) assert.equal((await fetch(server.url + name)).status, 404, name);
        // Without a scripts folder, no script is served.
        assert.equal((await fetch(plain.url + 'scripts/session.txt')).status, 404);

        const browser = await launch();
        const page = await browser.context.newPage();
        page.on('dialog', d => d.dismiss());  // on a throwaway copy
        await page.goto(server.url + '?program=tavorin&script=/scripts/session.txt');
        await waitForState(page, 'ended', 60000);
        assert.ok((await page.evaluate(() => window.drevin.folder().map(f => f.name))).includes('WEBPIT.sen'));
        await browser.close();
    } finally {
        server.stop();
        plain.stop();
        rmSync(work, { recursive: true, force: true });
    }
});
