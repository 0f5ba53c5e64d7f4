// Another local user must not be able to block the show: names it creates first where the
// show would look (its old shared-memory name, /tmp/c64show-<uid> as a directory or a link)
// and locks it holds there leave the victim a working block and working endpoints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/FileMapping.h"
#include "platform/RuntimeDirectory.h"
#include "platform/WindowMessages.h"

namespace {

namespace fs = std::filesystem;

bool HoldGate(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Runs `body` as user `uid` in a forked child, with at most 10 s before it counts as hung.
int RunAs(uid_t uid, const std::function<bool()>& body) {
  pid_t child = fork();
  if (child == 0) {
    alarm(10);
    if (setgid(uid) != 0 || setuid(uid) != 0) _exit(3);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

struct TCase {
  const char* What;
  bool AsLink;  // /tmp/c64show-<uid> is a link the attacker planted, else its own directory
};

class SecondUser : public ::testing::TestWithParam<TCase> {};

TEST_P(SecondUser, CannotPreemptTheBlockOrTheEndpoints) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  const uid_t victim = 40000 + uid_t(getpid() % 20000), attacker = 65534;
  const std::string tmpName = "/tmp/c64show-" + std::to_string(victim);
  const std::string oldShmName = "/c64show-" + std::to_string(victim) + "-dllmemfilemap";
  char homePattern[] = "/tmp/c64show-home-XXXXXX";
  ASSERT_NE(mkdtemp(homePattern), nullptr);
  const std::string home = homePattern;
  ASSERT_EQ(chown(home.c_str(), victim, victim), 0);
  fs::remove_all(tmpName);

  // The attacker's objects: everything it could make under the names the victim would use,
  // each with the gate lock held for as long as the test runs.
  int planted[2] = {-1, -1};
  std::string attackerDir = tmpName;
  if (GetParam().AsLink) {
    attackerDir = home + "-attacker";
    ASSERT_EQ(mkdir(attackerDir.c_str(), 0777), 0);
    ASSERT_EQ(symlink(attackerDir.c_str(), tmpName.c_str()), 0);
    ASSERT_EQ(lchown(tmpName.c_str(), attacker, attacker), 0);
  } else {
    ASSERT_EQ(mkdir(tmpName.c_str(), 0777), 0);
  }
  ASSERT_EQ(chown(attackerDir.c_str(), attacker, attacker), 0);
  ASSERT_EQ(chmod(attackerDir.c_str(), 0777), 0);
  planted[0] = open((attackerDir + "/c64show-dllmemfilemap").c_str(), O_RDWR | O_CREAT, 0666);
  planted[1] = shm_open(oldShmName.c_str(), O_RDWR | O_CREAT, 0666);
  for (int fd : planted) {
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchown(fd, attacker, attacker), 0);
    ASSERT_EQ(fchmod(fd, 0666), 0);
    ASSERT_TRUE(HoldGate(fd));
  }

  int result = RunAs(victim, [&] {
    unsetenv("C64SHOW_RUNTIME_DIR");
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("C64SHOW_MAPPING_PREFIX");
    setenv("HOME", home.c_str(), 1);
    std::string dir = platform::RuntimeDirectory();
    if (dir != home + "/.c64show-runtime/") return false;
    auto opened = platform::FileMapping::Open("dllmemfilemap", 0x10000);
    if (!opened.Mapping || opened.AlreadyExisted) return false;
    platform::WindowEndpoint endpoint;
    if (!endpoint.Create("Frodo")) return false;
    if (!platform::PostMessageA(platform::FindWindowA("Frodo"), platform::WM_COMMAND, 40002, 0)) return false;
    auto message = endpoint.Poll();
    return message && message->WParam == 40002;
  });
  EXPECT_EQ(result, 0) << "the victim could not use its block and endpoints (3: no such user here)";

  for (int fd : planted) close(fd);
  shm_unlink(oldShmName.c_str());
  fs::remove_all(attackerDir);
  unlink(tmpName.c_str());
  fs::remove_all(home);
}

INSTANTIATE_TEST_SUITE_P(Planted, SecondUser,
                         ::testing::Values(TCase{"directory", false}, TCase{"link", true}),
                         [](const auto& info) { return std::string(info.param.What); });

// An object in our own directory that is not our own file is refused before any wait, even
// while someone holds its gate.
TEST(RuntimeDirectory, ForeignObjectIsRefusedBeforeAnyWait) {
  if (geteuid() != 0) GTEST_SKIP() << "giving an object away needs root";
  char pattern[] = "/tmp/c64show-runtime-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  setenv("C64SHOW_RUNTIME_DIR", pattern, 1);
  const std::string path = platform::FileMapping::ObjectName("foreign");
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchown(fd, 65534, 65534), 0);
  ASSERT_TRUE(HoldGate(fd));
  int result = RunAs(0, [] {
    auto opened = platform::FileMapping::Open("foreign", 4096);
    return !opened.Mapping && opened.Error == EACCES;
  });
  EXPECT_EQ(result, 0) << "14: hung at the gate";
  close(fd);
  unsetenv("C64SHOW_RUNTIME_DIR");
  fs::remove_all(pattern);
}

}  // namespace
