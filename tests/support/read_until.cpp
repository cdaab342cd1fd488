/*
 * Collects a descriptor's bytes inside a polling loop. Each look takes all that is ready before it
 * asks `complete`, and the growing length of `received` is the progress.
 */
#include "support/read_until.h"

#include <poll.h>
#include <unistd.h>

#include "support/wait.h"

bool ReadUntil(int fd, std::string& received,
               const std::function<bool(const std::string&)>& complete,
               std::chrono::milliseconds ceiling) {
  bool ended = false;
  const auto done = [&] {
    pollfd readable{fd, POLLIN, 0};
    while (!ended && poll(&readable, 1, 0) > 0) {
      char chunk[65536];
      const ssize_t n = read(fd, chunk, sizeof chunk);
      // A read error ends the input just as a zero-length read does.
      ended = n <= 0;
      if (!ended) received.append(chunk, static_cast<size_t>(n));
    }
    return ended || complete(received);
  };
  return PollUntilOrNoProgressFor(ceiling, done,
                                  [&] { return static_cast<long long>(received.size()); });
}
