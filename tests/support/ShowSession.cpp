/*
 * Runs a program on a virtual display with throwaway directories and measures what it shows. A
 * session makes its directories on construction; StartDisplay or UseDisplay must then name a
 * display before StartShow or StartHelper, because Settings hands that name to the child's
 * environment. Screenshot reads the X server's pixels into a TPicture, whose methods reduce them
 * to numbers a test can compare. WaitForExit collects the show's exit status, and the destructor
 * relies on it to tell whether there is still something to kill.
 */
#include "tests/support/ShowSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "tests/support/Spawn.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace e2e {

void Sleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// `done` is tried before the clock is looked at, so it runs at least once even when `seconds` is
// 0.
bool WaitFor(double seconds, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(0.05);
  }
  return true;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string all;
  for (const auto& item : items) all += item + "\n";
  return all;
}

// The rectangle is half open, x0 and y0 inside, x1 and y1 outside, and must lie within the picture
// since nothing clips it. A pixel of 30, 60, 90 counts as 60; an empty rectangle gives 0.
double TPicture::MeanBrightness(int x0, int y0, int x1, int y1) const {
  double sum = 0;
  long count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &Rgb[(static_cast<size_t>(y) * Width + x) * 3];
      sum += (p[0] + p[1] + p[2]) / 3.0;
      ++count;
    }
  return count ? sum / count : 0;
}

double TPicture::DarkShare(int x0, int y0, int x1, int y1) const {
  long dark = 0, count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &Rgb[(static_cast<size_t>(y) * Width + x) * 3];
      dark += p[0] < 16 && p[1] < 16 && p[2] < 16;
      ++count;
    }
  return count ? static_cast<double>(dark) / count : 0;
}

double TPicture::DifferenceTo(const TPicture& other) const {
  // Pictures that cannot be compared count as wholly different: 255 is the largest difference a
  // channel can have.
  if (other.Rgb.size() != Rgb.size() || Rgb.empty()) return 255;
  double sum = 0;
  for (size_t i = 0; i < Rgb.size(); ++i) sum += std::abs(int(Rgb[i]) - int(other.Rgb[i]));
  return sum / static_cast<double>(Rgb.size());
}

std::array<double, 3> TPicture::MeanColour(int x0, int y0, int x1, int y1) const {
  std::array<double, 3> sum{};
  long count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &Rgb[(static_cast<size_t>(y) * Width + x) * 3];
      for (int c = 0; c < 3; ++c) sum[static_cast<size_t>(c)] += p[c];
      ++count;
    }
  for (double& channel : sum) channel = count ? channel / count : 0;
  return sum;
}

// Goes down the picture row by row and counts runs of rows that hold text, so the pixel rows of
// one line count once and a row without text ends it.
int TPicture::TextLinesOnScreen() const {
  // The screen's background is a deep blue, its text (and the frame around it) light blue;
  // whatever light falls on the monitor, blue stays far ahead of red and green there.
  auto background = [](const uint8_t* p) {
    // For example 20, 30, 110 passes, as 110 exceeds 2 * 30 + 40 = 100, while a light blue 100,
    // 100, 200 fails against 240.
    return p[2] > 90 && p[2] > 2 * p[0] + 40 && p[2] > 2 * p[1] + 40;
  };
  auto text = [](const uint8_t* p) { return p[2] > 170 && p[0] > 70 && p[1] > 70; };
  int lines = 0;
  bool inLine = false;
  for (int y = 0; y < Height; ++y) {
    auto at = [&](int x) { return &Rgb[(static_cast<size_t>(y) * Width + x) * 3]; };
    int count = 0, first = -1, last = -1;
    for (int x = 0; x < Width; ++x)
      if (background(at(x))) {
        ++count;
        if (first < 0) first = x;
        last = x;
      }
    bool textRow = false;
    if (count >= Width / 20) {  // a row of the screen has plenty of background
      // Text has the background close on both sides; the light blue frame around the screen
      // is too wide for that, and so is whatever bluish surface the scene puts beside it.
      auto backgroundNear = [&](int from, int to) {
        for (int x = std::max(from, 0); x <= std::min(to, Width - 1); ++x)
          if (background(at(x))) return true;
        return false;
      };
      int hits = 0;
      for (int x = first; x <= last && hits < 3; ++x)
        hits += text(at(x)) && backgroundNear(x - 6, x - 1) && backgroundNear(x + 1, x + 6);
      textRow = hits >= 3;
    }
    if (textRow && !inLine) ++lines;
    inLine = textRow;
  }
  return lines;
}

bool TPicture::SavePng(const std::string& path) const {
  return !Rgb.empty() && stbi_write_png(path.c_str(), Width, Height, 3, Rgb.data(), Width * 3) != 0;
}

TShowSession::TShowSession() {
  char pattern[] = "/tmp/c64show-e2e-XXXXXX";
  if (mkdtemp(pattern) != nullptr) FRoot = pattern;
  // mkdtemp has replaced the six X's, and the pid plus that suffix keep the prefix apart from
  // other sessions': pid 4711 and suffix AbC123 give c64show-e2e-4711-AbC123.
  Prefix = "c64show-e2e-" + std::to_string(getpid()) + "-" + FRoot.substr(FRoot.size() - 6);
  for (const char* sub : {"/tmp", "/run", "/data", "/home"}) mkdir((FRoot + sub).c_str(), 0700);
}

// The show and the helpers are killed and reaped before the directories they write to are removed.
// FScreen is destroyed after this body, so the X server outlasts them.
TShowSession::~TShowSession() {
  // The pid stays set after the show has ended, hence the question to WaitForExit: a reaped pid
  // may already belong to another process and must not be killed.
  if (FShowPid > 0 && WaitForExit(0) < 0) {
    kill(FShowPid, SIGKILL);
    waitpid(FShowPid, nullptr, 0);
  }
  for (pid_t helper : Helpers) {
    kill(helper, SIGKILL);
    waitpid(helper, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(FRoot, ignored);
}

bool TShowSession::StartDisplay() {
  if (!FScreen.Start()) return false;
  FDisplay = FScreen.Name();
  return true;
}

std::vector<std::pair<std::string, std::string>> TShowSession::Settings() const {
  return {{"DISPLAY", FDisplay},
          {"TMPDIR", FRoot + "/tmp"},
          {"XDG_RUNTIME_DIR", FRoot + "/run"},
          {"XDG_DATA_HOME", FRoot + "/data"},
          {"HOME", FRoot + "/home"},
          {"C64SHOW_MAPPING_PREFIX", Prefix},
          {"C64SHOW_RUNTIME_DIR", FRoot + "/run"},
          {"SDL_AUDIODRIVER", "dummy"}};
}

bool TShowSession::StartShow(const std::vector<std::string>& arguments, const std::string& program,
                             const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::string> argv = {program.empty() ? std::string(C64SHOW_PATH) : program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto settings = Settings();
  // Appended last because EnvironmentWith lets a later value win, so `extra` can override a
  // setting above.
  settings.insert(settings.end(), extra.begin(), extra.end());
  // O_TRUNC empties the log at each start, so Output tells only of the latest one.
  const int out = open((FRoot + "/show.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FShowPid = testsupport::Spawn(argv, testsupport::EnvironmentWith(settings), out);
  ShowStatus = -1;  // a session may start the show again once it has ended
  close(out);
  return FShowPid > 0;
}

pid_t TShowSession::StartHelper(const std::string& path,
                                const std::vector<std::pair<std::string, std::string>>& extra) {
  auto settings = Settings();
  settings.insert(settings.end(), extra.begin(), extra.end());
  const pid_t pid = testsupport::Spawn({path}, testsupport::EnvironmentWith(settings));
  // A failed start must not be listed: the destructor would call kill with -1, which signals every
  // process it may reach.
  if (pid > 0) Helpers.push_back(pid);
  return pid;
}

// Lists direct children only, and includes ended ones the show has not reaped, as the state is
// read merely to get at the parent after it.
std::vector<pid_t> TShowSession::ShowChildren() const {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    // A process that ended since readdir leaves `line` empty, and the missing parenthesis then
    // skips it.
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == FShowPid) children.push_back(pid);
  }
  closedir(proc);
  return children;
}

int TShowSession::WaitForExit(double seconds) {
  // waitpid reports an ended child once, so later calls answer from the remembered status.
  if (ShowStatus >= 0) return ShowStatus;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(FShowPid, &status, WNOHANG);
    if (done == FShowPid) {
      // A death by signal is reported as a shell would: SIGKILL, signal 9, gives 137, which keeps
      // it apart from the -1 for still running.
      ShowStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return ShowStatus;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TPicture TShowSession::Screenshot(int x, int y, int width, int height) const {
  TPicture picture;
  Display* display = XOpenDisplay(FDisplay.c_str());
  if (display == nullptr) return picture;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  if (width <= 0 || height <= 0) x = 0, y = 0, width = attributes.width, height = attributes.height;
  // XGetImage needs the rectangle to lie within the root window and raises an X error otherwise.
  XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (image != nullptr) {
    picture.Width = width;
    picture.Height = height;
    picture.Rgb.resize(static_cast<size_t>(picture.Width) * picture.Height * 3);
    for (int row = 0; row < picture.Height; ++row)
      for (int column = 0; column < picture.Width; ++column) {
        const unsigned long pixel = XGetPixel(image, column, row);
        uint8_t* p = &picture.Rgb[(static_cast<size_t>(row) * picture.Width + column) * 3];
        // The shifts expect red, green and blue masks of 0xFF0000, 0xFF00 and 0xFF, as on a 24-bit
        // screen: pixel 0x123456 gives 0x12, 0x34 and 0x56.
        p[0] = static_cast<uint8_t>((pixel & image->red_mask) >> 16);
        p[1] = static_cast<uint8_t>((pixel & image->green_mask) >> 8);
        p[2] = static_cast<uint8_t>(pixel & image->blue_mask);
      }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return picture;
}

bool TShowSession::Click(int x, int y) {
  return Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

bool TShowSession::Xdotool(const std::vector<std::string>& arguments) const {
  return FScreen.Xdotool(arguments);
}

void TShowSession::SendSignal(int number) const {
  // Before a start the pid is -1, which kill would take as every process.
  if (FShowPid > 0) kill(FShowPid, number);
}

std::vector<std::string> TShowSession::Leftovers(const std::vector<pid_t>& processes) const {
  std::vector<std::string> left;
  for (const char* sub : {"/tmp", "/run"}) {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(FRoot + sub, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (!it->is_directory()) left.push_back(it->path().string());
      // An emptied directory of the show's own is left only when it is the runtime folder.
      if (it->is_directory() && std::string(sub) == "/tmp") left.push_back(it->path().string());
    }
  }
  if (DIR* shm = opendir("/dev/shm")) {
    while (dirent* entry = readdir(shm))
      if (std::string(entry->d_name).find(Prefix) != std::string::npos)
        left.push_back(std::string("/dev/shm/") + entry->d_name);
    closedir(shm);
  }
  // Signal 0 is never delivered; kill only checks that the pid exists and may be signalled.
  for (pid_t pid : processes)
    if (kill(pid, 0) == 0) left.push_back("process " + std::to_string(pid));
  return left;
}

std::string TShowSession::Output() const {
  std::ifstream in(FRoot + "/show.log");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace e2e
