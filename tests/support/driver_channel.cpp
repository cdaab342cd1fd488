#include "support/driver_channel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <sstream>

#include "support/read_until.h"
#include "support/wait.h"

CDriverChannel::~CDriverChannel() {
  if (fd >= 0) close(fd);
}

void CDriverChannel::Attach(int socket) {
  if (fd >= 0) close(fd);
  fd = socket;
}

bool CDriverChannel::Receive(const std::function<bool(const std::string&)>& complete,
                             milliseconds timeout) {
  return ReadUntil(fd, received, complete, timeout);
}

bool CDriverChannel::Ask(const std::string& request, std::string& answer) {
  answer.clear();
  if (ended) {
    answer = "the program has ended";
    return false;
  }
  if (fd < 0) {
    answer = "no driver";
    return false;
  }
  const std::string line = request + "\n";
  const bool sent =
      send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
  size_t headerEnd = std::string::npos;
  size_t length = 0;
  const auto complete = [&](const std::string& buffer) {
    headerEnd = buffer.find('\n');
    if (headerEnd == std::string::npos) return false;
    std::istringstream header(buffer.substr(0, headerEnd));
    std::string word;
    header >> word >> length;
    return word == "ended" || buffer.size() >= headerEnd + 1 + length;
  };
  // A driver that no longer listens may have said that the program ended before it went, and
  // will say nothing more: what it left is read, and no answer waited for.
  if (!Receive(complete, sent ? kStillCeiling : milliseconds(0)) || !complete(received)) {
    answer = sent ? "no answer to " + request : "the driver does not listen";
    return false;
  }
  const std::string word = received.substr(0, received.find(' '));
  if (word == "ended") {
    ended = true;
    finalPresents = static_cast<long>(length);
    answer = "the program has ended";
    return false;
  }
  if (!sent) {
    answer = "the driver does not listen";
    return false;
  }
  answer = received.substr(headerEnd + 1, length);
  received.erase(0, headerEnd + 1 + length);
  return word == "ok";
}

bool CDriverChannel::Close(milliseconds timeout) {
  if (fd < 0) return true;
  shutdown(fd, SHUT_WR);
  const bool let = Receive([](const std::string&) { return false; }, timeout);
  close(fd);
  fd = -1;
  return let;
}
