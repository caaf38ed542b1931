// Keys typed while the page still loads the program are the program's:
// they reach it at its first look, in order, in both page builds.
//   node --test tests/web/start_keys_test.mjs   (DREVIN_WEB_DIR: the web build)
import { test, before, after, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, waitForState, tap, webBuild, chromiumOnly } from './browser.mjs';

let server, browser;
before(async () => { server = await serve({ '/': process.env.DREVIN_WEB_DIR }); });
beforeEach(async () => { browser = await launch(); });
afterEach(async () => { await browser?.close(); });
after(() => server?.close());

test('tavorin: a key typed while the program loads leaves the title, and F10 after it ends the program',
     chromiumOnly('the module is held back by playwright\'s routing'), async () => {
    // The program's module is held back until the key has been typed.
    const module = webBuild === 'worker' ? '**/tavorin_worker.wasm' : '**/tavorin.wasm';
    let release, asked;
    const requested = new Promise(resolve => { asked = resolve; });
    const held = new Promise(resolve => { release = resolve; });
    await browser.context.route(module, async route => { asked(); await held; await route.continue(); });
    const page = await browser.context.newPage();
    page.on('dialog', d => d.accept());
    await page.goto(server.url + '?program=tavorin');
    await requested;
    assert.equal(await page.evaluate(() => window.drevin.state), 'loading');
    await page.focus('#screen');
    await tap(page, 'a');
    release();
    await waitForState(page, 'running');
    // The title takes the early key; F10 then reaches the pit and ends the run.
    await page.waitForFunction(() => window.drevin.keysStored === 1);
    await tap(page, 'F10');
    await waitForState(page, 'ended');
    assert.equal(await page.evaluate(() => window.drevin.keysStored), 2);
});
