#pragma once
// Whether the show has a display to be seen on.

namespace showmain {

// True when DISPLAY or WAYLAND_DISPLAY names a display that answers. A named display without a
// server counts as none: SDL would otherwise fall back to drawing off screen, where nobody sees
// it. Leaves SDL's video initialised when it answers.
bool DisplayAnswers();

inline constexpr const char* NoDisplayText =
    "c64show needs a display: DISPLAY or WAYLAND_DISPLAY must name one that is running.";

}  // namespace showmain
