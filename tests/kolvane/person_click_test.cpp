// A person's short click in the main loop, wherever between the program's
// looks it comes in: the pass reads the buttons once, then the mouse, then
// pauses, and the click must still pick the colour under the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kolvane/kolvane.h"
#include "platform/pc/host.h"
#include "tests/kolvane/kolvane_run.h"
#include "tests/platform/pc/fake_host.h"

namespace kolvane_test {
namespace {

Palette start_palette() {
    Palette p{};
    for (int n = 1; n < 145; ++n) p[n] = {n % 64, 10, 20};
    return p;
}

struct ClickLook {
    const char* name;
    int look_in_pass;  // after the pause: 0 the look at the keyboard, 1 the read of the buttons
};

void PrintTo(const ClickLook& row, std::ostream* out) { *out << row.name; }

class PersonsClick : public KolvaneRun, public ::testing::WithParamInterface<ClickLook> {};

TEST_P(PersonsClick, PicksTheColourUnderThePointer) {
    write_file("DREVIN.PAL", palette_file_bytes(start_palette()));
    pc::testing::FakeMachine machine;
    machine.host.keys_to_type.push_back({' ', 0x39});  // leaves the title
    // Passes are counted by their 80 ms pauses; the click comes in the third.
    constexpr double kPassPauseAtLeastMs = 50;
    constexpr int kClickPass = 3, kLastPass = 6;
    int passes = 0, looks = 0;
    std::size_t pauses_seen = 0;
    machine.host.on_each_look = [&](pc::Look what) {
        const auto& pauses = machine.host.pauses;
        for (; pauses_seen < pauses.size(); ++pauses_seen) {
            if (pauses[pauses_seen].ms < kPassPauseAtLeastMs) continue;
            ++passes;
            looks = 0;
        }
        if (passes >= kLastPass) throw pc::ProgramEnd{3};
        if (what == pc::Look::Tick || passes < 1) return;
        if (passes == 1) pc::mouse_move_to(2 * 20, 12);  // on the swatch of colour 2
        if (passes == kClickPass && looks == GetParam().look_in_pass) {
            pc::mouse_buttons_from_person(1);
            pc::mouse_buttons_from_person(0);
        }
        ++looks;
    };
    const auto end = pc::testing::run_until_end(kolvane::main_routine);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 3) << "the passes ran to the last";
    const auto log = machine.log_lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "print 1 14 203 \" 2 \" nl"), log.end())
        << "the red read-out shows colour 2's red";
}

INSTANTIATE_TEST_SUITE_P(Kolvane, PersonsClick,
                         ::testing::Values(ClickLook{"AtTheLookAtTheKeyboardAfterThePause", 0},
                                           ClickLook{"AtTheReadOfTheButtons", 1},
                                           ClickLook{"AtTheReadOfTheMouseAfterIt", 2}),
                         [](const ::testing::TestParamInfo<ClickLook>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolvane_test
