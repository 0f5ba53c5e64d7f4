#pragma once
#include <string>

namespace platform {

// A plain message box with an OK button (SDL's) when a display exists, else the text on
// stderr. An empty caption gives the default one. Returns when the user has confirmed.
void MessageBoxA(const std::string& text, const std::string& caption = "");

}  // namespace platform
