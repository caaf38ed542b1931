// The INT 33h mouse driver (reset, show/hide counter, position and buttons,
// ranges, sensitivity), what hosts do to it, and the programs' mouse service
// with its shared state.
#include <algorithm>
#include <cmath>

#include "platform/pc/machine_state.h"
#include "platform/pc/rounding.h"

namespace pc {

int16_t mouse_x = 0;
int16_t mouse_y = 0;
int32_t button_state = 0;

namespace machine {

namespace {

// The driver's defaults: 50 is its unit sensitivity, 64 mickeys a second
// its double-speed threshold.
constexpr int kUnitSensitivity = 50;
constexpr int kDefaultDoubleSpeed = 64;

Mouse& mouse() { return state().mouse; }

void clamp_position() {
    Mouse& d = mouse();
    d.x = std::clamp(d.x, d.x_min, d.x_max);
    d.y = std::clamp(d.y, d.y_min, d.y_max);
}

void reset_driver(MouseRegisters& r) {
    Mouse& d = mouse();
    const bool present = d.present;
    d = Mouse{};
    d.present = present;
    d.x = (d.x_min + d.x_max + 1) / 2;
    d.y = (d.y_min + d.y_max + 1) / 2;
    d.h_sensitivity = d.v_sensitivity = kUnitSensitivity;
    d.double_speed = kDefaultDoubleSpeed;
    r.ax = 0xFFFF;
    r.bx = 2;
}

void set_range(int& low, int& high, uint16_t cx, uint16_t dx) {
    int a = static_cast<int16_t>(cx), b = static_cast<int16_t>(dx);
    if (a > b) std::swap(a, b);  // the driver takes the two limits in either order
    low = a;
    high = b;
    clamp_position();
}

// The program has read the mouse or its buttons: the presses it saw are
// read, and a release held back for one of them comes now, before its next
// read.
void buttons_read(bool sees_presses) {
    Mouse& d = mouse();
    const int seen = sees_presses ? d.buttons & d.unread_presses : 0;
    d.unread_presses &= ~seen;
    const int release = d.held_releases & ~d.unread_presses;
    d.held_releases &= ~release;
    d.buttons &= ~release;
}

void button_status(MouseRegisters& r) {
    Mouse& d = mouse();
    const int button = r.bx;
    r.ax = static_cast<uint16_t>(d.buttons);
    if (button < 0 || button > 1) {
        r.bx = 0;
        return;
    }
    r.bx = static_cast<uint16_t>(d.press_count[button]);
    r.cx = static_cast<uint16_t>(d.press_x[button]);
    r.dx = static_cast<uint16_t>(d.press_y[button]);
    d.press_count[button] = 0;
}

// Host motion in mickeys to driver units along one axis: sensitivity 50
// moves one unit a mickey, and motion faster than the double-speed
// threshold (mickeys a second) counts twice. Fractions carry over.
int scaled(int mickeys, int sensitivity, double speed, int threshold, double& carry) {
    double units = mickeys * sensitivity / static_cast<double>(kUnitSensitivity);
    if (threshold > 0 && speed > threshold) units *= 2;
    units += carry;
    const double whole = std::trunc(units);
    carry = units - whole;
    return static_cast<int>(whole);
}

}  // namespace

}  // namespace machine

void int33(MouseRegisters& r) {
    machine::Mouse& d = machine::mouse();
    if (!d.present) {
        // Nobody answers: the registers come back as they went. A read still
        // gives the host its turn, so a loop over it cannot starve the host.
        if (r.ax == 3 || r.ax == 5) machine::look(Look::Mouse);
        return;
    }
    switch (r.ax) {
        case 0x00:
            machine::reset_driver(r);
            machine::touch_display();
            break;
        case 0x01:
            if (d.hide_counter < 0) ++d.hide_counter;
            machine::touch_display();
            break;
        case 0x02:
            --d.hide_counter;
            machine::touch_display();
            break;
        case 0x03:
            machine::look(Look::Mouse);
            r.bx = static_cast<uint16_t>(d.buttons);
            r.cx = static_cast<uint16_t>(d.x);
            r.dx = static_cast<uint16_t>(d.y);
            d.mouse_reads_since_buttons = std::min(d.mouse_reads_since_buttons + 1, machine::kMouseReadsAlone);
            machine::buttons_read(d.mouse_reads_since_buttons == machine::kMouseReadsAlone);
            break;
        case 0x05:
            machine::look(Look::Mouse);
            machine::button_status(r);
            d.mouse_reads_since_buttons = 0;
            machine::buttons_read(true);
            break;
        case 0x07: machine::set_range(d.x_min, d.x_max, r.cx, r.dx); break;
        case 0x08: machine::set_range(d.y_min, d.y_max, r.cx, r.dx); break;
        case 0x1A:
            d.h_sensitivity = r.bx;
            d.v_sensitivity = r.cx;
            d.double_speed = r.dx;
            break;
        default: break;
    }
}

bool mouse_service(int code) {
    MouseRegisters r;
    switch (code) {
        case 1:
            r.ax = 0;
            int33(r);
            if (r.ax != 0xFFFF) return false;
            r = {7, 0, 0, 640};
            int33(r);
            r = {8, 0, 0, 352};
            int33(r);
            r = {0x1A, 37, 37, 100};
            int33(r);
            break;
        case 2:
            r.ax = 3;
            int33(r);
            button_state = r.bx;
            mouse_x = static_cast<int16_t>(round_half_even(r.cx / 2.0));
            mouse_y = static_cast<int16_t>(r.dx);
            break;
        case 3:
            r.ax = 1;
            int33(r);
            break;
        case 4:
            r.ax = 2;
            int33(r);
            break;
        case 6:
            r.ax = 5;
            r.bx = static_cast<uint16_t>(button_state);
            int33(r);
            button_state = r.ax;
            break;
        default: break;
    }
    return true;
}

void wait_for_release() {
    do {
        mouse_service(6);
    } while (button_state != 0);
}

// --------------------------------------------------------------- for hosts ----

void mouse_move_to(int column, int row) {
    machine::Mouse& d = machine::mouse();
    d.x = column;
    d.y = row;
    machine::clamp_position();
    if (mouse_pointer_visible()) machine::touch_display();
}

void mouse_move_by(int dx, int dy) {
    machine::Mouse& d = machine::mouse();
    const double now = machine::state().host ? host().now_ms() : 0;
    const double seconds = d.last_move_ms >= 0 ? (now - d.last_move_ms) / 1000.0 : 0;
    d.last_move_ms = now;
    const double distance = std::hypot(dx, dy);
    const double speed = seconds > 0 ? distance / seconds : 0;
    d.x += machine::scaled(dx, d.h_sensitivity, speed, d.double_speed, d.carry_x);
    d.y += machine::scaled(dy, d.v_sensitivity, speed, d.double_speed, d.carry_y);
    machine::clamp_position();
    if (mouse_pointer_visible()) machine::touch_display();
}

void mouse_set_buttons(int mask) {
    machine::Mouse& d = machine::mouse();
    d.unread_presses &= mask;
    d.held_releases &= mask;
    for (int button = 0; button < 2; ++button) {
        const int bit = 1 << button;
        if ((mask & bit) && !(d.buttons & bit)) {
            ++d.press_count[button];
            d.press_x[button] = d.x;
            d.press_y[button] = d.y;
        }
    }
    d.buttons = mask & 3;
}

void mouse_buttons_from_person(int mask) {
    machine::Mouse& d = machine::mouse();
    mask &= 3;
    const int pressed = mask & ~d.buttons;
    const int released = d.buttons & ~mask & ~d.held_releases;
    d.unread_presses |= pressed;
    d.held_releases &= ~mask;  // down again: nothing to release later
    d.held_releases |= released & d.unread_presses;
    mouse_set_buttons((mask | d.held_releases) & 3);
}

bool mouse_driver_present() { return machine::mouse().present; }
bool mouse_pointer_visible() { return machine::mouse().present && machine::mouse().hide_counter == 0; }
int mouse_column() { return machine::mouse().x; }
int mouse_buttons() { return machine::mouse().buttons; }
int mouse_row() { return machine::mouse().y; }

}  // namespace pc
