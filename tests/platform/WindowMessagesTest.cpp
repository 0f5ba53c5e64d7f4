/*
 * Checks the window calls that carry messages over local sockets: creating an endpoint, finding it
 * by class name, posting to it and polling it. Sender and receiver share one process except where
 * a child posts as another user. The fixture points C64SHOW_RUNTIME_DIR at a fresh directory, so
 * "Frodo" can be used in each test without clashes.
 */
#include "platform/WindowMessages.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "WindowDirFixture.h"

namespace {

using platform::FindWindowA;
using platform::PostMessageA;
using platform::WindowEndpoint;

using WindowMessages = WindowDirFixture;

TEST_F(WindowMessages, PostedRecordsArriveInOrder) {
  WindowEndpoint endpoint;
  ASSERT_TRUE(endpoint.Create("Frodo"));
  platform::HWND window = FindWindowA("Frodo");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(FindWindowA("Frodo", "any title"), window);

  // The last case fills the whole width of both parameters, so a field cut short or given the
  // wrong sign on the way would show.
  struct Case {
    platform::UINT Message;
    platform::WPARAM WParam;
    platform::LPARAM LParam;
  } const cases[] = {
      {platform::WM_COMMAND, 40004, 0},
      {platform::WM_KEYDOWN, 0x41, 0x001E0001},
      {platform::WM_KEYUP, 0x41, static_cast<platform::LPARAM>(0xC01E0001u)},
      {platform::WM_SYSKEYDOWN, ~0ull, -1},
  };
  // Everything is posted before the first Poll, so the records have to queue and keep their order.
  for (const auto& c : cases) EXPECT_TRUE(PostMessageA(window, c.Message, c.WParam, c.LParam));
  for (const auto& c : cases) {
    auto got = endpoint.Poll();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->Message, c.Message);
    EXPECT_EQ(got->WParam, c.WParam);
    EXPECT_EQ(got->LParam, c.LParam);
  }
  EXPECT_FALSE(endpoint.Poll().has_value()) << "nothing more waits, and polling does not block";
}

TEST_F(WindowMessages, NoWindowWithoutEndpoint) {
  EXPECT_EQ(FindWindowA("Frodo"), nullptr);
  // Null and a name with a slash find no window; the second would otherwise lead out of the
  // endpoint directory.
  EXPECT_EQ(FindWindowA(nullptr), nullptr);
  EXPECT_EQ(FindWindowA("../etc"), nullptr);
  EXPECT_FALSE(PostMessageA(nullptr, platform::WM_COMMAND, 40002, 0));
}

TEST_F(WindowMessages, ClosedWindowIsGoneAndPostsFail) {
  // Held by pointer so that the endpoint can be destroyed while the handle found for it is still
  // in use.
  auto endpoint = std::make_unique<WindowEndpoint>();
  ASSERT_TRUE(endpoint->Create("Frodo"));
  platform::HWND window = FindWindowA("Frodo");
  ASSERT_NE(window, nullptr);
  endpoint.reset();
  EXPECT_EQ(FindWindowA("Frodo"), nullptr);
  EXPECT_FALSE(PostMessageA(window, platform::WM_COMMAND, 40002, 0));
}

TEST_F(WindowMessages, SecondLiveEndpointOfSameClassFails) {
  WindowEndpoint first, second;
  ASSERT_TRUE(first.Create("Frodo"));
  EXPECT_FALSE(second.Create("Frodo"));
  // The failed Create leaves the object usable for another class.
  EXPECT_TRUE(second.Create("Other"));
}

TEST_F(WindowMessages, BadClassNamesAreRefused) {
  WindowEndpoint endpoint;
  // The class name becomes a file name in the endpoint directory, so empty names, dot names and
  // names with a slash are refused.
  for (const char* name : {"", ".", "..", "a/b", "../escape"}) EXPECT_FALSE(endpoint.Create(name)) << name;
}

TEST_F(WindowMessages, DirectoryIsPrivate) {
  const std::string dir = platform::WindowDirectory();
  struct stat info {};
  ASSERT_EQ(stat(dir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A record from another user is dropped even when the socket could be reached.
TEST_F(WindowMessages, RecordsFromOtherUsersAreDropped) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to send as another user";
  WindowEndpoint endpoint;
  ASSERT_TRUE(endpoint.Create("Frodo"));
  const std::string path = platform::WindowDirectory() + "Frodo";
  // Opens the directory and the socket to everyone, so that the record gets as far as the endpoint
  // and Poll has to do the dropping.
  ASSERT_EQ(chmod(Dir.c_str(), 0777), 0);
  ASSERT_EQ(chmod(path.c_str(), 0777), 0);

  pid_t child = fork();
  if (child == 0) {
    // The child leaves through _exit on each path, so it neither runs the remaining tests nor
    // destroys its copy of the endpoint, which could remove the parent's socket.
    if (setuid(65534) != 0) _exit(2);
    // The same bytes a genuine post would carry: only the sender differs.
    struct {
      // Two 4-byte and two 8-byte fields make 24 bytes with no padding between them.
      uint32_t Magic, Message;
      uint64_t WParam;
      int64_t LParam;
    } record{0x4d343643, platform::WM_COMMAND, 40002, 0};
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and its last byte is never written, so the path stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    bool sent = sendto(fd, &record, sizeof record, 0, reinterpret_cast<sockaddr*>(&address),
                       sizeof address) == sizeof record;
    _exit(sent ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the foreign record was not even sent";
  EXPECT_FALSE(endpoint.Poll().has_value());

  // Our own record still arrives, so the dropped one neither blocks the queue nor closes the
  // endpoint.
  ASSERT_TRUE(PostMessageA(FindWindowA("Frodo"), platform::WM_COMMAND, 40004, 0));
  auto own = endpoint.Poll();
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(own->WParam, 40004u);
}

}  // namespace
