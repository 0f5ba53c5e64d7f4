#pragma once
#include <string>

namespace platform {

// A plain message box with an OK button (SDL's) when a display exists; the text also goes to
// stderr as "caption: text", so that a terminal or a log keeps it. An empty caption gives the
// default one. Returns when the user has confirmed.
void MessageBoxA(const std::string& text, const std::string& caption = "");

}  // namespace platform
