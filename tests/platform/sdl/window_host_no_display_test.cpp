#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/window_host.h"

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

}  // namespace
