#pragma once
// The short line of text the window shows at its foot: what just happened (a disk put in, a
// file that could not be used, a screenshot saved, the sound muted) for a few seconds, then
// fading, and what holds for now (paused, warp) for as long as it holds. Each message also goes
// to the terminal. Hidden (--no-status), it is only printed.
#include <chrono>
#include <iosfwd>
#include <string>
#include <string_view>

namespace c64emu {

class StatusLine {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr double ShownSeconds = 3.0, FadeSeconds = 1.0;

  explicit StatusLine(std::ostream* terminal = nullptr) : Terminal(terminal) {}
  void SetTerminal(std::ostream* terminal) { Terminal = terminal; }
  void SetHidden(bool hidden) { Hidden = hidden; }

  // Shows a message for a while (and prints it, "c64emu: " before it).
  void Show(std::string_view text);
  // What holds until it is set again (empty: nothing); shown while no message is.
  void SetLasting(std::string_view text);

  // The text to draw now and its opacity (0 to 1); empty when nothing is shown.
  std::string Text(Clock::time_point now, double& opacity) const;

 private:
  std::ostream* Terminal;
  bool Hidden = false;
  std::string Message, Lasting;
  Clock::time_point ShownAt{};
};

}  // namespace c64emu
