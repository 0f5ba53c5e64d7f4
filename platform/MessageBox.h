#pragma once
#include <string>

namespace platform {

// A plain message box with an OK button (SDL's) when a display exists; the text also goes to
// stderr as "caption: text", so that a terminal or a log keeps it. An empty caption gives the
// default one. Returns when the user has confirmed, or early when the cancel test (below) says
// so. The box lives in a helper process that dies with the caller, and so does the process SDL
// draws it from: no box outlives the program that showed it.
void MessageBoxA(const std::string& text, const std::string& caption = "");

// The test a waiting box asks every few milliseconds: true ends the box at once (the program's
// quit flag, set by SIGTERM, SIGINT or SIGHUP). Without one a box waits for its OK.
void SetMessageBoxCancel(bool (*cancelled)());

}  // namespace platform
