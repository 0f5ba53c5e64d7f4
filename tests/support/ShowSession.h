#pragma once
// The real show on a virtual display of its own: an Xvfb server, a private temporary,
// runtime and data directory, c64show started as a process, pictures taken from the X server
// and clicks sent from outside with xdotool. Sessions never collide: each has its own display
// (Xvfb picks a free one), its own directories and its own shared-block prefix.
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/VirtualDisplay.h"

namespace e2e {

void Sleep(double seconds);
// Polls `done` every 50 ms until it holds (true) or `seconds` have passed (false).
bool WaitFor(double seconds, const std::function<bool()>& done);
// The items one a line, for failure messages.
std::string Joined(const std::vector<std::string>& items);

struct TPicture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;  // Width * Height * 3
  // Mean brightness 0..255 of a rectangle.
  double MeanBrightness(int x0, int y0, int x1, int y1) const;
  // Share of pixels (0..1) in the rectangle whose colour channels are all below 16.
  double DarkShare(int x0, int y0, int x1, int y1) const;
  // Mean absolute difference per channel to another picture of the same size.
  double DifferenceTo(const TPicture& other) const;
  // Mean red, green and blue of a rectangle.
  std::array<double, 3> MeanColour(int x0, int y0, int x1, int y1) const;
  // Lines of text on the C64 screen shown on the monitor (0 when no screen is in sight).
  int TextLinesOnScreen() const;
  bool SavePng(const std::string& path) const;
};

class TShowSession {
 public:
  TShowSession();
  ~TShowSession();  // stops whatever still runs and removes the directories

  bool StartDisplay();
  // The show is told to use this display instead (one with no server, say).
  void UseDisplay(const std::string& name) { FDisplay = name; }
  const testsupport::TVirtualDisplay& Screen() const { return FScreen; }
  // Starts the show (another build of it when `program` is given), with `extra` in its
  // environment.
  bool StartShow(const std::vector<std::string>& arguments = {}, const std::string& program = "",
                 const std::vector<std::pair<std::string, std::string>>& extra = {});
  // Starts another program in the show's environment (plus `extra`); ended with the session.
  pid_t StartHelper(const std::string& path, const std::vector<std::pair<std::string, std::string>>& extra);
  pid_t ShowPid() const { return FShowPid; }
  // Children of the show (the emulator) as they are now.
  std::vector<pid_t> ShowChildren() const;
  // Waits up to `seconds` for the show to end; its exit status, or -1 when it still runs.
  int WaitForExit(double seconds);
  // The whole screen, or the rectangle given.
  TPicture Screenshot(int x = 0, int y = 0, int width = 0, int height = 0) const;
  bool Click(int x, int y);
  // Runs xdotool on the session's display; true when it succeeded.
  bool Xdotool(const std::vector<std::string>& arguments) const;
  void SendSignal(int number) const;
  // What the show left behind: files in the temporary and runtime directories, shared-memory
  // objects with this session's prefix and living processes among those given.
  std::vector<std::string> Leftovers(const std::vector<pid_t>& processes) const;
  std::string Output() const;  // what the show printed
  const std::string& Root() const { return FRoot; }

 private:
  std::vector<std::pair<std::string, std::string>> Settings() const;

  std::string FRoot, FDisplay;
  std::string Prefix;
  testsupport::TVirtualDisplay FScreen;
  pid_t FShowPid = -1;
  std::vector<pid_t> Helpers;
  int ShowStatus = -1;
};

}  // namespace e2e
