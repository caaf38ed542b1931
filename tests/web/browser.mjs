// What the web tests and the benchmark share: a static server for the built
// page on the loopback address, and Debian's Chromium, headless, driven by
// playwright-core with a fresh profile (never a browser of the library's own).
import { createServer } from 'node:http';
import { readFile, mkdtemp, rm } from 'node:fs/promises';
import { accessSync, constants } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

// The Chromium to drive: DREVIN_CHROMIUM, else chromium or chromium-browser
// on PATH (Debian's package puts chromium in /usr/bin).
export function findChromium() {
    const runnable = file => { try { accessSync(file, constants.X_OK); return true; } catch { return false; } };
    if (process.env.DREVIN_CHROMIUM) return process.env.DREVIN_CHROMIUM;
    const dirs = (process.env.PATH || '').split(path.delimiter).filter(Boolean);
    for (const name of ['chromium', 'chromium-browser']) {
        for (const dir of dirs) if (runnable(path.join(dir, name))) return path.join(dir, name);
    }
    return null;
}
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

// Which build of the program the page runs: 'worker' serves the page
// cross-origin isolated (COOP/COEP, as scripts/serve_web.py does), so it
// runs the program in a Web Worker; 'asyncify' serves it without, so it
// falls back to the Asyncify build. DREVIN_WEB_BUILD chooses; the worker
// build by default.
export const webBuild = process.env.DREVIN_WEB_BUILD === 'asyncify' ? 'asyncify' : 'worker';
const ISOLATION = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' };

// Serves the files of each root at its prefix ('/': the page, '/scripts/': ...).
export async function serve(roots, { isolated = webBuild === 'worker' } = {}) {
    const server = createServer(async (request, response) => {
        const url = new URL(request.url, 'http://127.0.0.1');
        const prefix = Object.keys(roots).filter(p => url.pathname.startsWith(p)).sort((a, b) => b.length - a.length)[0];
        const relative = decodeURIComponent(url.pathname.slice(prefix.length)) || 'index.html';
        const file = path.join(roots[prefix], path.normalize('/' + relative));
        try {
            const body = await readFile(file);
            response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                                      'Cache-Control': 'no-store', ...(isolated ? ISOLATION : {}) });
            response.end(body);
        } catch {
            response.writeHead(404);
            response.end();
        }
    });
    await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
    return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// A browser with a profile of its own, so IndexedDB starts empty; `extra`
// adds context options (a phone's touch screen: hasTouch, isMobile).
export async function launch(extra = {}) {
    const executablePath = findChromium();
    if (!executablePath) throw new Error('no Chromium: set DREVIN_CHROMIUM or put chromium on PATH');
    const profile = await mkdtemp(path.join(tmpdir(), 'drevin-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath,
        headless: true,
        // The sandbox cannot run as root; playwright then passes --no-sandbox.
        chromiumSandbox: process.getuid?.() !== 0,
        viewport: { width: 1280, height: 800 },
        args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync'],
        ...extra,
    });
    return { context, profile, close: async () => { await context.close(); await rm(profile, { recursive: true, force: true }); } };
}

export const waitForState = (page, state, timeout = 30000) =>
    page.waitForFunction(s => window.drevin && window.drevin.state === s, state, { timeout });
