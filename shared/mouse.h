// The codes of the platform's mouse service (pc::mouse_service) the
// programs use, by name.
#pragma once

namespace shared::mouse {

constexpr int kInitialise = 1;  // false when no driver answers
constexpr int kRead = 2;        // position and buttons into the mouse state
constexpr int kShowPointer = 3;
constexpr int kHidePointer = 4;
constexpr int kReadButtons = 6;  // buttons only

}  // namespace shared::mouse
