#pragma once

#include <X11/Xlib.h>

// Sends `window` the message a window manager sends for its close button, WM_PROTOCOLS with
// WM_DELETE_WINDOW, and flushes it to the server.
void SendCloseRequest(Display* display, Window window);
