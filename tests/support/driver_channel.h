#pragma once

#include <functional>
#include <string>

#include "support/child.h"

// The test's end of the browser driver's socket (tests/browser/driver.js): one-line requests,
// each answered by "ok N" or "error N" and N bytes, or by "ended N" once the program has ended,
// N being the frames it presented.
class CDriverChannel {
 public:
  CDriverChannel() = default;
  CDriverChannel(const CDriverChannel&) = delete;
  CDriverChannel& operator=(const CDriverChannel&) = delete;
  ~CDriverChannel();

  // Takes over `socket`, the test's end of the socket of `driven`, which must outlive the
  // channel's use: waits on the driver follow its processor time.
  void Attach(int socket, CChild& driven);
  // The driver's answer to `request` in `answer`; false with the error there.
  bool Ask(const std::string& request, std::string& answer);
  // Ends the test's side and reads on until the driver lets go of its own, which it does once
  // its browser is closed; false if it ended, or stood still for kStillCeiling, holding on.
  bool Close();

  bool Ended() const { return ended; }
  // The frames the program presented, once it ended.
  long FinalPresents() const { return finalPresents; }

 private:
  // Reads from the driver until `complete` holds for what was received, the driver has gone
  // (true) or `timeout` has passed (false).
  bool Receive(const std::function<bool(const std::string&)>& complete, milliseconds timeout);
  // Receive for as long as the driver uses processor time, which its browser's start does for
  // minutes on loaded cores before a byte comes: false once it has ended, or stood still for
  // kStillCeiling, before `complete` held or it let go.
  bool AwaitDriver(const std::function<bool(const std::string&)>& complete);

  int fd = -1;
  CChild* driver = nullptr;
  bool answered = false;  // whether the driver has answered anything yet
  std::string received;
  bool ended = false;
  long finalPresents = -1;
};
