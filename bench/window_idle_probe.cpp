// A program that draws one picture and then only waits for input, the way
// the editors do, for measuring what the window host costs while idle.
//
// DREVIN_PROBE_LOOP=keys (default): reads keys until Esc, like Tavorin's pit
// editor. DREVIN_PROBE_LOOP=mouse: reads the buttons and the mouse, pauses
// 80 ms and empties the keyboard buffer, like Kolvane's main loop.
// DREVIN_PROBE_LOOP=pulse: reads keys and steps a pulsing colour at every
// read, like the name-entry dialog.
// It prints "first-frame-ns N" (the realtime clock) once the window has shown
// its first frame. Before it draws, it times one BIOS tick as the editors'
// calibrated delay does at their start, so the first frame comes when
// theirs does.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc/pc.h"
#include "platform/runner/host_main.h"
#include "platform/sdl/sdl_window_info.h"
#include "platform/sdl/window_host.h"

namespace {

void report_first_frame() {
    static bool reported = false;
    if (reported) return;
    const auto info = pc::sdl::window_info(pc::host());
    if (!info || info->frames_presented == 0) return;
    reported = true;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "first-frame-ns %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
}

// Wait for a fresh tick, then count the polls through one whole tick.
void calibrate_as_the_programs_do() {
    const uint8_t start = pc::tick_byte();
    uint8_t last = start;
    while (last == start) last = pc::tick_byte();
    while (pc::tick_byte() == last) {
    }
}

void draw_picture() {
    pc::set_graphics_mode();
    for (int i = 0; i < 16; ++i) pc::fill_box(i * 20, 0, i * 20 + 19, 199, i + 1);
    pc::draw_box(0, 0, 319, 199, 15);
}

void keys_loop() {
    for (;;) {
        const std::string key = pc::read_key();
        report_first_frame();
        if (key == "\x1b") pc::end_program(0);
    }
}

void pulse_loop() {
    pc::fill_box(150, 90, 170, 110, 255);
    int counter = 0;
    for (;;) {
        const std::string key = pc::read_key();
        report_first_frame();
        if (key == "\x1b") pc::end_program(0);
        counter = counter >= 63 ? 10 : counter + 1;
        pc::set_palette_register(255, counter, 0, 0);
    }
}

void mouse_loop() {
    pc::mouse_service(1);
    pc::mouse_service(3);
    for (;;) {
        pc::mouse_service(6);
        pc::mouse_service(2);
        report_first_frame();
        if (pc::button_state == 3) pc::end_program(0);
        pc::pause_ms(80);
        pc::discard_pending_keys();
    }
}

void probe_main() {
    calibrate_as_the_programs_do();
    draw_picture();
    const char* loop = std::getenv("DREVIN_PROBE_LOOP");
    if (loop && std::strcmp(loop, "mouse") == 0) mouse_loop();
    if (loop && std::strcmp(loop, "pulse") == 0) pulse_loop();
    keys_loop();
}

}  // namespace

int main(int argc, char** argv) {
    const pc::runner::Program program{"window_idle_probe", "Drevin idle probe", &probe_main};
    return pc::runner::host_main(argc, argv, program, &pc::sdl::make_window_host);
}
