// What the web tests and the benchmark share: a static server for the built
// page on the loopback address, and a browser with a fresh profile (never a
// browser of the libraries' own): Debian's Chromium, headless, driven by
// playwright-core, or Debian's Firefox ESR (DREVIN_BROWSER=firefox), driven
// over WebDriver BiDi by puppeteer-core (playwright-core cannot drive it)
// behind the few calls of playwright's page the tests use.
import { createServer } from 'node:http';
import { readFile, mkdtemp, rm } from 'node:fs/promises';
import { accessSync, constants } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { firefoxPage, keepDownloads } from './firefox.mjs';

// The engine the tests run in: 'chromium' (the default) or 'firefox'. A test
// of what only Chromium has (File System Access, installing, the DevTools
// protocol, touch emulation) passes chromiumOnly(why) as its options.
export const engine = process.env.DREVIN_BROWSER === 'firefox' ? 'firefox' : 'chromium';
export const chromiumOnly = why => ({ skip: engine !== 'chromium' && 'Chromium only: ' + why });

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
// adds context options (a phone's touch screen: hasTouch, isMobile; Chromium
// only). Its `context.newPage()` gives a page with playwright's calls.
export async function launch(extra = {}) {
    if (engine === 'firefox') return launchFirefox(extra);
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

// Debian's Firefox ESR: DREVIN_FIREFOX, else firefox-esr or firefox on PATH.
export function findFirefox() {
    if (process.env.DREVIN_FIREFOX) return process.env.DREVIN_FIREFOX;
    const dirs = (process.env.PATH || '').split(path.delimiter).filter(Boolean);
    for (const name of ['firefox-esr', 'firefox']) {
        for (const dir of dirs) {
            try {
                accessSync(path.join(dir, name), constants.X_OK);
                return path.join(dir, name);
            } catch { /* not here */ }
        }
    }
    return null;
}

async function launchFirefox({ viewport = { width: 1280, height: 800 } } = {}) {
    const executablePath = findFirefox();
    if (!executablePath) throw new Error('no Firefox: set DREVIN_FIREFOX or put firefox-esr on PATH');
    const { default: puppeteer } = await import('puppeteer-core');
    const profile = await mkdtemp(path.join(tmpdir(), 'drevin-firefox-'));
    const browser = await puppeteer.launch({
        browser: 'firefox', protocol: 'webDriverBiDi', executablePath, headless: true, userDataDir: profile,
        defaultViewport: viewport,
        // A tab in the background gets timers once a second and no frames:
        // every page is a window of its own, each in front.
        extraPrefsFirefox: { 'dom.min_background_timeout_value': 4, 'dom.timeout.enable_budget_throttling': false },
    });
    const initScripts = [keepDownloads];
    const context = {
        async newPage() {
            const page = await browser.newPage({ type: 'window' });
            for (const script of initScripts) await page.evaluateOnNewDocument(script);
            return firefoxPage(page, context, profile);
        },
        async addInitScript(script) { initScripts.push(script); },
        close: () => browser.close(),
    };
    return { context, profile, close: async () => { await browser.close(); await rm(profile, { recursive: true, force: true }); } };
}

export const waitForState = (page, state, timeout = 30000) =>
    page.waitForFunction(s => window.drevin && window.drevin.state === s, state, { timeout });

// A key tapped: its press and release sent to the browser together, so the
// browser stamps both at once and the emulated keyboard never sees it held
// (keyboard.press waits for the page between the two: on a busy machine
// that is past the keyboard's repeat delay, and the key repeats).
// Named keys by their DOM name; a letter or digit stands for itself.
const TAPPED = {
    F10: { key: 'F10', code: 'F10', keyCode: 121 },
    Enter: { key: 'Enter', code: 'Enter', keyCode: 13, text: '\r' },
    Escape: { key: 'Escape', code: 'Escape', keyCode: 27 },
    Space: { key: ' ', code: 'Space', keyCode: 32, text: ' ' },
    ArrowDown: { key: 'ArrowDown', code: 'ArrowDown', keyCode: 40 },
    ArrowUp: { key: 'ArrowUp', code: 'ArrowUp', keyCode: 38 },
};
function tapped(name) {
    if (TAPPED[name]) return TAPPED[name];
    if (/^[a-z]$/.test(name)) return { key: name, code: 'Key' + name.toUpperCase(), keyCode: name.toUpperCase().charCodeAt(0), text: name };
    if (/^[0-9]$/.test(name)) return { key: name, code: 'Digit' + name, keyCode: name.charCodeAt(0), text: name };
    throw new Error('no tap for the key ' + name);
}
const sessions = new WeakMap();
export async function tap(page, name) {
    const { key, code, keyCode, text } = tapped(name);
    // Firefox has no DevTools protocol here: its driver's press.
    if (engine !== 'chromium') return page.keyboard.press(name);
    if (!sessions.has(page)) sessions.set(page, page.context().newCDPSession(page));
    const cdp = await sessions.get(page);
    const common = { key, code, windowsVirtualKeyCode: keyCode };
    await Promise.all([
        cdp.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', text, ...common }),
        cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common }),
    ]);
}
// Letters and digits, each tapped.
export async function tapText(page, text) {
    for (const c of text) await tap(page, c);
}
