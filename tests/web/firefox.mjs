// A puppeteer-core page in Firefox with the calls of playwright's page that
// the browser tests make, so one test runs in either engine. Only what the
// tests use is here; selectors are plain CSS (playwright's :text-is() is
// not).

import { writeFile } from 'node:fs/promises';
import path from 'node:path';

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// The page's downloads (a link with a download name, clicked): puppeteer
// has no download event, so every page keeps what its links would have
// downloaded, name and bytes, for waitForEvent('download').
export function keepDownloads() {
    const kept = window.drevinDownloads = [];
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
        if (!this.download) return click.call(this);
        const name = this.download;
        kept.push(fetch(this.href).then(r => r.arrayBuffer()).then(b => ({ name, bytes: Array.from(new Uint8Array(b)) })));
    };
}

// Playwright's "Control+F1" as puppeteer's downs and ups; its "Space" is
// puppeteer's " ".
function keyboard(page) {
    const name = key => key === 'Space' ? ' ' : key;
    return {
        async press(combo) {
            const keys = combo === '+' ? ['+'] : combo.split('+');
            const key = keys.pop();
            for (const modifier of keys) await page.keyboard.down(modifier);
            await page.keyboard.press(name(key));
            for (const modifier of keys.reverse()) await page.keyboard.up(modifier);
        },
        type: text => page.keyboard.type(text),
        down: key => page.keyboard.down(name(key)),
        up: key => page.keyboard.up(name(key)),
    };
}

// `scratch`: a folder that goes with the browser, for the downloads' files.
export function firefoxPage(page, context, scratch) {
    return {
        engine: 'firefox',
        puppeteer: page,
        keyboard: keyboard(page),
        mouse: page.mouse,
        context: () => context,
        goto: url => page.goto(url, { waitUntil: 'load' }),
        reload: () => page.reload({ waitUntil: 'load' }),
        url: () => page.url(),
        close: () => page.close(),
        on(event, handler) { page.on(event, handler); },
        addInitScript: script => page.evaluateOnNewDocument(script),
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        waitForFunction: (fn, arg, { timeout = 30000 } = {}) => page.waitForFunction(fn, { timeout, polling: 50 }, arg),
        waitForTimeout: sleep,
        focus: selector => page.focus(selector),
        click: selector => page.click(selector),
        textContent: selector => page.$eval(selector, e => e.textContent),
        $$eval: (selector, fn) => page.$$eval(selector, fn),
        isVisible: selector => page.$eval(selector, e => e.checkVisibility()).catch(() => false),
        // Playwright waits for a visible element by default, puppeteer for one in the document.
        waitForSelector: (selector, { state = 'visible', timeout = 30000 } = {}) =>
            page.waitForSelector(selector, { timeout, visible: state === 'visible', hidden: state === 'hidden' }),
        locator: selector => ({ boundingBox: async () => (await page.$(selector)).boundingBox() }),
        setViewportSize: size => page.setViewport(size),
        selectOption: (selector, value) => page.select(selector, value),
        check: selector => page.$eval(selector, e => { if (!e.checked) e.click(); }),
        inputValue: selector => page.$eval(selector, e => e.value),
        async waitForEvent(event) {
            if (event !== 'download') throw new Error('no ' + event + ' event in Firefox here');
            await page.waitForFunction(() => window.drevinDownloads.length > 0, { polling: 50 });
            const { name, bytes } = await page.evaluate(() => window.drevinDownloads.shift());
            return {
                suggestedFilename: () => name,
                async path() {
                    const file = path.join(scratch, 'download-' + Date.now() + '-' + name);
                    await writeFile(file, Buffer.from(bytes));
                    return file;
                },
            };
        },
        async waitForURL(pattern, { timeout = 30000 } = {}) {
            const end = Date.now() + timeout;
            while (!pattern.test(page.url())) {
                if (Date.now() > end) throw new Error('timed out waiting for an address like ' + pattern);
                await sleep(20);
            }
        },
        // Files as a person picks them: a change event on the input with
        // those files (puppeteer's upload takes paths).
        async setInputFiles(selector, files) {
            const given = [].concat(files).map(f => ({ name: f.name, type: f.mimeType, bytes: Buffer.from(f.buffer).toString('base64') }));
            await page.$eval(selector, (input, list) => {
                const transfer = new DataTransfer();
                for (const f of list) {
                    const bytes = Uint8Array.from(atob(f.bytes), c => c.charCodeAt(0));
                    transfer.items.add(new File([bytes], f.name, { type: f.type }));
                }
                input.files = transfer.files;
                input.dispatchEvent(new Event('input', { bubbles: true }));
                input.dispatchEvent(new Event('change', { bubbles: true }));
            }, given);
        },
    };
}
