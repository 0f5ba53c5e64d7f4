/*
 * Show stamps a message with the time, and Text derives its age and opacity from that stamp, so no
 * timer has to clear it.
 */
#include "emulator/c64emu/StatusLine.h"

#include <ostream>

namespace c64emu {

void StatusLine::Show(std::string_view text) {
  if (Terminal) *Terminal << "c64emu: " << text << std::endl;
  Message = text;
  ShownAt = Clock::now();
}

void StatusLine::SetLasting(std::string_view text) {
  Lasting = text;
}

std::string StatusLine::Text(Clock::time_point now, double& opacity) const {
  opacity = 0;
  if (Hidden) return {};
  const double age = std::chrono::duration<double>(now - ShownAt).count();
  if (!Message.empty() && age < ShownSeconds + FadeSeconds) {
    opacity = age < ShownSeconds ? 1.0 : 1.0 - (age - ShownSeconds) / FadeSeconds;
    // A lasting state fades in under a message that fades out.
    if (!Lasting.empty() && opacity < 0.5) {
      // At age 3.75 s the message is down to 0.25, so the lasting text is drawn at 0.75.
      opacity = 1.0 - opacity;
      return Lasting;
    }
    return Message;
  }
  if (Lasting.empty()) return {};
  opacity = 1;
  return Lasting;
}

}  // namespace c64emu
