// The title screen with its sparkling blocks, until a key.
#pragma once

namespace tavorin {

// On a black screen; returns with the screen cleared.
void title_screen();

}  // namespace tavorin
