// What ./run web serves: the page's files only, compressed, with their
// types, a favicon and the headers that isolate the page; the page runs
// from it in Debian's Chromium.
//   node --test tests/web/server_test.mjs   (DREVIN_WEB_DIR: the web build)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { statSync } from 'node:fs';
import path from 'node:path';
import { launch, waitForState } from './browser.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const webDir = process.env.DREVIN_WEB_DIR;

// The project's server on a free port of 127.0.0.1; its first line names it.
async function startServer() {
    const child = spawn('python3', [path.join(root, 'scripts/serve_web.py'), '--port', '0', webDir],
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
