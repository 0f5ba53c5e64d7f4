/*
 * Starts an Xvfb server as a child process and works with it from outside. Start learns the
 * display's name from the server itself, and the other methods need that name: input goes through
 * xdotool processes, while a window lookup opens an Xlib connection of its own. WindowShown and
 * ConfirmBox build on WindowsTitled, which walks the window tree from the root.
 */
#include "tests/support/VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/Spawn.h"

namespace testsupport {
namespace {

// The window's title as the window manager reads it: _NET_WM_NAME (UTF-8, which SDL's boxes
// use and xdotool's search does not read), else WM_NAME.
std::string Title(::Display* display, Window window) {
  XTextProperty property{};
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  if (XGetTextProperty(display, window, &property, netName) == 0 || property.value == nullptr) {
    if (XGetWMName(display, window, &property) == 0 || property.value == nullptr) return "";
  }
  std::string title;
  char** list = nullptr;
  int count = 0;
  // A positive result only counts characters that could not be converted, so such a title is still
  // used; negative values are errors.
  if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && count > 0 &&
      list != nullptr)
    title = list[0];
  if (list != nullptr) XFreeStringList(list);
  XFree(property.value);
  return title;
}

void FindMapped(::Display* display, Window window, const std::string& title,
                std::vector<unsigned long>& found) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable &&
      Title(display, window) == title)
    found.push_back(window);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // A window that has gone yields no children, which ends this branch but not the search.
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return;
  for (unsigned i = 0; i < count; ++i) FindMapped(display, children[i], title, found);
  if (children != nullptr) XFree(children);
}

}  // namespace

TVirtualDisplay::~TVirtualDisplay() {
  // With no server the pid is -1, and kill would signal every process it may reach.
  if (FServer > 0) {
    kill(FServer, SIGTERM);
    waitpid(FServer, nullptr, 0);
  }
}

bool TVirtualDisplay::Start(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  // Xvfb writes the display number it chose to the descriptor it is given.
  FServer =
      Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
             std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"},
            EnvironmentWith({}));
  // The test's copy of the write end must go, or the read below would wait forever if Xvfb died
  // without giving a number: end of file comes only when no writer is left.
  close(fds[1]);
  std::string number;
  char c;
  while (FServer > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return false;
  FName = ":" + number;
  return true;
}

bool TVirtualDisplay::Xdotool(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const pid_t pid = Spawn(argv, EnvironmentWith({{"DISPLAY", FName}}));
  int status = 0;
  // The pid is tested first because waitpid with -1 would reap some other child, such as the
  // server.
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<unsigned long> TVirtualDisplay::WindowsTitled(const std::string& title) const {
  std::vector<unsigned long> found;
  // A window may go while the tree is walked: Xlib's default handler would end the test for
  // that, here the call just fails.
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  ::Display* display = XOpenDisplay(FName.c_str());
  if (display == nullptr) return found;
  FindMapped(display, DefaultRootWindow(display), title, found);
  XCloseDisplay(display);
  return found;
}

bool TVirtualDisplay::WindowShown(const std::string& title) const {
  return !WindowsTitled(title).empty();
}

bool TVirtualDisplay::ConfirmBox(const std::string& title) const {
  const auto windows = WindowsTitled(title);
  // Return goes to whatever has the focus, so --sync first waits until the box has it.
  return !windows.empty() && Xdotool({"windowfocus", "--sync", std::to_string(windows.front())}) &&
         Xdotool({"key", "Return"});
}

// Counts up from 55 until neither the X socket nor the lock file of a number exists.
std::string UnusedDisplayName() {
  for (int number = 55;; ++number)
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) &&
        !std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
      return ":" + std::to_string(number);
}

}  // namespace testsupport
