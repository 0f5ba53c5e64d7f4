#include "platform/MessageBox.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

bool (*cancelTest)() = nullptr;
pid_t boxHelper = 0;  // in the helper: its own pid, for the process SDL forks from it

// The process that ends with the one that started it: a parent already gone ends it at once.
void DieWithParent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
}

// SDL draws its box in a process it forks; that one follows the helper.
void FollowHelper() {
  DieWithParent(boxHelper);
}

[[noreturn]] void RunHelper(pid_t parent, const char* title, const char* text) {
  DieWithParent(parent);
  // The caller's quit handlers only set a flag; here a signal ends the box.
  for (int number : {SIGINT, SIGTERM, SIGHUP}) signal(number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  boxHelper = getpid();
  pthread_atfork(nullptr, nullptr, FollowHelper);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title, text, nullptr);
  _exit(0);  // nothing of the caller's (atexit handlers, buffers) runs twice
}

void WaitForHelper(pid_t helper) {
  const timespec pause{0, 20'000'000};
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(helper, &status, WNOHANG);
    if (done == helper || (done < 0 && errno != EINTR)) return;
    if (cancelTest != nullptr && cancelTest()) {
      kill(helper, SIGKILL);  // SDL's box process follows it
      while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {}
      return;
    }
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

void SetMessageBoxCancel(bool (*cancelled)()) {
  cancelTest = cancelled;
}

void MessageBoxA(const std::string& text, const std::string& caption) {
  const std::string title = caption.empty() ? "Error" : caption;
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  std::fflush(stderr);
  std::fflush(stdout);
  const bool haveDisplay = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (!haveDisplay || (cancelTest != nullptr && cancelTest())) return;
  const pid_t parent = getpid();
  const pid_t helper = fork();
  if (helper == 0) RunHelper(parent, title.c_str(), text.c_str());
  if (helper < 0) return;  // the text is on stderr
  WaitForHelper(helper);
}

}  // namespace platform
