/*
 * The handler either sets a flag that the program polls or, while a NothingToCleanUp lives, ends
 * the process on the spot.
 */
#include "emulator/c64emu/QuitSignals.h"

#include <signal.h>
#include <unistd.h>

namespace c64emu {
namespace {

std::atomic<bool> quitRequested{false};
std::atomic<int> exitAtOnce{0};

void OnQuitSignal(int signal) {
  if (exitAtOnce.load() > 0) _exit(128 + signal);
  quitRequested = true;
}

}  // namespace

void InstallQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

const std::atomic<bool>& QuitRequested() {
  return quitRequested;
}

void RequestQuit() {
  quitRequested = true;
}

NothingToCleanUp::NothingToCleanUp() {
  // Raised before the flag is read: a signal landing between the two lines already finds the count
  // above zero and exits.
  ++exitAtOnce;
  if (quitRequested) _exit(1);  // a signal came just before
}

NothingToCleanUp::~NothingToCleanUp() {
  --exitAtOnce;
}

}  // namespace c64emu
