#include "support/xlib_exit.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct CodeRange {
  uintptr_t begin = 0;
  uintptr_t end = 0;
};

// Where _XDefaultIOError lies in process `pid`: its offset and size in libX11, read from this
// process, which maps the same file, added to where `pid` maps that file. Looked up in libX11
// itself, since a non-PIE test binary's own address for it would be its PLT entry.
CodeRange XlibIOErrorHandlerIn(pid_t pid) {
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  void* handler = x11 == nullptr ? nullptr : dlsym(x11, "_XDefaultIOError");
  if (x11 != nullptr) dlclose(x11);
  Dl_info info;
  void* symbol = nullptr;
  struct stat file;
  if (handler == nullptr || dladdr1(handler, &info, &symbol, RTLD_DL_SYMENT) == 0 ||
      symbol == nullptr || stat(info.dli_fname, &file) != 0) {
    return {};
  }
  const uintptr_t offset =
      reinterpret_cast<uintptr_t>(handler) - reinterpret_cast<uintptr_t>(info.dli_fbase);
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range;
    std::string permissions;
    std::string fileOffset;
    std::string device;
    ino_t inode = 0;
    fields >> range >> permissions >> fileOffset >> device >> inode;
    if (!fields || inode != file.st_ino || std::stoull(fileOffset, nullptr, 16) != 0) continue;
    const uintptr_t base = std::stoull(range, nullptr, 16);
    return {base + offset, base + offset + static_cast<const ElfW(Sym)*>(symbol)->st_size};
  }
  return {};
}

// The stack pointer of a thread blocked in a system call, the next to last field of its
// syscall file; 0 while it runs.
uintptr_t StackPointer(const fs::path& task) {
  std::ifstream file(task / "syscall");
  std::vector<std::string> fields;
  for (std::string field; file >> field;) fields.push_back(field);
  return fields.size() < 3 ? 0 : std::stoull(fields[fields.size() - 2], nullptr, 16);
}

// Whether the live part of a stack, from `sp` up, holds a return address into `code`.
bool StackReturnsInto(int memory, uintptr_t sp, CodeRange code) {
  constexpr uintptr_t kScanned = uintptr_t{256} * 1024;
  std::vector<uintptr_t> words(512);
  const size_t chunk = words.size() * sizeof(uintptr_t);
  for (uintptr_t at = sp & ~uintptr_t{7}; at < sp + kScanned; at += chunk) {
    const ssize_t n = pread(memory, words.data(), chunk, static_cast<off_t>(at));
    if (n <= 0) return false;
    for (size_t i = 0; i < static_cast<size_t>(n) / sizeof(uintptr_t); ++i) {
      if (words[i] >= code.begin && words[i] < code.end) return true;
    }
  }
  return false;
}

}  // namespace

std::string ThreadInXlibExit(pid_t pid) {
  const CodeRange handler = XlibIOErrorHandlerIn(pid);
  const fs::path process = "/proc/" + std::to_string(pid);
  const int memory = open((process / "mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (handler.begin == 0 || memory < 0) {
    if (memory >= 0) close(memory);
    return "";
  }
  std::string found;
  std::error_code error;
  for (const fs::directory_entry& task : fs::directory_iterator(process / "task", error)) {
    const uintptr_t sp = StackPointer(task.path());
    if (sp == 0 || !StackReturnsInto(memory, sp, handler)) continue;
    std::ifstream name(task.path() / "comm");
    std::string comm;
    std::getline(name, comm);
    found = "thread " + task.path().filename().string() + " (" + comm + ")";
    break;
  }
  close(memory);
  return found;
}
