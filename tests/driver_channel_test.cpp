#include "support/driver_channel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "support/child.h"
#include "support/program_watch.h"

namespace {

// Attaches `channel` to `driver`, a process that writes `written`, stops writing and then, unless
// `gone`, holds its end until the test lets go of its own; where `gone`, the driver has ended
// once this returns.
void Connect(CDriverChannel& channel, CChild& driver, const std::string& written, bool gone) {
  int ends[2] = {-1, -1};
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  const auto speak = [&] {
    close(ends[0]);
    if (write(ends[1], written.data(), written.size()) != static_cast<ssize_t>(written.size())) {
      return;
    }
    shutdown(ends[1], SHUT_WR);
    char byte = 0;
    while (!gone && read(ends[1], &byte, 1) > 0) {
    }
  };
  ASSERT_TRUE(driver.Fork(speak));
  close(ends[1]);
  channel.Attach(ends[0], driver);
  if (gone) {
    ASSERT_TRUE(CProgramWatch(driver).AwaitEnd());
  }
}

// The driver's side of the protocol, written by a process standing for the driver, and what the
// test's side makes of it: the answer, or the error, whether the program has ended, and that
// the driver lets go once the test does.
TEST(DriverChannel, ReadsEachKindOfAnswer) {
  const struct {
    const char* name;
    std::string written;  // by the driver; null bytes and line ends included
    bool ok;
    std::string answer;
    bool ended;
    long finalPresents;
  } cases[] = {
      {"an answer", "ok 5\nhello", true, "hello", false, -1},
      {"an answer with a line end and a null byte in it", std::string("ok 4\na\n\0b", 9), true,
       std::string("a\n\0b", 4), false, -1},
      {"an empty answer", "ok 0\n", true, "", false, -1},
      {"an error", "error 9\nno canvas", false, "no canvas", false, -1},
      {"the program's end", "ended 412\n", false, "the program has ended", true, 412},
      {"the driver gone before the whole answer", "ok 10\nhalf", false, "no answer to status",
       false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CChild driver;
    CDriverChannel channel;
    Connect(channel, driver, c.written, false);
    std::string answer;
    EXPECT_EQ(channel.Ask("status", answer), c.ok);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(channel.Ended(), c.ended);
    EXPECT_EQ(channel.FinalPresents(), c.finalPresents);
    EXPECT_TRUE(channel.Close());
  }
}

// A request that cannot be sent says so at once, and no wait for an answer follows to put
// another message in its place; only the program's end, said before the driver went, is read.
TEST(DriverChannel, ARequestTheDriverCannotTakeIsAnsweredByWhatItLeft) {
  const struct {
    const char* name;
    std::string written;
    std::string answer;
    bool ended;
  } cases[] = {
      {"gone without a word", "", "the driver does not listen", false},
      {"gone after the program's end", "ended 7\n", "the program has ended", true},
      {"gone after half a word", "end", "the driver does not listen", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CChild driver;
    CDriverChannel channel;
    Connect(channel, driver, c.written, true);
    std::string answer;
    EXPECT_FALSE(channel.Ask("status", answer));
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(channel.Ended(), c.ended);
  }
}

}  // namespace
