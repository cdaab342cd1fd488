#include "support/xserver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>

#include "support/close_request.h"
#include "support/picture.h"
#include "support/program_watch.h"
#include "support/read_until.h"
#include "support/wait.h"

namespace {

// Xlib's default handler ends the process on any protocol error, such as reading a window that
// has just been destroyed; the tests look at the results instead.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Reads the display number that `server`, Xvfb, writes on `fd` once it accepts connections.
// Its start has no set length on two loaded cores: it is waited for for as long as Xvfb uses
// processor time, and no longer once it has ended, whoever else holds the pipe.
std::string ReadDisplayNumber(CChild& server, int fd) {
  std::string line;
  const auto whole = [](const std::string& read) { return read.find('\n') != std::string::npos; };
  const auto read = [&] {
    ReadUntil(fd, line, whole, milliseconds(0));
    return whole(line);
  };
  CProgramWatch(server).Await(read);
  return whole(line) ? line.substr(0, line.find('\n')) : "";
}

// Whether a server accepts connections on the socket file at `path`: one that is gone left the
// file, and a test's new server that took the number since answers on it.
bool Listening(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool accepted = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return accepted;
}

}  // namespace

std::string XvfbUnavailable() {
  return FindExecutable("Xvfb").empty() ? "Xvfb is not installed" : "";
}

CXServer::~CXServer() { Stop(); }

bool CXServer::Start() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  server.deathSignal = SIGTERM;
  server.stderrSilenced = true;
  server.descriptor3 = fds[1];
  const bool started = server.Start({FindExecutable("Xvfb"), "-displayfd", "3", "-screen", "0",
                                     "1024x768x24", "-nolisten", "tcp"},
                                    CleanEnvironment({}));
  close(fds[1]);
  const std::string number = started ? ReadDisplayNumber(server, fds[0]) : "";
  close(fds[0]);
  if (number.empty()) return false;
  name = ":" + number;
  XSetErrorHandler(IgnoreXError);
  display = XOpenDisplay(name.c_str());
  return display != nullptr;
}

void CXServer::Stop() {
  if (display != nullptr) XCloseDisplay(display);
  display = nullptr;
  if (server.pid > 0 && server.Running()) {
    server.Stop(SIGTERM, milliseconds(5000));
    RemoveLeftovers();
  }
}

bool CXServer::Kill() {
  if (display != nullptr) XCloseDisplay(display);
  display = nullptr;
  const bool ended = server.Stop(SIGKILL, kStillCeiling);
  RemoveLeftovers();
  return ended;
}

void CXServer::RemoveLeftovers() {
  if (name.empty()) return;
  const std::string number = name.substr(1);
  const std::string lock = "/tmp/.X" + number + "-lock";
  long owner = 0;
  if (std::ifstream(lock) >> owner && owner == server.pid) unlink(lock.c_str());
  const std::string socketPath = "/tmp/.X11-unix/X" + number;
  if (!Listening(socketPath)) unlink(socketPath.c_str());
}

Window CXServer::FindWindowOf(pid_t pid, milliseconds timeout) {
  Window found = 0;
  PollUntilOrNoProgressFor(
      timeout, [&] { return (found = ShownWindowOf(pid)) != 0; }, nullptr, milliseconds(20));
  if (found != 0) owners[found] = pid;
  return found;
}

Window CXServer::ShownWindowOf(pid_t pid) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  for (unsigned int i = 0; i < count; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    const bool hasPid = XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL,
                                           &type, &format, &items, &after, &value) == Success &&
                        items == 1;
    const bool ours =
        hasPid && *reinterpret_cast<unsigned long*>(value) == static_cast<unsigned long>(pid);
    if (value != nullptr) XFree(value);
    XWindowAttributes attributes{};
    if (ours && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      const Window found = children[i];
      XFree(children);
      return found;
    }
  }
  if (children != nullptr) XFree(children);
  return 0;
}

// The window that takes the place of one no longer shown comes once its process gets to it: it is
// waited for for as long as the process uses processor time, and no longer once it has ended.
Window CXServer::Current(Window window) {
  const auto owner = owners.find(window);
  if (owner == owners.end()) return window;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) != 0 &&
      attributes.map_state == IsViewable) {
    return window;
  }
  const pid_t pid = owner->second;
  Window now = 0;
  const auto shownOrEnded = [&] {
    return (now = FindWindowOf(pid, milliseconds(0))) != 0 || HasEnded(pid);
  };
  const auto moves = [pid] { return ProcessorTicksOf(pid); };
  PollUntilOrNoProgressFor(kStillCeiling, shownOrEnded, moves, milliseconds(20));
  return now != 0 ? now : window;
}

std::string CXServer::Title(Window window) {
  window = Current(window);
  char* title = nullptr;
  if (XFetchName(display, window, &title) == 0 || title == nullptr) return "";
  std::string text = title;
  XFree(title);
  return text;
}

XWindowAttributes CXServer::Attributes(Window window) {
  window = Current(window);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  return attributes;
}

std::vector<uint32_t> GrabWindow(Display* display, Window window, int width, int height) {
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      pixels.push_back(OpaqueRgb(pixel >> 16, pixel >> 8, pixel));
    }
  }
  XDestroyImage(image);
  return pixels;
}

std::vector<uint32_t> CXServer::Grab(Window window, int width, int height) {
  return GrabWindow(display, Current(window), width, height);
}

void CXServer::RequestClose(Window window) { SendCloseRequest(display, Current(window)); }

void CXServer::MovePointer(Window window, int x, int y) {
  window = Current(window);
  XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
  XFlush(display);
}

bool CXServer::Ping(Window window) {
  const Window root = DefaultRootWindow(display);
  if (!managing) {
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    managing = true;
  }
  XEvent ping{};
  ping.xclient.type = ClientMessage;
  ping.xclient.window = Current(window);
  ping.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  ping.xclient.format = 32;
  ping.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "_NET_WM_PING", False));
  ping.xclient.data.l[1] = ++pinged;
  ping.xclient.data.l[2] = static_cast<long>(ping.xclient.window);
  answered = false;
  const Status sent = XSendEvent(display, ping.xclient.window, False, NoEventMask, &ping);
  XFlush(display);
  return sent != 0;
}

// The answer comes back to the root window as the ping itself, its stamp unchanged. Requests
// that a window manager must act on are granted as they come, so that no window waits on them.
bool CXServer::PingAnswered() {
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const auto ping = static_cast<long>(XInternAtom(display, "_NET_WM_PING", False));
  while (XPending(display) > 0) {
    XEvent event{};
    XNextEvent(display, &event);
    if (event.type == MapRequest) {
      XMapWindow(display, event.xmaprequest.window);
    } else if (event.type == ConfigureRequest) {
      const XConfigureRequestEvent& request = event.xconfigurerequest;
      XWindowChanges changes{
          request.x,     request.y,     request.width, request.height, request.border_width,
          request.above, request.detail};
      XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask),
                       &changes);
    } else if (event.type == ClientMessage && event.xclient.message_type == protocols &&
               event.xclient.data.l[0] == ping && event.xclient.data.l[1] == pinged) {
      answered = true;
    }
  }
  XFlush(display);
  return answered;
}
