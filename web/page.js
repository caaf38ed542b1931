// The page around the program: it loads the program's module, keeps the game
// folder in the browser (files_panel.js), hands the browser's keys and mouse to the
// program, paints its frames and plays its tones.
import { FilesPanel, FOLDER } from './files_panel.js';
import { scriptAddress, fetchScript, mayChangeStoredFolder } from './script_link.js';
import { installTouch } from './touch.js';
import { installKeypad } from './keypad.js';
import { WorkerRun, workerPossible } from './worker_runner.js';
import { PROGRAMS as PROGRAM_LIST } from './programs.js';
import { makeSupportFiles, pointerArgb, helpCardOf, POINTER_W, POINTER_H } from './module_calls.js';

const SCREEN_W = 320, SCREEN_H = 200;
// Each program's name as the page shows it, by its name in the address.
const PROGRAMS = Object.fromEntries(PROGRAM_LIST.map(p => [p.name, p.title]));

// The event kinds and modifier bits of the host (platform/web/web_host.cpp).
const EV = { keyDown: 1, keyUp: 2, pointerAt: 3, pointerBy: 4, buttons: 5, focusLost: 6 };
const MOD = { shift: 1, ctrl: 2, alt: 4, caps: 8, num: 16, altGraph: 32 };

const params = new URLSearchParams(location.search);
const programName = PROGRAMS[params.get('program')] ? params.get('program') : PROGRAM_LIST[0].name;
const $ = id => document.getElementById(id);
const screenCanvas = $('screen'), pointerCanvas = $('pointer'), stage = $('stage');
const screenContext = screenCanvas.getContext('2d');
const pointerContext = pointerCanvas.getContext('2d');

// What a test or a benchmark reads of the page.
const drevin = window.drevin = { get module() { return module; }, program: programName, state: 'loading', status: null, firstPicture: null,
                                 loadStart: performance.timeOrigin, frames: 0, runMs: null, keysStored: 0,
                                 build: workerPossible() ? 'worker' : 'asyncify' };

let module = null;        // the running program's module
let audio = null;

function say(text) { $('message').textContent = text; }
function setStatus(text) { $('status').textContent = text; }

// ------------------------------------------------------------ the host ----

// The program's side of the page: the calls of web_host.cpp.
class PageHost {
    constructor() {
        this.events = [];
        this.wake = null;
        this.timer = 0;
        this.pending = null;   // the frame waiting for the next animation frame
        this.channel = new MessageChannel();
        this.channel.port1.onmessage = () => this.wakeNow();
    }
    push(event) {
        this.events.push(event);
        if (this.wake && this.timer) this.wakeNow();  // a sleep ends early on input
    }
    takeEvent() { return this.events.shift(); }
    // The run is over: nothing of it may wake or sound again, and its
    // channel goes (an open port with a listener lives as long as the page).
    stop() {
        this.stopped = true;
        clearTimeout(this.timer);
        this.wake = null;
        this.pending = null;
        this.events = [];
        this.channel.port1.onmessage = null;
        this.channel.port1.close();
        this.channel.port2.close();
        if (this.tone) { this.tone.onended = null; this.tone.stop(); this.tone = null; }
    }
    sleep(ms, wake) {
        this.wake = wake;
        if (ms <= 0) {
            this.timer = 0;
            this.channel.port2.postMessage(0);  // a turn for the browser without the timers' 4 ms floor
        } else {
            // Timers count whole milliseconds and would wake a fraction early.
            this.timer = setTimeout(() => this.wakeNow(), Math.ceil(ms));
        }
    }
    wakeNow() {
        const wake = this.wake;
        if (!wake || this.stopped) return;
        clearTimeout(this.timer);
        this.wake = null;
        this.timer = 0;
        wake();
    }
    present(heap, pointer, width, height, x1, y1, x2, y2) {
        const p = this.pending;
        if (p && p.width === width && p.height === height) {
            p.heap = heap;
            p.x1 = Math.min(p.x1, x1); p.y1 = Math.min(p.y1, y1);
            p.x2 = Math.max(p.x2, x2); p.y2 = Math.max(p.y2, y2);
            return;
        }
        this.pending = { heap, pointer, width, height, x1, y1, x2, y2 };
        requestAnimationFrame(() => this.paint());
    }
    paint() {
        const p = this.pending;
        this.pending = null;
        if (!p || this.stopped) return;
        const pixels = new Uint8ClampedArray(p.heap.buffer, p.pointer, p.width * p.height * 4);
        paintPixels(pixels, p.width, p.height, p.x1, p.y1, p.x2, p.y2);
    }
    pointer(visible, x, y) { drawPointer(visible, x, y); }
    sound(hz, ms) { playTone(hz, ms); }
    keyStored() { drevin.keysStored++; }
    notice(text) { setStatus(text); }
    ended(status) { programEnded(status); }
    // The program's game folder (web_folder.cpp): a change ends with the
    // store's answer; a listing first brings in a real folder's changes.
    fileChanged(op, name) {
        return panel.programChanged(op, name).then(kept => { panel.copy.changed(); return kept; });
    }
    refreshFolder() { return panel.copy.refresh(); }
}

// The program's pixels (RGBA) onto the canvas: the changed area, or all of
// it when the screen's size changed.
function paintPixels(pixels, width, height, x1 = 0, y1 = 0, x2 = width - 1, y2 = height - 1) {
    if (screenCanvas.width !== width || screenCanvas.height !== height) {
        screenCanvas.width = width;
        screenCanvas.height = height;
        x1 = 0; y1 = 0; x2 = width - 1; y2 = height - 1;
    }
    screenContext.putImageData(new ImageData(pixels, width, height), 0, 0, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
    drevin.frames++;
    if (drevin.firstPicture === null) drevin.firstPicture = performance.now();
}

function drawPointer(visible, x, y) {
    pointerContext.clearRect(0, 0, SCREEN_W, SCREEN_H);
    stage.classList.toggle('program-pointer', !!visible);
    if (visible && x < SCREEN_W && y < SCREEN_H) pointerContext.drawImage(pointerImage(), x, y);
}

// The audio context runs only while a tone sounds: a running context
// keeps the browser's audio thread busy even in silence.
let tone = null;
function playTone(hz, ms) {
    if (!audio) return;  // no sound before the first gesture
    if (tone) tone.stop();
    if (!(hz > 20 && hz < audio.sampleRate / 2)) return;
    const oscillator = audio.createOscillator(), gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = hz;
    gain.gain.value = 0.08;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.onended = () => {
        if (tone !== oscillator) return;
        tone = null;
        audio.suspend();
    };
    audio.resume();
    oscillator.start();
    oscillator.stop(audio.currentTime + ms / 1000);
    tone = oscillator;
}

let pointerPicture = null;
// The window's arrow, from the module, once.
function pointerImage() {
    if (pointerPicture) return pointerPicture;
    const w = POINTER_W, h = POINTER_H;
    const argb = module.pointerImage ? module.pointerImage() : pointerArgb(module);
    const image = new ImageData(w, h);
    argb.forEach((c, i) => {
        image.data[4 * i] = c >>> 16 & 255; image.data[4 * i + 1] = c >>> 8 & 255;
        image.data[4 * i + 2] = c & 255; image.data[4 * i + 3] = c >>> 24;
    });
    pointerPicture = document.createElement('canvas');
    pointerPicture.width = w; pointerPicture.height = h;
    pointerPicture.getContext('2d').putImageData(image, 0, 0);
    return pointerPicture;
}

let host = new PageHost();

// The key card over the picture, as the window draws it, with the page's
// keys. A click closes it too.
const keyCard = {
    shown: false,
    show() {
        if (!module) return;
        const canvas = $('card'), { w, h, pixels } = helpCard();
        const image = new ImageData(w, h);
        for (let i = 0; i < w * h; ++i) {
            const c = pixels[i];
            image.data.set([c >>> 16 & 255, c >>> 8 & 255, c & 255, c >>> 24 & 255], 4 * i);
        }
        canvas.width = w; canvas.height = h;
        canvas.getContext('2d').putImageData(image, 0, 0);
        canvas.hidden = false;
        this.shown = true;
        layout();
    },
    hide() { $('card').hidden = true; this.shown = false; },
};

// The card's width, height and ARGB pixels, from the module.
function helpCard() {
    return module.helpCard ? module.helpCard() : helpCardOf(module);
}

// -------------------------------------------------------------- input ----

function modifiers(e) {
    return (e.shiftKey ? MOD.shift : 0) | (e.ctrlKey ? MOD.ctrl : 0) | (e.altKey ? MOD.alt : 0) |
           (e.getModifierState('CapsLock') ? MOD.caps : 0) | (e.getModifierState('NumLock') ? MOD.num : 0) |
           (e.getModifierState('AltGraph') ? MOD.altGraph : 0);
}

// Browsers let a page's sound start only after a gesture; the context then
// rests until the program sounds a tone.
function startAudio() {
    if (audio || !window.AudioContext) return;
    audio = new AudioContext();
    audio.suspend();
}

// While the picture has focus every key is the program's: arrows, F1, F5,
// Tab and Backspace do nothing in the browser. The browser's own repeats are
// dropped; the emulated keyboard repeats held keys itself.
// Esc then Tab leaves the picture for the page's buttons (the Esc still goes
// to the program); Ctrl+F1 shows the key card, and any key closes it.
let lastKey = null;
const MODIFIER_KEYS = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock'];
screenCanvas.addEventListener('keydown', e => {
    const previous = lastKey;
    lastKey = e.repeat ? previous : e.code;
    if (e.code === 'Tab' && previous === 'Escape' && !e.ctrlKey && !e.altKey) return;  // the browser moves the focus
    e.preventDefault();
    startAudio();
    if (e.repeat) return;
    if (keyCard.shown) {
        if (!MODIFIER_KEYS.includes(e.key)) keyCard.hide();
        return;
    }
    if (e.code === 'F10' && e.ctrlKey) return toggleCapture();
    if (e.code === 'F1' && e.ctrlKey && !e.altKey) return keyCard.show();
    host.push({ kind: EV.keyDown, code: e.code, key: e.key, a: modifiers(e), time: e.timeStamp });
});
screenCanvas.addEventListener('keyup', e => {
    e.preventDefault();
    host.push({ kind: EV.keyUp, code: e.code, time: e.timeStamp });
});
screenCanvas.addEventListener('blur', () => host.push({ kind: EV.focusLost }));

// A point of the page to the screen pixel under it, held to the edges.
function screenPoint(e) {
    const r = screenCanvas.getBoundingClientRect();
    const x = Math.floor((e.clientX - r.left) * SCREEN_W / r.width);
    const y = Math.floor((e.clientY - r.top) * SCREEN_H / r.height);
    return { a: Math.min(Math.max(x, 0), SCREEN_W - 1), b: Math.min(Math.max(y, 0), SCREEN_H - 1) };
}
const captured = () => document.pointerLockElement === screenCanvas;
function mouseMoved(e) {
    if (captured()) {
        if (e.movementX || e.movementY) host.push({ kind: EV.pointerBy, a: e.movementX, b: e.movementY });
    } else if (e.target === screenCanvas) {
        host.push({ kind: EV.pointerAt, ...screenPoint(e) });
    }
}
document.addEventListener('mousemove', mouseMoved);
function buttons(e) {
    if (!captured() && e.target !== screenCanvas) return;
    if (!captured()) host.push({ kind: EV.pointerAt, ...screenPoint(e) });
    // The DOM's bits: 1 left, 2 right, as the driver's; every press and
    // release goes through with the time it happened.
    host.push({ kind: EV.buttons, a: e.buttons & 3, time: e.timeStamp });
}
document.addEventListener('mousedown', e => {
    startAudio();
    if (keyCard.shown && (e.target === screenCanvas || e.target === $('card'))) {
        e.preventDefault();
        keyCard.hide();
        return;
    }
    if (e.target === screenCanvas) { e.preventDefault(); screenCanvas.focus(); }
    buttons(e);
});
document.addEventListener('mouseup', buttons);
screenCanvas.addEventListener('contextmenu', e => e.preventDefault());

// A refused capture (Firefox refuses one its own question has not allowed)
// is said, both where it rejects the promise and where it fires the event.
function toggleCapture() {
    if (captured()) return document.exitPointerLock();
    try {
        const asked = screenCanvas.requestPointerLock();
        if (asked) asked.catch(captureRefused);
    } catch (error) {
        captureRefused(error);
    }
}
function captureRefused() {
    say('The browser did not let the page capture the mouse; it still works without. Click the picture and try again.');
}
document.addEventListener('pointerlockerror', captureRefused);
document.addEventListener('pointerlockchange', () => {
    stage.classList.toggle('captured', captured());
    $('capture').textContent = captured() ? 'Free the mouse' : 'Capture the mouse';
    if (captured()) screenCanvas.focus();
});
// "Add files" and the like are buttons in the Tab order; each opens its
// hidden file input's chooser.
for (const b of document.querySelectorAll('button[data-picks]')) b.addEventListener('click', () => $(b.dataset.picks).click());
$('capture').addEventListener('click', () => { startAudio(); toggleCapture(); });
$('fullscreen').addEventListener('click', () => {
    startAudio();
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().then(() => screenCanvas.focus(), () => say('This browser refused full screen.'));
});

// The picture 4:3 (a pixel 1.2 times as tall as wide) and as large as the
// stage allows; at a whole number of device pixels a screen pixel wide when
// there is room for at least one.
// A phone's picture fills its stage instead (page.css's --picture-fill).
function layout() {
    const w = stage.clientWidth, h = stage.clientHeight, dpr = window.devicePixelRatio || 1;
    const style = getComputedStyle(stage);
    let width = Math.max(1, Math.floor(Math.min(w, h * 4 / 3)));
    const whole = Math.floor(width * dpr / SCREEN_W);
    if (whole >= 1 && style.getPropertyValue('--picture-fill').trim() !== '1') width = whole * SCREEN_W / dpr;
    const height = width * 3 / 4;
    const x = Number(style.getPropertyValue('--picture-x')) || 0.5;
    for (const c of [screenCanvas, pointerCanvas]) {
        c.style.width = width + 'px';
        c.style.height = height + 'px';
        c.style.left = Math.floor((w - width) * x) + 'px';
        c.style.top = Math.floor((h - height) / 2) + 'px';
    }
    // The card at the picture's scale (its pixels are screen pixels), centred.
    const card = $('card');
    if (!card.hidden) {
        const scale = Math.min(width / SCREEN_W, (w - 8) / card.width, (h - 8) / card.height);
        card.style.width = Math.floor(card.width * scale) + 'px';
        card.style.height = Math.floor(card.height * scale * 1.2) + 'px';
        card.style.left = Math.floor((w - card.width * scale) / 2) + 'px';
        card.style.top = Math.floor((h - card.height * scale * 1.2) / 2) + 'px';
    }
}
new ResizeObserver(layout).observe(stage);

// -------------------------------------------------------------- files ----

// The folder panel, the store and the folder's copy in the module's memory
// are files_panel.js's; the page hands it our support files.
const FS = () => module.FS;
const panel = new FilesPanel({ programName, supportFiles: () => ourSupportFiles() });
// A folder opened (or the browser's again): the program starts again on it.
panel.folderChosen = () => start().catch(failed);
const folderNames = () => panel.names();

// Our support files as `drevin init` writes them, made by the module.
let supportMade = 0;
function ourSupportFiles() {
    if (host instanceof WorkerRun) return host.supportFiles();
    // A fresh folder each time: files made again over removed ones of the
    // same names came out with mode 0600.
    return makeSupportFiles(module, '/tmp/support' + supportMade++);
}

// A second link pasted into the open page is taken as the first was.
async function openLink() {
    const fragment = location.hash;
    if (!fragment) return;
    history.replaceState(null, '', location.pathname + location.search);
    await panel.openLink(fragment);
}
window.addEventListener('hashchange', () => openLink().catch(failed));

// ------------------------------------------------------------ the run ----

function loadScript(src) {
    return new Promise((resolve, reject) => {
        const s = document.createElement('script');
        s.src = src; s.onload = resolve; s.onerror = () => reject(new Error('cannot load ' + src));
        document.head.appendChild(s);
    });
}

// A page with ?script=ADDRESS runs that script headless, as the native
// program does with the same options, and keeps the dump and files. The
// script works on a throwaway copy of the folder unless the person agrees.
async function scriptRun(fs) {
    const { url, refusal } = scriptAddress(params.get('script'), location);
    if (refusal) throw new Error(refusal);
    fs.writeFile('/tmp/run/script.txt', await fetchScript(url));
    return ['--headless', '--script', '/tmp/run/script.txt', '--dump', '/tmp/run/final.dmp'];
}
function scriptOnThrowaway() {
    if (!params.get('script')) return false;
    const { url } = scriptAddress(params.get('script'), location);
    return !url || !mayChangeStoredFolder(url, PROGRAMS[programName]);
}
let throwaway = null;  // asked once a page

// Every run of the tab instantiates one compiled program: a compile per run
// left its code for the browser to collect, and took a fetch and a compile.
let compiledProgram = null;
async function sameProgram() {
    if (!compiledProgram) {
        const url = programName + '.wasm';
        compiledProgram = WebAssembly.compileStreaming(fetch(url))
            .catch(() => fetch(url).then(r => r.arrayBuffer()).then(bytes => WebAssembly.compile(bytes)));
    }
    const compiled = await compiledProgram;
    return {
        instantiateWasm(imports, receive) {
            WebAssembly.instantiate(compiled, imports).then(instance => receive(instance, compiled), failed);
            return {};
        },
    };
}

async function start() {
    host.stop();
    if (drevin.build === 'worker') return startInWorker();
    host = new PageHost();
    $('support').classList.remove('suggested');
    drevin.state = 'loading';
    $('restart').hidden = true;
    setStatus('Loading ' + PROGRAMS[programName] + '…');
    const factory = 'create_' + programName;
    if (!window[factory]) await loadScript(programName + '.js');
    if (!prepared) prepared = panel.prepare();
    await prepared;
    const output = [];
    module = await window[factory]({ drevinPage: host, print: t => output.push(t), printErr: t => output.push(t), ...await sameProgram() });
    drevin.output = output;
    pointerPicture = null;
    const fs = module.FS;
    if (throwaway === null) throwaway = scriptOnThrowaway();
    await panel.openFolder(module, { throwaway });
    await openLink();
    const args = params.get('script') ? await scriptRun(fs) : ['--log', '/tmp/run/run.log'];
    drevin.state = 'running';
    setStatus(PROGRAMS[programName] + ' is running' + panel.folderNote());
    screenCanvas.focus();
    drevin.runStart = performance.now();
    module.callMain(args);
}
let prepared = null;

// The same run with the program in a worker (the page is cross-origin
// isolated): the page's side is worker_runner.js.
async function startInWorker() {
    const output = [];
    host = new WorkerRun(programName, {
        paint: paintPixels, pointer: drawPointer, sound: playTone, notice: setStatus,
        output: text => output.push(text), ended: programEnded, failed,
    });
    $('support').classList.remove('suggested');
    drevin.state = 'loading';
    $('restart').hidden = true;
    setStatus('Loading ' + PROGRAMS[programName] + '…');
    if (!prepared) prepared = panel.prepare();
    await Promise.all([prepared, host.load()]);
    drevin.output = output;
    module = host.module;
    pointerPicture = null;
    const run = host;
    Object.defineProperty(drevin, 'keysStored', { configurable: true, get: () => run.keysStored });
    if (throwaway === null) throwaway = scriptOnThrowaway();
    await panel.openFolder(module, { throwaway });
    await openLink();
    const args = params.get('script') ? await scriptRun(module.FS) : ['--log', '/tmp/run/run.log'];
    drevin.state = 'running';
    setStatus(PROGRAMS[programName] + ' is running' + panel.folderNote());
    screenCanvas.focus();
    drevin.runStart = performance.now();
    host.run(panel, args);
}

function programEnded(status) {
    drevin.runMs = performance.now() - drevin.runStart;
    const fs = FS();
    const log = fs.analyzePath('/tmp/run/run.log').exists ? fs.readFile('/tmp/run/run.log', { encoding: 'utf8' }) : '';
    const ran = /^run /m.test(log);  // handed over to the mode-restoring program, which the PC plays itself
    const error = /^error (.*)$/m.exec(log);
    const title = PROGRAMS[programName];
    drevin.status = status;
    drevin.state = 'ended';
    // A text screen (640 pixels wide) is the program's last word: a missing
    // support file, no mouse. It stays on the picture.
    const onTextScreen = screenCanvas.width !== SCREEN_W;
    keyCard.hide();
    $('support').classList.toggle('suggested', onTextScreen && !ran);
    if (ran) setStatus(title + ' ended on the screen above with status ' + status + ', handing over to the mode-restoring program.');
    else if (onTextScreen) setStatus(title + ' ended on the screen above with status ' + status + (error ? ' (' + error[1] + ')' : '') +
                                     '. If it names a missing or damaged support file, "Restore support files" puts ours back.');
    else setStatus(title + ' ended with status ' + status + (error ? ' (' + error[1] + ')' : '') + '.');
    $('restart').hidden = false;
    $('restart').focus();
    host.pointer(0, 0, 0);
}

$('restart').addEventListener('click', () => start().catch(failed));

// Leaving the page, or switching to the other program, while a program runs
// asks first, as closing the window does.
// So does leaving with files only this browser holds, unless it keeps them
// for good.
window.addEventListener('beforeunload', e => {
    if (params.get('script') || (drevin.state !== 'running' && !panel.leavingLoses())) return;
    e.preventDefault();
    e.returnValue = '';
});
// The programs to choose between, one link each.
for (const { name, title, about } of PROGRAM_LIST) {
    const link = document.createElement('a');
    link.href = '?program=' + name;
    link.id = 'choose-' + name;
    link.textContent = title + ', ' + about;
    if (name === programName) link.classList.add('current');
    $('programs').append(link);
}
document.title = PROGRAMS[programName] + ' - Drevin tools';

function failed(error) {
    drevin.state = 'failed';
    setStatus('The program could not start: ' + (error && error.message || error));
}

// Touch on the picture and the on-screen key pad send what the mouse and the
// keyboard send, to whichever host runs now.
const pageParts = { get host() { return host; }, keyCard, EV, screenPoint, startAudio, programName };
Object.defineProperty(drevin, 'host', { get: () => host });  // the tests watch what reaches it
installTouch(pageParts);
installKeypad(pageParts);

start().catch(failed);

// What the tests read back: the dump and the folder's files.
drevin.readFile = path => Array.from(FS().readFile(path));
drevin.folder = () => folderNames().map(n => ({ name: n, size: FS().stat(FOLDER + '/' + n).size }));
drevin.readFolderFile = n => Array.from(FS().readFile(FOLDER + '/' + n));
drevin.storedFolder = async () => panel.store ? (await panel.store.list()).sort((a, b) => a.name.localeCompare(b.name)) : null;
drevin.storedFile = name => panel.store ? panel.store.read(name) : null;
drevin.storeSettled = () => panel.copy && panel.copy.settled();
// The page's add-a-file path, for the converters' made files.
drevin.addFiles = files => panel.addFiles(files);
// A folder handle standing in for the person's pick (the tests' is of the
// origin's private file system).
drevin.useRealFolder = handle => panel.useRealFolder(handle);
drevin.panel = panel;
