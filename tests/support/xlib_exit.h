#pragma once

#include <sys/types.h>

#include <string>

// Names the thread of process `pid` ("thread 1234 (wined3d_cs)") that is inside Xlib's default
// I/O error handler, which has found the connection lost and called exit(1) from there, never
// to return: so a process still running with such a thread hangs in its exit handlers, not in
// its own code. Empty if no thread is there. Reads the process's stacks, as its parent may.
std::string ThreadInXlibExit(pid_t pid);
