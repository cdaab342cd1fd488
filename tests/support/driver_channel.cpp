#include "support/driver_channel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <sstream>

#include "support/program_watch.h"
#include "support/read_until.h"
#include "support/wait.h"

CDriverChannel::~CDriverChannel() {
  if (fd >= 0) close(fd);
}

void CDriverChannel::Attach(int socket, CChild& driven) {
  if (fd >= 0) close(fd);
  fd = socket;
  driver = &driven;
  answered = false;
}

bool CDriverChannel::Receive(const std::function<bool(const std::string&)>& complete,
                             milliseconds timeout) {
  return ReadUntil(fd, received, complete, timeout);
}

bool CDriverChannel::AwaitDriver(const std::function<bool(const std::string&)>& complete) {
  const auto arrived = [&] { return Receive(complete, milliseconds(0)); };
  // A driver already ended and reaped, its CChild made anew, has let go of its end.
  if (driver->pid <= 0) return arrived();
  CProgramWatch watch(*driver);
  // Read once more after its end: what it wrote before it went is there.
  return watch.Await(arrived) || arrived();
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
  // will say nothing more: what it left is read, and no answer waited for. Its first answer
  // comes once its browser has started.
  bool read = false;
  if (!sent) {
    read = Receive(complete, milliseconds(0));
  } else if (!answered) {
    read = AwaitDriver(complete);
  } else {
    read = Receive(complete, kStillCeiling);
  }
  if (!read || !complete(received)) {
    answer = sent ? "no answer to " + request : "the driver does not listen";
    return false;
  }
  answered = true;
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

bool CDriverChannel::Close() {
  if (fd < 0) return true;
  shutdown(fd, SHUT_WR);
  const bool let = AwaitDriver([](const std::string&) { return false; });
  close(fd);
  fd = -1;
  return let;
}
