// An on-screen PC key pad for a device without a keyboard: each key sends
// the keyboard's own press and release (the same code and key the browser
// gives for that key), so the program gets the same BIOS keys; held, it
// repeats as a held key does. Letters come through the device's own
// keyboard, opened by "Letters" on a hidden text field. Shown by itself on
// a touch-only device (no fine pointer), and by its toggle anywhere. A key
// with data-hold-ms (F10, which ends the program unsaved) goes down only
// once held that long, its fill showing the hold; let go before, it sends
// nothing.
// `page` is what it needs of page.js: the running host (it changes at every
// start), EV, programName and startAudio.
export function installKeypad(page) {
    const { EV, programName, startAudio } = page;
    const $ = id => document.getElementById(id);
    const pad = $('keypad'), toggle = $('keypad-toggle'), letters = $('keypad-text');
    if (!pad) return;
    const send = (kind, code, key, time) => page.host.push({ kind, code, key, a: 0, time });
    const touchOnly = matchMedia('(pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches;

    function show(shown) {
        pad.hidden = !shown;
        toggle.setAttribute('aria-pressed', String(shown));
        toggle.textContent = shown ? 'Hide the key pad' : 'Key pad';
    }
    toggle.hidden = false;
    show(touchOnly && programName === 'tavorin');
    toggle.addEventListener('click', () => show(pad.hidden));

    // A key goes down when the finger does and up when it lifts or slides off.
    for (const button of pad.querySelectorAll('button[data-code]')) {
        const { code, key } = button.dataset;
        const hold = Number(button.dataset.holdMs) || 0;
        if (hold) button.style.setProperty('--hold', hold + 'ms');
        let down = false, holding = 0;
        const up = e => {
            clearTimeout(holding);
            holding = 0;
            button.classList.remove('holding');
            if (!down) return;
            down = false;
            send(EV.keyUp, code, key, e.timeStamp);
        };
        button.addEventListener('pointerdown', e => {
            e.preventDefault();  // the picture keeps the focus
            startAudio();
            button.setPointerCapture(e.pointerId);
            if (!hold) {
                down = true;
                send(EV.keyDown, code, key, e.timeStamp);
                return;
            }
            button.classList.add('holding');
            holding = setTimeout(() => {
                holding = 0;
                down = true;
                send(EV.keyDown, code, key, performance.now());
            }, hold);
        });
        button.addEventListener('pointerup', up);
        button.addEventListener('pointercancel', up);
        button.addEventListener('lostpointercapture', up);
        button.addEventListener('contextmenu', e => e.preventDefault());
    }

    // The device's keyboard: each character typed is a key press and release
    // with that character (the program's layout is the device's); Enter and
    // Backspace from it are those keys.
    $('keypad-letters').addEventListener('click', () => { startAudio(); letters.focus(); });
    letters.addEventListener('beforeinput', e => {
        e.preventDefault();
        if (e.inputType === 'insertText' || e.inputType === 'insertCompositionText') {
            for (const character of e.data || '') {
                send(EV.keyDown, '', character, e.timeStamp);
                send(EV.keyUp, '', character, e.timeStamp);
            }
        } else if (e.inputType === 'deleteContentBackward') {
            send(EV.keyDown, 'Backspace', 'Backspace', e.timeStamp);
            send(EV.keyUp, 'Backspace', 'Backspace', e.timeStamp);
        } else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
            send(EV.keyDown, 'Enter', 'Enter', e.timeStamp);
            send(EV.keyUp, 'Enter', 'Enter', e.timeStamp);
        }
    });
    // An Enter from the device's keyboard comes as a key, not as input.
    letters.addEventListener('keydown', e => {
        if (e.key !== 'Enter') return;
        e.preventDefault();
        send(EV.keyDown, 'Enter', 'Enter', e.timeStamp);
        send(EV.keyUp, 'Enter', 'Enter', e.timeStamp);
    });
}
