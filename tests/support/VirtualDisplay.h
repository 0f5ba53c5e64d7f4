#pragma once
// An Xvfb server of the test's own (it picks a free display) and input sent to it as a person
// would: xdotool through XTEST, never events addressed to a window.
#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class TVirtualDisplay {
 public:
  TVirtualDisplay() = default;
  TVirtualDisplay(const TVirtualDisplay&) = delete;
  TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;
  ~TVirtualDisplay();  // ends the server

  // Starts the server with one screen of the given size (24-bit colour).
  bool Start(int width = 1024, int height = 768);
  const std::string& Name() const { return FName; }  // ":N", empty before Start
  // Runs xdotool on this display; true when it succeeded.
  bool Xdotool(const std::vector<std::string>& arguments) const;
  // The mapped windows titled exactly `title`.
  std::vector<unsigned long> WindowsTitled(const std::string& title) const;
  bool WindowShown(const std::string& title) const;
  // Confirms the message box titled `title`: gives it the keyboard and presses Return. No
  // window manager runs, so the test hands out the focus itself.
  bool ConfirmBox(const std::string& title) const;

 private:
  std::string FName;
  pid_t FServer = -1;
};

// A display number on which no server runs.
std::string UnusedDisplayName();

}  // namespace testsupport
