// What Windows' own calls see of the Windows downloads, for the tests under Wine: a Windows
// console program that the Windows build makes beside ovalith.exe (cmake/Windows.cmake) and
// never installs. It prints UTF-8 lines on stdout and ends with status 0, or 2 on any failure,
// having said why:
//   version FILE        the version resource as GetFileVersionInfo and VerQueryValue read it:
//                       "FixedFileVersion=1.0.0.0" from the fixed part, then NAME=VALUE for
//                       each string of its first translation
//   icons FILE          "icons=N": how many icons ExtractIconEx finds in FILE
//   run-shortcut LINK   starts what the shortcut points to as Explorer does, read by the shell's
//                       own link object (its target, arguments, folder and window state), waits
//                       for it and ends with its status
// Elsewhere than in the Windows build, as for the lint, it is empty.
#ifdef _WIN32

#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kFailed = 2;

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return "";
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.resize(static_cast<size_t>(size - 1));
  return utf8;
}

int Fail(const std::string& what) {
  std::printf("windows_probe: %s (error %lu)\n", what.c_str(), GetLastError());
  return kFailed;
}

int Version(const wchar_t* file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
  if (size == 0) return Fail("GetFileVersionInfoSize found no version resource");
  std::vector<unsigned char> info(size);
  if (!GetFileVersionInfoW(file, 0, size, info.data())) return Fail("GetFileVersionInfo failed");
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
    return Fail("no fixed version information");
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  std::printf("FixedFileVersion=%d.%d.%d.%d\n", HIWORD(fixed->dwFileVersionMS),
              LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
              LOWORD(fixed->dwFileVersionLS));
  if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
      length < 2 * sizeof(WORD)) {
    return Fail("no translation");
  }
  const auto* translation = static_cast<const WORD*>(value);
  wchar_t block[64];
  swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
  for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"LegalCopyright",
                              L"ProductName", L"ProductVersion"}) {
    const std::wstring path = std::wstring(block) + name;
    if (VerQueryValueW(info.data(), path.c_str(), &value, &length) && length > 0) {
      std::printf("%s=%s\n", Utf8(name).c_str(), Utf8(static_cast<const wchar_t*>(value)).c_str());
    }
  }
  return 0;
}

int Icons(const wchar_t* file) {
  std::printf("icons=%u\n", ExtractIconExW(file, -1, nullptr, nullptr, 0));
  return 0;
}

int RunShortcut(const wchar_t* link) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return Fail("no COM");
  IShellLinkW* shortcut = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&shortcut)))) {
    return Fail("no shell link object");
  }
  IPersistFile* file = nullptr;
  if (FAILED(shortcut->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) ||
      FAILED(file->Load(link, STGM_READ))) {
    return Fail("cannot read the shortcut " + Utf8(link));
  }
  wchar_t target[MAX_PATH] = L"";
  wchar_t arguments[4096] = L"";
  wchar_t folder[MAX_PATH] = L"";
  int show = SW_SHOWNORMAL;
  if (FAILED(shortcut->GetPath(target, MAX_PATH, nullptr, 0)) || target[0] == L'\0') {
    return Fail("the shortcut has no target");
  }
  shortcut->GetArguments(arguments, 4096);
  shortcut->GetWorkingDirectory(folder, MAX_PATH);
  shortcut->GetShowCmd(&show);
  SHELLEXECUTEINFOW start = {};
  start.cbSize = sizeof start;
  start.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  start.lpFile = target;
  start.lpParameters = arguments;
  start.lpDirectory = folder[0] != L'\0' ? folder : nullptr;
  start.nShow = show;
  if (!ShellExecuteExW(&start) || start.hProcess == nullptr) {
    return Fail("cannot start " + Utf8(target));
  }
  WaitForSingleObject(start.hProcess, INFINITE);
  DWORD status = kFailed;
  GetExitCodeProcess(start.hProcess, &status);
  return static_cast<int>(status);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv != nullptr && argc == 3) {
    const std::wstring command = argv[1];
    if (command == L"version") return Version(argv[2]);
    if (command == L"icons") return Icons(argv[2]);
    if (command == L"run-shortcut") return RunShortcut(argv[2]);
  }
  std::printf("usage: windows_probe version|icons|run-shortcut FILE\n");
  return kFailed;
}

#endif  // _WIN32
