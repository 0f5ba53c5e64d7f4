/*
 * Runs c64emu in a private tree of temporary folders on its own X display, then watches and drives
 * it from outside. The display must be started before the program, because its name is handed over
 * in the environment. Pictures flow one way: the display is grabbed as RGB, reduced to C64 colour
 * numbers, and then read as text. Input goes through xdotool or through X messages sent over a
 * short-lived connection that each call opens for itself. When the session ends, the processes are
 * killed and reaped before their folders are deleted.
 */
#include "tests/c64emu/WindowSession.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "emulator/host/FrameOutput.h"
#include "tests/c64emu/EmulatorProcess.h"
#include "tests/support/Spawn.h"

// Last: Xlib's macros (None, Status, ...) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {

constexpr int Width = SharedFrameWidth, Height = SharedFrameHeight;

}  // namespace

WindowSession::WindowSession() {
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/c64emu-own-XXXXXX";
  if (mkdtemp(pattern) != nullptr) Root = pattern;
  Work = Root + "/work";
  Home = Root + "/home";
  Runtime = Root + "/run";
  // Mode 0700 matters for the runtime folder: the XDG rules ask that only its owner can reach it.
  for (const std::string& dir : {Work, Home, Runtime}) mkdir(dir.c_str(), 0700);
}

// Processes go first, so that none is still writing while the folders are removed. The display is
// a member and is destroyed after this body, so it outlives the programs that use it.
WindowSession::~WindowSession() {
  for (pid_t other : Others) {
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
  }
  // A wait of 0 seconds polls once. If the program has already ended it is reaped by this or an
  // earlier call, and its pid must not be signalled any more, as the system may have given it to
  // another process.
  if (FPid > 0 && WaitForExit(0) < 0) {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
  std::error_code ignored;
  // The error_code form reports failures without throwing, which a destructor must not do. An
  // empty Root means no folder was made, so there is nothing to delete.
  if (!Root.empty()) std::filesystem::remove_all(Root, ignored);
}

bool WindowSession::StartDisplay() {
  // Exactly the window's size at twice the C64's picture: the picture fills the display.
  if (!Screen.Start(Width * 2, Height * 2)) return false;
  FDisplay = Screen.Name();
  return true;
}

// Points the program at the session's folders instead of the user's own, so settings and data left
// there by earlier runs have no influence. The dummy audio driver lets SDL run on machines without
// sound.
std::vector<std::pair<std::string, std::string>> WindowSession::Environment() const {
  return {{"DISPLAY", FDisplay},
          {"HOME", Home},
          {"XDG_RUNTIME_DIR", Runtime},
          {"C64SHOW_RUNTIME_DIR", Runtime},
          {"XDG_DATA_HOME", Home + "/.local/share"},
          {"XDG_PICTURES_DIR", ""},
          {"SDL_AUDIODRIVER", "dummy"}};
}

// Returns as soon as the process is spawned, without waiting for its window. A caller that needs a
// picture has to poll, for example until Frame is no longer empty.
bool WindowSession::Start(const std::vector<std::string>& arguments,
                          const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::string> argv = {C64EMU_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto environment = Environment();
  // Later entries win: the caller's settings go last.
  environment.insert(environment.end(), extra.begin(), extra.end());
  const int out = open((Root + "/output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FPid = testsupport::Spawn(argv, testsupport::EnvironmentWith(environment), out, Work);
  // The child has its own copy of the descriptor; this one is no longer needed.
  close(out);
  return FPid > 0;
}

// Leaves FPid alone, so Pid and WaitForExit keep referring to the program begun by Start. Give it
// an output name other than output.txt, since the file is truncated on opening.
pid_t WindowSession::StartAnother(const std::vector<std::string>& arguments, const std::string& output) {
  std::vector<std::string> argv = {C64EMU_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const int out = open((Root + "/" + output).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = testsupport::Spawn(argv, testsupport::EnvironmentWith(Environment()), out, Work);
  close(out);
  // A failed spawn must not be recorded: the destructor passes these values to kill, where -1
  // means every process the user may signal.
  if (pid > 0) Others.push_back(pid);
  return pid;
}

// Takes the name given to StartAnother, relative to the session's folder and not to the working
// folder. A missing file reads as an empty string.
std::string WindowSession::ReadOutput(const std::string& name) const {
  std::ifstream in(Root + "/" + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int WindowSession::WaitForExit(double seconds) {
  // waitpid hands out an exit status only once, so it is kept for later calls, including the one
  // in the destructor.
  if (ExitStatus >= 0) return ExitStatus;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    // The poll comes before the deadline check, so even a wait of 0 seconds notices a program that
    // has already ended.
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      // A program killed by SIGKILL, signal 9, gives 137, as a shell would report it.
      ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return ExitStatus;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Writes into the folder the program is started in, so the program can open the file by its bare
// name.
void WindowSession::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream out(Work + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Can be called while the program is still running; it then returns what has reached the file so
// far.
std::string WindowSession::Output() const {
  std::ifstream in(Root + "/output.txt");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> WindowSession::Display(int& width, int& height) const {
  std::vector<uint8_t> rgb;
  // Callers can rely on 0 x 0 and an empty vector when the display can't be opened or grabbed.
  width = height = 0;
  ::Display* display = XOpenDisplay(FDisplay.c_str());
  if (display == nullptr) return rgb;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                            AllPlanes, ZPixmap);
  if (image != nullptr) {
    width = attributes.width;
    height = attributes.height;
    rgb.resize(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        // The masks come from the image but the shifts are fixed, so this expects red in bits
        // 16-23, green in 8-15 and blue in 0-7: pixel 0x123456 becomes 12 34 56.
        p[0] = uint8_t((pixel & image->red_mask) >> 16);
        p[1] = uint8_t((pixel & image->green_mask) >> 8);
        p[2] = uint8_t(pixel & image->blue_mask);
      }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return rgb;
}

std::vector<uint8_t> WindowSession::Frame() const {
  int width = 0, height = 0;
  const std::vector<uint8_t> rgb = Display(width, height);
  // The picture sits in the middle at a whole-number scale; each C64 pixel is read at its centre
  // and turned back into the colour number whose colour it shows.
  const int scale = std::min(width / Width, height / Height);
  // A failed grab reports 0 x 0, which gives scale 0 and returns before the empty rgb is indexed.
  if (scale < 1) return {};
  const int left = (width - Width * scale) / 2, top = (height - Height * scale) / 2;
  std::vector<uint8_t> frame(size_t(Width) * Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      // At scale 2 without margins, C64 pixel (10, 5) is read at display position (21, 11).
      const uint8_t* p =
          &rgb[(size_t(top + y * scale + scale / 2) * width + left + x * scale + scale / 2) * 3];
      // The start value exceeds the largest possible distance, 3 * 255 * 255 = 195075, so the
      // first colour always replaces it. On a tie the lower colour number stays.
      int best = 0, bestDistance = 1 << 30;
      for (int colour = 0; colour < 16; ++colour) {
        const uint32_t c = emulator::ColourOf(uint8_t(colour));
        const int dr = p[0] - int(c >> 16 & 0xFF), dg = p[1] - int(c >> 8 & 0xFF), db = p[2] - int(c & 0xFF);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) best = colour, bestDistance = distance;
      }
      frame[size_t(y) * Width + x] = uint8_t(best);
    }
  // Before the window is there the display is black; no C64 picture is black all over.
  if (std::all_of(frame.begin(), frame.end(), [](uint8_t colour) { return colour == 0; })) return {};
  return frame;
}

std::string WindowSession::ScreenText() const {
  const std::vector<uint8_t> frame = Frame();
  return frame.empty() ? std::string() : FrameText(frame);
}

bool WindowSession::Xdotool(const std::vector<std::string>& arguments) const {
  return Screen.Xdotool(arguments);
}

namespace {

// The first viewable top-level window: the program's (there is no window manager).
Window ProgramWindow(::Display* display) {
  // X never uses 0 as a window id, so it can stand for "nothing found".
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr, found = 0;
  unsigned count = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
      found = children[i];
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

// Plays the source side of an XDND drag. The three messages go out without waiting for the
// window's status replies, which the loop below simply skips. The path is put into the URI
// unchanged, so it must be absolute and free of characters that need escaping.
bool WindowSession::DropFile(const std::string& path) const {
  ::Display* display = XOpenDisplay(FDisplay.c_str());
  if (display == nullptr) return false;
  const Window target = ProgramWindow(display);
  // This window is never shown; it exists to own the selection and to receive the program's
  // messages.
  const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  auto atom = [&](const char* name) { return XInternAtom(display, name, False); };
  const Atom selection = atom("XdndSelection"), uriList = atom("text/uri-list");
  // Ownership has to be in place before the drop is announced, because the window answers the drop
  // by asking the selection's owner for the data.
  XSetSelectionOwner(display, selection, source, CurrentTime);
  auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = atom(type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
  };
  bool finished = false;
  if (target != 0) {
    // The top byte carries protocol version 5. The lowest bit stays clear, which says that the
    // types offered fit into this message, here just one.
    send("XdndEnter", 5L << 24, long(uriList), 0, 0);
    // The position is packed as x in the upper and y in the lower 16 bits, so this is (100, 100)
    // in root coordinates.
    send("XdndPosition", 0, (100L << 16) | 100, CurrentTime, long(atom("XdndActionCopy")));
    send("XdndDrop", 0, CurrentTime, 0, 0);
    const std::string uris = "file://" + path + "\r\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!finished && std::chrono::steady_clock::now() < deadline) {
      // XNextEvent blocks on an empty queue, so it is called only when an event is waiting;
      // otherwise the deadline could not take effect.
      if (XPending(display) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      XEvent event{};
      XNextEvent(display, &event);
      if (event.type == SelectionRequest) {
        // The window asks for the dropped data: the file's URI.
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // Property 0 tells the requestor it was refused. It is replaced only once the data has
        // been stored, so other types still get a prompt answer.
        reply.xselection.property = 0;
        if (request.target == uriList) {
          XChangeProperty(display, request.requestor, request.property, uriList, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(uris.data()), int(uris.size()));
          reply.xselection.property = request.property;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
      } else if (event.type == ClientMessage && event.xclient.message_type == atom("XdndFinished")) {
        finished = true;
      }
    }
  }
  XDestroyWindow(display, source);
  XCloseDisplay(display);
  return finished;
}

bool WindowSession::PasteThrough(const char* selectionName, const std::string& text,
                                 const std::vector<std::string>& action) const {
  ::Display* display = XOpenDisplay(FDisplay.c_str());
  if (display == nullptr) return false;
  const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  auto atom = [&](const char* name) { return XInternAtom(display, name, False); };
  const Atom selection = atom(selectionName), utf8 = atom("UTF8_STRING"), targets = atom("TARGETS");
  XSetSelectionOwner(display, selection, owner, CurrentTime);
  // Waits until the server has processed the ownership, since the keys sent by xdotool arrive over
  // a different connection and could overtake it.
  XSync(display, False);
  // The window waits only a second for the text: it is served while xdotool still runs.
  const bool owned = XGetSelectionOwner(display, selection) == owner;
  // -1 while xdotool is still running, then 1 for success or 0 for failure.
  std::atomic<int> acted{-1};
  // Without ownership xdotool is not run at all and the result is 0. The thread leaves this
  // function's X connection alone.
  std::thread actor([&] { acted = owned && Xdotool(action) ? 1 : 0; });
  bool served = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Failure of xdotool ends the wait but success does not, because the window may ask for the text
  // after xdotool has finished.
  while (owned && acted != 0 && !served && std::chrono::steady_clock::now() < deadline) {
    if (XPending(display) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    XEvent event{};
    XNextEvent(display, &event);
    if (event.type != SelectionRequest) continue;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = 0;
    // A program may first ask which types are on offer. That answer does not count as served, as
    // the text itself is still to be requested.
    if (request.target == targets) {
      // Xlib takes 32-bit format data as an array of longs, which is how Atom is stored, so the
      // array can be passed as it is.
      const Atom offered[] = {utf8, XA_STRING};
      XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 2);
      reply.xselection.property = request.property;
    } else if (request.target == utf8 || request.target == XA_STRING) {
      XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
      reply.xselection.property = request.property;
      served = true;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
  }
  // The thread refers to local variables, so it must end before they go; after this, acted holds
  // its final value.
  actor.join();
  XDestroyWindow(display, owner);
  XCloseDisplay(display);
  return served && acted == 1;
}

// True means that the request was sent to at least one visible window, not that the program has
// ended; WaitForExit tells that.
bool WindowSession::CloseWindow() const {
  ::Display* display = XOpenDisplay(FDisplay.c_str());
  if (display == nullptr) return false;
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  bool sent = false;
  if (XQueryTree(display, root, &root, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
        continue;
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = children[i];
      event.xclient.message_type = protocols;
      event.xclient.format = 32;
      event.xclient.data.l[0] = long(deleteWindow);
      event.xclient.data.l[1] = CurrentTime;
      // The send stands before "|| sent", so it is carried out for each visible window even after
      // an earlier one succeeded.
      sent = XSendEvent(display, children[i], False, NoEventMask, &event) != 0 || sent;
    }
    if (children != nullptr) XFree(children);
  }
  XFlush(display);
  XCloseDisplay(display);
  return sent;
}
