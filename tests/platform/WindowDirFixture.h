#pragma once
// Gives each test its own endpoint directory, so that tests running side by side (or a show
// running on the same machine) never see each other's windows.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

class WindowDirFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/c64show-windows-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    setenv("C64SHOW_RUNTIME_DIR", Dir.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("C64SHOW_RUNTIME_DIR");
    std::filesystem::remove_all(Dir);
  }
  std::string Dir;
};
