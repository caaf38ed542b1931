// Touch on the picture makes the mouse's button events: a tap is a left
// click, a long press or a two-finger tap a right click, and a finger that
// moves drags with the left button held. Each press and release keeps the
// time it happened, as the mouse's do. `page` is what it needs of page.js:
// the running host (it changes at every start), EV, screenPoint, startAudio
// and the key card.
export function installTouch(page) {
    const { EV, screenPoint, startAudio } = page;
    const LONG_PRESS_MS = 500;
    const SLOP_PX = 10;  // a finger moving less than this is still a tap
    const canvas = document.getElementById('screen');
    const push = event => page.host.push(event);
    const buttons = (a, time) => push({ kind: EV.buttons, a, time });

    // The gesture under way: its fingers, where and when the first went
    // down, and what it has become ('waiting', 'left', 'right', 'two').
    let gesture = null;
    const fingers = new Map();

    function pressLeft(time) {
        gesture.state = 'left';
        clearTimeout(gesture.timer);
        buttons(1, time);
    }

    canvas.addEventListener('pointerdown', e => {
        if (e.pointerType !== 'touch') return;
        e.preventDefault();  // no mouse events made from the touch
        startAudio();
        if (page.keyCard.shown) {  // a touch only closes the key card, as a click does
            page.keyCard.hide();
            return;
        }
        canvas.focus();
        canvas.setPointerCapture(e.pointerId);
        fingers.set(e.pointerId, e);
        if (fingers.size === 1) {
            gesture = { state: 'waiting', x: e.clientX, y: e.clientY, time: e.timeStamp, timer: 0 };
            push({ kind: EV.pointerAt, ...screenPoint(e) });
            gesture.timer = setTimeout(() => {
                if (gesture && gesture.state === 'waiting') {
                    gesture.state = 'right';
                    buttons(2, performance.now());
                }
            }, LONG_PRESS_MS);
        } else if (gesture && gesture.state === 'waiting') {
            gesture.state = 'two';  // a second finger before the first did anything
            clearTimeout(gesture.timer);
        }
    });

    canvas.addEventListener('pointermove', e => {
        if (e.pointerType !== 'touch' || !gesture || fingers.size !== 1 || !fingers.has(e.pointerId)) return;
        e.preventDefault();
        if (gesture.state === 'waiting' && Math.hypot(e.clientX - gesture.x, e.clientY - gesture.y) >= SLOP_PX) {
            pressLeft(gesture.time);
        }
        if (gesture.state !== 'two') push({ kind: EV.pointerAt, ...screenPoint(e) });
    });

    function fingerUp(e) {
        if (e.pointerType !== 'touch' || !fingers.delete(e.pointerId) || !gesture) return;
        e.preventDefault();
        if (fingers.size > 0) return;  // the gesture ends with its last finger
        clearTimeout(gesture.timer);
        const cancelled = e.type === 'pointercancel';
        if (gesture.state === 'waiting' && !cancelled) {
            buttons(1, gesture.time);  // a tap: the press when the finger went down
            buttons(0, e.timeStamp);
        } else if (gesture.state === 'two' && !cancelled) {
            buttons(2, gesture.time);
            buttons(0, e.timeStamp);
        } else if (gesture.state === 'left' || gesture.state === 'right') {
            buttons(0, e.timeStamp);
        }
        gesture = null;
    }
    canvas.addEventListener('pointerup', fingerUp);
    canvas.addEventListener('pointercancel', fingerUp);
}
