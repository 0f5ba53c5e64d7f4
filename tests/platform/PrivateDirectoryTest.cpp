// The private runtime directory against a swapped link: a directory whose parent others may
// write is not private, and an endpoint removes only its own socket, through the directory it
// checked, even when that directory's name has since become a link to someone's files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "WindowDirFixture.h"
#include "platform/RuntimeDirectory.h"
#include "platform/WindowMessages.h"

namespace {

namespace fs = std::filesystem;

struct TParentCase {
  const char* What;
  mode_t ParentMode;
  bool Private;
};

class PrivateDirectoryParent : public ::testing::TestWithParam<TParentCase> {};

TEST_P(PrivateDirectoryParent, DecidesWhetherTheDirectoryIsPrivate) {
  char pattern[] = "/tmp/c64show-parent-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string parent = pattern;
  ASSERT_EQ(chmod(parent.c_str(), GetParam().ParentMode), 0);
  EXPECT_EQ(platform::MakePrivateDirectory(parent + "/c64show"), GetParam().Private);
  fs::remove_all(parent);
}

INSTANTIATE_TEST_SUITE_P(Modes, PrivateDirectoryParent,
                         ::testing::Values(TParentCase{"ours", 0700, true},
                                           TParentCase{"readable", 0755, true},
                                           TParentCase{"group writes", 0770, false},
                                           TParentCase{"anyone writes", 0777, false},
                                           TParentCase{"anyone writes, sticky", 01777, true}),
                         [](const auto& info) {
                           std::string name = info.param.What;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

using EndpointCleanUp = WindowDirFixture;

TEST_F(EndpointCleanUp, RemovesOnlyItsSocketThroughTheCheckedDirectory) {
  const std::string victim = Dir + "-victim", moved = Dir + "-moved";
  ASSERT_EQ(mkdir(victim.c_str(), 0700), 0);
  std::ofstream(victim + "/Frodo") << "a file of the user's";
  {
    platform::WindowEndpoint endpoint;
    ASSERT_TRUE(endpoint.Create("Frodo"));
    // While it runs, its directory's name is made a link to the victim's folder.
    ASSERT_EQ(rename(Dir.c_str(), moved.c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), Dir.c_str()), 0);
  }
  EXPECT_TRUE(fs::exists(victim + "/Frodo")) << "followed the link";
  EXPECT_FALSE(fs::exists(fs::symlink_status(moved + "/Frodo"))) << "its own socket stayed";
  fs::remove(Dir);
  fs::remove_all(moved);
  fs::remove_all(victim);
  ASSERT_EQ(mkdir(Dir.c_str(), 0700), 0);  // for the fixture to remove
}

TEST_F(EndpointCleanUp, ASocketThatReplacedOursStays) {
  {
    platform::WindowEndpoint endpoint;
    ASSERT_TRUE(endpoint.Create("Frodo"));
    ASSERT_EQ(unlink((Dir + "/Frodo").c_str()), 0);
    std::ofstream(Dir + "/Frodo") << "made after ours went";
  }
  EXPECT_TRUE(fs::exists(Dir + "/Frodo"));
}

}  // namespace
