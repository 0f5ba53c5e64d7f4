// A burst of posts while the receiver polls every 20 ms, as the emulator does: every post is
// accepted and all arrive in order; the longest post and the longest Poll are recorded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "WindowDirFixture.h"
#include "platform/WindowMessages.h"

namespace {

using MessageBurst = WindowDirFixture;

TEST_F(MessageBurst, TenThousandPostsAreAcceptedAndDeliveredInOrder) {
  platform::WindowEndpoint endpoint;
  ASSERT_TRUE(endpoint.Create("Frodo"));
  platform::HWND window = platform::FindWindowA("Frodo");
  ASSERT_NE(window, nullptr);

  // Posted without a pause, so messages can pile up while the receiver sleeps.
  constexpr int Posts = 10000;
  std::atomic<bool> done{false};
  // Needs no lock: only the receiver touches this and longestPoll until join returns.
  std::vector<platform::WPARAM> received;
  std::chrono::nanoseconds longestPoll{0};
  std::thread receiver([&] {
    // Once posting is done the receiver allows ten more passes, about 200 ms, so a lost message
    // fails the count below instead of hanging the test.
    for (int idleAfterDone = 0; idleAfterDone < 10;) {
      // Empties the queue before each sleep; the poll that finds nothing is timed as well.
      for (;;) {
        auto start = std::chrono::steady_clock::now();
        auto message = endpoint.Poll();
        longestPoll = std::max(longestPoll, std::chrono::steady_clock::now() - start);
        if (!message) break;
        received.push_back(message->WParam);
      }
      if (done) {
        if (received.size() == Posts) break;
        idleAfterDone++;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });

  int accepted = 0;
  std::chrono::nanoseconds longest{0};
  for (int i = 0; i < Posts; i++) {
    auto start = std::chrono::steady_clock::now();
    // The index travels as WParam, which lets the check at the end prove the order.
    if (platform::PostMessageA(window, platform::WM_KEYDOWN, platform::WPARAM(i), 0)) accepted++;
    longest = std::max(longest, std::chrono::steady_clock::now() - start);
  }
  done = true;
  // Must come before received is read here.
  receiver.join();

  EXPECT_EQ(accepted, Posts);
  RecordProperty("longest_post_us",
                 int(std::chrono::duration_cast<std::chrono::microseconds>(longest).count()));
  RecordProperty("longest_poll_us",
                 int(std::chrono::duration_cast<std::chrono::microseconds>(longestPoll).count()));
  // Stops before the loop would index past a short list.
  ASSERT_EQ(received.size(), size_t(Posts));
  for (int i = 0; i < Posts; i++)
    ASSERT_EQ(received[size_t(i)], platform::WPARAM(i)) << "out of order at " << i;

  // A window that is gone refuses at once.
  endpoint.Close();
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::PostMessageA(window, platform::WM_KEYDOWN, 1, 0));
  // Generous for a slow machine, yet short enough to notice a post that waits for a receiver.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

}  // namespace
