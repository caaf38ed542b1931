#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/window_host.h"
#include "shared/delay.h"
#include "tests/common/window_program.h"

namespace {

// Sets or removes environment variables for the life of the object.
class ScopedEnvironment {
public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(SdlHostWithoutDisplay, GivesNothingAndAOneLineReason) {
    ScopedEnvironment environment;
    environment.set("DISPLAY", nullptr);
    environment.set("WAYLAND_DISPLAY", nullptr);
    environment.set("SDL_VIDEODRIVER", nullptr);  // SDL would fall back to a driver that shows nothing
    environment.set("XDG_RUNTIME_DIR", "/nonexistent-drevin-runtime");
    std::string error;
    std::unique_ptr<pc::Host> host = pc::sdl::make_sdl_host(pc::sdl::WindowOptions{}, error);
    EXPECT_EQ(host, nullptr);
    EXPECT_EQ(error.rfind("cannot open a window: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// A display is named, so the programs' window opens while they start: one
// that cannot open ends the run with status 2 and the same one line, at
// the first look that needs the window (here before the first tick is
// timed, so before anything the program does after).
TEST(SdlHostWithoutDisplay, AWindowThatCannotOpenAsTheProgramStartsEndsTheRunWithStatusTwo) {
    ScopedEnvironment environment;
    environment.set("DISPLAY", nullptr);
    environment.set("WAYLAND_DISPLAY", nullptr);
    environment.set("SDL_VIDEODRIVER", "no-such-driver");
    bool timed = false;
    ::testing::internal::CaptureStderr();
    const int status = test_support::run_in_window({}, [&] {
        shared::reset_calibrated_delay();
        shared::calibrated_delay(0);
        timed = true;
    });
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(timed);
    EXPECT_EQ(errors.rfind("window-test: cannot open a window: ", 0), 0u) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
}

}  // namespace
