/*
 * Sits between a program and SDL2, and in front of its array new and delete, so that a test can
 * log, fail and steer the calls. A wrapper notes its return address, looks up the next definition
 * once, and logs the call if it came from the executable's own code. Those with a failure macro
 * first check whether this call is the armed one, and if so return without reaching SDL2. The
 * wrappers share one log, which holds the open file and the names given to pointers so far.
 * Present counting works apart from it, with its own file.
 */
#include "support/sdl_interposer.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "support/upload_digest.h"

namespace {

// True when this call of `function` is the one OVALITH_FAIL names; counts only that function's
// calls.
bool FailsNow(const char* function, int& calls) {
  const char* armed = std::getenv(kFailVariable);
  if (armed == nullptr) return false;
  const char* at = std::strchr(armed, '@');
  if (at == nullptr) return false;
  if (std::string(armed, at) != function) return false;
  // The count moves only after the name has matched, and only an exact hit fails. With
  // "SDL_Init@2=5" the first call passes, the second fails with status 5 and the third passes
  // again; atoi stops at the '=', so it reads 2 here.
  return ++calls == std::atoi(at + 1);
}

// The status that OVALITH_FAIL gives after '=', or -1, SDL2's own failure status, without one.
int ArmedStatus() {
  const char* armed = std::getenv(kFailVariable);
  const char* equals = armed == nullptr ? nullptr : std::strchr(armed, '=');
  return equals == nullptr ? -1 : std::atoi(equals + 1);
}

template <typename Function>
Function Real(const char* name) {
  // RTLD_NEXT searches the objects loaded after this one, so it finds the library's own function;
  // a plain lookup could return the wrapper and recurse without end.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

struct CRange {
  uintptr_t from;
  uintptr_t to;
};

// Adds the executable code of the first object that dl_iterate_phdr visits, the executable, to
// the ranges at `data`, and stops there.
int AddExecutableCode(dl_phdr_info* info, size_t /*size*/, void* data) {
  auto& into = *static_cast<std::vector<CRange>*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
    // Program headers hold addresses relative to the load bias, which differs from run to run for
    // a position-independent executable: bias 0x555555554000 and p_vaddr 0x1000 give
    // 0x555555555000.
    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    into.push_back({start, start + segment.p_memsz});
  }
  return 1;
}

// The executable's code, where the calls worth logging come from.
const std::vector<CRange>& ExecutableCode() {
  // Worked out on first use and kept, since the executable's segments do not move while it runs.
  static const std::vector<CRange> ranges = [] {
    std::vector<CRange> found;
    dl_iterate_phdr(AddExecutableCode, &found);
    return found;
  }();
  return ranges;
}

bool FromExecutable(const void* caller) {
  const auto address = reinterpret_cast<uintptr_t>(caller);
  const std::vector<CRange>& code = ExecutableCode();
  // `to` is the first address past the segment, so it is left out of the range.
  return std::any_of(code.begin(), code.end(), [address](const CRange& range) {
    return address >= range.from && address < range.to;
  });
}

// The call log of OVALITH_CALLS. Handles and buffers are named by their role and the order in
// which the log first meets them (window1, renderer1, texture1, buffer1), so that the same run
// gives the same log every time; a new file name starts the naming afresh.
class CCallLog {
 public:
  // False when nothing is to be logged for a call from `caller`.
  bool On(const void* caller) {
    const char* path = std::getenv(kCallsVariable);
    // The path is checked first, so a run without a call log never walks the program headers.
    if (path == nullptr || !FromExecutable(caller)) return false;
    if (path != file) {
      if (fd >= 0) close(fd);
      fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
      // The name is stored even where open() failed: later calls then find the same name and a
      // negative descriptor, and return false without trying to open it each time.
      file = path;
      names.clear();
      counts.clear();
    }
    return fd >= 0;
  }

  void Write(const std::string& line) {
    // The line and its end go out in one write to a file opened for appending, so whatever the
    // file already holds stays in front of it.
    const std::string whole = line + "\n";
    if (write(fd, whole.data(), whole.size()) != static_cast<ssize_t>(whole.size())) return;
  }

  std::string Name(const void* handle, const char* role) {
    if (handle == nullptr) return "null";
    const auto known = names.find(handle);
    if (known != names.end()) return known->second;
    // The role counts only when a pointer is first met, and each role has its own counter, which
    // starts at 0: the second window becomes window2 even after a renderer1. Names are not dropped
    // on release, so a block that is later allocated at the same address is logged under its
    // earlier name.
    std::string name = role + std::to_string(++counts[role]);
    names[handle] = name;
    return name;
  }

 private:
  std::string file;
  int fd = -1;
  std::map<const void*, std::string> names;
  std::map<std::string, int> counts;
};

// Never destroyed: the executable may still allocate while static objects are torn down at exit.
CCallLog& Log() {
  static auto* const log = new CCallLog;
  return *log;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%" PRIx32, value);
  return text;
}

std::string Byte(Uint8 value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02x", value);
  return text;
}

std::string Quoted(const char* text) {
  return text == nullptr ? "null" : "\"" + std::string(text) + "\"";
}

// The digest of the uploaded rectangle, as the call log gives it.
std::string Digest(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
  int width = 0;
  int height = 0;
  // Without a rectangle SDL2 updates the whole texture, so the size comes from the texture itself.
  // With one, only its width and height matter, since `pixels` already points at the first pixel
  // to upload.
  if (rect != nullptr) {
    width = rect->w;
    height = rect->h;
  } else if (SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) != 0) {
    return "unknown size";
  }
  if (pixels == nullptr) return "no pixels";
  return UploadDigest(pixels, width, height, static_cast<size_t>(pitch));
}

}  // namespace

// Each wrapper keeps its own call count for OVALITH_FAIL; a failure sets the error text the way
// SDL2 does, so SDL_GetError() reports it. The caller is taken here, in the wrapper itself.
#define OVALITH_CALLER __builtin_return_address(0)
// The static makes the lookup happen once per wrapper, and decltype takes the pointer's type from
// SDL2's own declaration.
#define OVALITH_REAL(function) static const auto real = Real<decltype(&(function))>(#function)
// Expects a local `caller` to exist already, and must stand before the real call, so that a call
// failed on purpose has no effect in SDL2. `text` is evaluated only if the failure is logged. The
// static counter belongs to the wrapper the macro is expanded in.
#define OVALITH_FAIL_IF_ARMED(function, failure, text)                   \
  static int calls = 0;                                                  \
  if (FailsNow(#function, calls)) {                                      \
    SDL_SetError("%s", FailureText(#function).c_str());                  \
    if (Log().On(caller)) Log().Write((text) + " -> failed on purpose"); \
    return failure;                                                      \
  }

extern "C" {

int SDL_Init(Uint32 flags) {
  const void* caller = OVALITH_CALLER;
  OVALITH_FAIL_IF_ARMED(SDL_Init, ArmedStatus(), "SDL_Init(" + Hex(flags) + ")")
  OVALITH_REAL(SDL_Init);
  const int result = real(flags);
  if (Log().On(caller)) Log().Write("SDL_Init(" + Hex(flags) + ")");
  return result;
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  const void* caller = OVALITH_CALLER;
  // A lambda, so that the text is built, and pointers are given names, only when a line is really
  // written. The position is in hexadecimal because SDL2's special positions are bit patterns:
  // SDL_WINDOWPOS_CENTERED shows as 0x2fff0000.
  const auto text = [&] {
    return "SDL_CreateWindow(" + Quoted(title) + ", " + Hex(static_cast<uint32_t>(x)) + ", " +
           Hex(static_cast<uint32_t>(y)) + ", " + std::to_string(w) + ", " + std::to_string(h) +
           ", " + Hex(flags) + ")";
  };
  OVALITH_FAIL_IF_ARMED(SDL_CreateWindow, nullptr, text())
  OVALITH_REAL(SDL_CreateWindow);
  SDL_Window* window = real(title, x, y, w, h, flags);
  // Logged after the real call because the new handle is part of the line; a window that SDL2
  // could not create appears as null.
  if (Log().On(caller)) Log().Write(text() + " -> " + Log().Name(window, "window"));
  return window;
}

void SDL_DestroyWindow(SDL_Window* window) {
  const void* caller = OVALITH_CALLER;
  OVALITH_REAL(SDL_DestroyWindow);
  real(window);
  // The window is gone by now, but its pointer serves only as a key for the name and is not
  // followed.
  if (Log().On(caller)) Log().Write("SDL_DestroyWindow(" + Log().Name(window, "window") + ")");
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  const void* caller = OVALITH_CALLER;
  const auto text = [&] {
    return "SDL_CreateRenderer(" + Log().Name(window, "window") + ", " + std::to_string(index) +
           ", " + Hex(flags) + ")";
  };
  OVALITH_FAIL_IF_ARMED(SDL_CreateRenderer, nullptr, text())
  OVALITH_REAL(SDL_CreateRenderer);
  SDL_Renderer* renderer = real(window, index, flags);
  if (Log().On(caller)) Log().Write(text() + " -> " + Log().Name(renderer, "renderer"));
  return renderer;
}

void SDL_DestroyRenderer(SDL_Renderer* renderer) {
  const void* caller = OVALITH_CALLER;
  OVALITH_REAL(SDL_DestroyRenderer);
  real(renderer);
  if (Log().On(caller)) {
    Log().Write("SDL_DestroyRenderer(" + Log().Name(renderer, "renderer") + ")");
  }
}

void SDL_Quit() {
  const void* caller = OVALITH_CALLER;
  OVALITH_REAL(SDL_Quit);
  real();
  if (Log().On(caller)) Log().Write("SDL_Quit()");
}

void SDL_Delay(Uint32 ms) {
  const void* caller = OVALITH_CALLER;
  OVALITH_REAL(SDL_Delay);
  real(ms);
  if (Log().On(caller)) Log().Write("SDL_Delay(" + std::to_string(ms) + ")");
}

int SDL_PollEvent(SDL_Event* event) {
  const void* caller = OVALITH_CALLER;
  OVALITH_REAL(SDL_PollEvent);
  const int taken = real(event);
  // With the variable set, an empty queue still returns 0 but leaves SDL_QUIT in the event. A
  // caller that reads the event without checking the result would take it for a real quit.
  if (taken == 0 && event != nullptr && std::getenv(kStaleQuitVariable) != nullptr) {
    event->type = SDL_QUIT;
  }
  if (Log().On(caller)) {
    // The type is logged only for an event that was taken, so a planted SDL_QUIT shows as a plain
    // 0.
    Log().Write("SDL_PollEvent(event) -> " + std::to_string(taken) +
                (taken != 0 && event != nullptr ? " type " + Hex(event->type) : ""));
  }
  return taken;
}

void SDL_PumpEvents() {
  const void* caller = OVALITH_CALLER;
  OVALITH_REAL(SDL_PumpEvents);
  real();
  if (Log().On(caller)) Log().Write("SDL_PumpEvents()");
}

int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  const void* caller = OVALITH_CALLER;
  const auto text = [&] {
    return "SDL_SetRenderDrawColor(" + Log().Name(renderer, "renderer") + ", " + Byte(r) + ", " +
           Byte(g) + ", " + Byte(b) + ", " + Byte(a) + ")";
  };
  OVALITH_FAIL_IF_ARMED(SDL_SetRenderDrawColor, ArmedStatus(), text())
  OVALITH_REAL(SDL_SetRenderDrawColor);
  const int result = real(renderer, r, g, b, a);
  if (Log().On(caller)) Log().Write(text());
  return result;
}

int SDL_RenderClear(SDL_Renderer* renderer) {
  const void* caller = OVALITH_CALLER;
  const auto text = [&] { return "SDL_RenderClear(" + Log().Name(renderer, "renderer") + ")"; };
  OVALITH_FAIL_IF_ARMED(SDL_RenderClear, ArmedStatus(), text())
  OVALITH_REAL(SDL_RenderClear);
  const int result = real(renderer);
  if (Log().On(caller)) Log().Write(text());
  return result;
}

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
  const void* caller = OVALITH_CALLER;
  const auto text = [&] {
    return "SDL_CreateTexture(" + Log().Name(renderer, "renderer") + ", " + Hex(format) + ", " +
           std::to_string(access) + ", " + std::to_string(w) + ", " + std::to_string(h) + ")";
  };
  OVALITH_FAIL_IF_ARMED(SDL_CreateTexture, nullptr, text())
  OVALITH_REAL(SDL_CreateTexture);
  SDL_Texture* texture = real(renderer, format, access, w, h);
  if (Log().On(caller)) Log().Write(text() + " -> " + Log().Name(texture, "texture"));
  return texture;
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
  const void* caller = OVALITH_CALLER;
  const auto text = [&] {
    return "SDL_UpdateTexture(" + Log().Name(texture, "texture") + ", " + Log().Name(rect, "rect") +
           ", " + Log().Name(pixels, "buffer") + ", " + std::to_string(pitch) + ")";
  };
  OVALITH_FAIL_IF_ARMED(SDL_UpdateTexture, ArmedStatus(), text())
  OVALITH_REAL(SDL_UpdateTexture);
  // Written before the upload, unlike the lines of the other SDL2 wrappers; the digest is taken
  // from the caller's buffer as it is handed over.
  if (Log().On(caller)) Log().Write(text() + " " + Digest(texture, rect, pixels, pitch));
  return real(texture, rect, pixels, pitch);
}

void SDL_DestroyTexture(SDL_Texture* texture) {
  const void* caller = OVALITH_CALLER;
  OVALITH_REAL(SDL_DestroyTexture);
  real(texture);
  if (Log().On(caller)) Log().Write("SDL_DestroyTexture(" + Log().Name(texture, "texture") + ")");
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                   const SDL_Rect* dstrect) {
  const void* caller = OVALITH_CALLER;
  const auto text = [&] {
    return "SDL_RenderCopy(" + Log().Name(renderer, "renderer") + ", " +
           Log().Name(texture, "texture") + ", " + Log().Name(srcrect, "rect") + ", " +
           Log().Name(dstrect, "rect") + ")";
  };
  OVALITH_FAIL_IF_ARMED(SDL_RenderCopy, ArmedStatus(), text())
  OVALITH_REAL(SDL_RenderCopy);
  const int result = real(renderer, texture, srcrect, dstrect);
  if (Log().On(caller)) Log().Write(text());
  return result;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  const void* caller = OVALITH_CALLER;
  OVALITH_REAL(SDL_RenderPresent);
  real(renderer);
  if (Log().On(caller)) {
    Log().Write("SDL_RenderPresent(" + Log().Name(renderer, "renderer") + ")");
  }
  // Counts presents from any caller, whether or not there is a call log. It comes after the real
  // call, so a reader who sees a count of 5 knows that the fifth present has returned.
  static long presents = 0;
  static const char* path = std::getenv(kPresentsVariable);
  // Path and descriptor are settled at the first present; changing the variable later has no
  // effect, whereas the call log looks its path up on each call.
  static const int fd = path == nullptr ? -1 : open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // Fixed width, so that each count overwrites the last whole.
  char count[24];
  // The seventh present writes 19 spaces, a 7 and a line end, 21 bytes at offset 0, and a reader
  // that extracts a number skips the spaces.
  const int length = std::snprintf(count, sizeof count, "%20ld\n", ++presents);
  if (pwrite(fd, count, static_cast<size_t>(length), 0) != length) return;
}

Uint64 SDL_GetPerformanceCounter() {
  const void* caller = OVALITH_CALLER;
  OVALITH_REAL(SDL_GetPerformanceCounter);
  const char* set = std::getenv(kCounterVariable);
  // A set value replaces the clock altogether: each call returns the same number, so the time
  // between two calls comes out as 0 while the variable is unchanged.
  const Uint64 counter = set != nullptr ? std::strtoull(set, nullptr, 10) : real();
  if (Log().On(caller)) Log().Write("SDL_GetPerformanceCounter()");
  return counter;
}

Uint64 SDL_GetPerformanceFrequency() {
  const void* caller = OVALITH_CALLER;
  OVALITH_REAL(SDL_GetPerformanceFrequency);
  const char* set = std::getenv(kFrequencyVariable);
  // Read separately from the counter, so a test can fix either one and leave the other real.
  const Uint64 frequency = set != nullptr ? std::strtoull(set, nullptr, 10) : real();
  if (Log().On(caller)) Log().Write("SDL_GetPerformanceFrequency()");
  return frequency;
}

}  // extern "C"

// The frame buffer's allocation and release, so that the log shows when they happen among the
// SDL2 calls; everything else passes straight on to the next operator new[] and delete[].
void* operator new[](std::size_t size) {
  const void* caller = OVALITH_CALLER;
  // The lookup needs the mangled name of operator new[]; the final m stands for unsigned long,
  // which is what size_t is on 64-bit Linux.
  static const auto real = Real<void* (*)(std::size_t)>("_Znam");
  void* block = real(size);
  // Building the line allocates too, but strings and maps use the plain operator new, which is not
  // wrapped here, so logging does not come back into this function.
  if (Log().On(caller)) {
    Log().Write("new[](" + std::to_string(size) + ") -> " + Log().Name(block, "buffer"));
  }
  return block;
}

void operator delete[](void* block) noexcept {
  const void* caller = OVALITH_CALLER;
  static const auto real = Real<void (*)(void*)>("_ZdaPv");
  // Logged while the block is still allocated, before the real release; a null pointer is logged
  // as null and passed on like the rest.
  if (Log().On(caller)) Log().Write("delete[](" + Log().Name(block, "buffer") + ")");
  real(block);
}

void operator delete[](void* block, std::size_t size) noexcept {
  const void* caller = OVALITH_CALLER;
  // The compiler may call this sized form instead of the plain one, so both are wrapped. They
  // write the same line, without the size, so the log does not depend on which was chosen.
  static const auto real = Real<void (*)(void*, std::size_t)>("_ZdaPvm");
  if (Log().On(caller)) Log().Write("delete[](" + Log().Name(block, "buffer") + ")");
  real(block, size);
}
