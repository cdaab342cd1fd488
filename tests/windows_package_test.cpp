// The Windows downloads that scripts/package-windows.sh makes, under Wine, each test in a fresh
// prefix of its own: the program started as a double-click starts it, the zip unpacked and run,
// and the installer's silent install, its shortcut and its silent uninstall. What Windows' own
// calls see of the files is read by tests/tools/windows_probe.cpp, run under Wine too.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/on_display.h"
#include "support/picture.h"
#include "support/tool.h"
#include "support/unavailable.h"
#include "support/wine.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kVersion = OVALITH_VERSION;
constexpr const char* kPublisher = OVALITH_PUBLISHER;
constexpr const char* kCopyright = OVALITH_COPYRIGHT;
constexpr const char* kFailureLine = "Error in CSDL::Init : bogus not available\r\n";

// Where the zip is unpacked, as a user would, and where the installer puts the program and its
// shortcut.
const std::string kUnpacked =
    std::string("C:\\users\\Public\\Downloads\\Ovalith-") + kVersion + "-win64";
constexpr const char* kInstallFolder = "C:\\Program Files\\Ovalith";
constexpr const char* kShortcut =
    "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Ovalith.lnk";
// The installer's key in the registry's native (64-bit) view, as system.reg writes its name.
constexpr const char* kUninstallKey =
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Ovalith]";
constexpr const char* kWow64UninstallKey =
    "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Ovalith]";
// What the downloads hold, in the zip's order.
const std::vector<std::string> kFiles = {"ovalith.exe", "LICENSE.txt", "README.txt"};

std::string ZipPath() {
  return std::string(OVALITH_WINDOWS_PACKAGE_DIR) + "/Ovalith-" + kVersion + "-win64.zip";
}
std::string SetupPath() {
  return std::string(OVALITH_WINDOWS_PACKAGE_DIR) + "/Ovalith-" + kVersion + "-win64-setup.exe";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool WriteFile(const fs::path& path, const std::string& text) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  std::ofstream file(path, std::ios::binary);
  file << text;
  return static_cast<bool>(file);
}

// `text` with each LF made CRLF, as Windows ends a line.
std::string WithCrlf(const std::string& text) {
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

// Whether each line of `text` ends in CRLF, the last one too, and no CR stands alone.
bool EachLineEndsInCrlf(const std::string& text) {
  if (text.empty() || text.back() != '\n') return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return true;
}

// What the probe prints of `command` and `file` (a Unix path): its lines, without their CRLF.
std::vector<std::string> Probe(CWineDisplay& wine, const std::string& command,
                               const std::string& file, std::string& outcome) {
  CChild probe;
  wine.Run(probe, {WindowsProbe(), command, file});
  outcome = probe.Outcome();
  std::vector<std::string> lines;
  std::istringstream in(probe.output);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The empty reason where the Wine kind can run here and each of `files` is there.
std::string Unavailable(const std::vector<std::string>& files) {
  std::string reason = WineKind().unavailable();
  if (!reason.empty()) return reason;
  for (const std::string& file : files) {
    if (!fs::exists(file)) return file + " is missing: scripts/package-windows.sh makes it";
  }
  return "";
}

// The zip unpacked into `wine`'s prefix by Info-ZIP, as any unzip would.
bool Unpack(CWineDisplay& wine) {
  const fs::path into = wine.UnixPath(kUnpacked);
  std::error_code error;
  fs::create_directories(into, error);
  CChild unzip;
  if (!RunQuietly(unzip, {FindExecutable("unzip"), "-q", ZipPath(), "-d", into.string()},
                  CleanEnvironment({}))) {
    std::cerr << "unzip " << ZipPath() << ": " << unzip.Outcome() << "\n";
    return false;
  }
  return true;
}

// The installer run silently in `wine`'s prefix, and the prefix's wineserver waited for, so that
// its registry is written out. Its status says nothing: a 32-bit NSIS installer, which this
// 64-bit Wine cannot run, still exits with 0 having installed nothing. What it installed does.
bool InstallSilently(CWineDisplay& wine) {
  CChild setup;
  wine.Run(setup, {SetupPath(), "/S"});
  return wine.AwaitServerEnd();
}

// The program started as Explorer starts it on a double-click, by the shell (start), which
// waits for it here (/wait) and ends with its status.
std::unique_ptr<CDisplay> MakeDoubleClicked() {
  auto wine = std::make_unique<CWineDisplay>();
  wine->command = {"start", "/wait", "/unix", WindowsExe()};
  wine->startedImage = "ovalith.exe";
  return wine;
}
std::string DoubleClickUnavailable() { return Unavailable({}); }

// The zip's program, unpacked into a folder of downloads.
std::unique_ptr<CDisplay> MakeUnpacked() {
  auto wine = std::make_unique<CWineDisplay>();
  wine->prepare = [](CWineDisplay& prefix) { return Unpack(prefix); };
  wine->command = {kUnpacked + "\\ovalith.exe"};
  return wine;
}
std::string UnpackedUnavailable() {
  if (FindExecutable("unzip").empty()) return "unzip is not installed";
  return Unavailable({ZipPath()});
}

// The installed program, started through its Start-menu shortcut, which the shell's link
// object reads (the probe's run-shortcut): its own process, whose status the probe ends with.
std::unique_ptr<CDisplay> MakeInstalled() {
  auto wine = std::make_unique<CWineDisplay>();
  wine->prepare = [](CWineDisplay& prefix) { return InstallSilently(prefix); };
  wine->command = {WindowsProbe(), "run-shortcut", kShortcut};
  wine->startedImage = "ovalith.exe";
  return wine;
}
std::string InstalledUnavailable() { return Unavailable({SetupPath(), WindowsProbe()}); }

CDisplayKind KindOf(const char* name, std::unique_ptr<CDisplay> (*make)(),
                    std::string (*unavailable)()) {
  CDisplayKind kind = WineKind();
  kind.name = name;
  kind.make = make;
  kind.unavailable = unavailable;
  return kind;
}
const CDisplayKind& DoubleClickedKind() {
  static const CDisplayKind kind =
      KindOf("WineDoubleClicked", MakeDoubleClicked, DoubleClickUnavailable);
  return kind;
}
const CDisplayKind& UnpackedKind() {
  static const CDisplayKind kind = KindOf("WineUnpacked", MakeUnpacked, UnpackedUnavailable);
  return kind;
}
const CDisplayKind& InstalledKind() {
  static const CDisplayKind kind = KindOf("WineInstalled", MakeInstalled, InstalledUnavailable);
  return kind;
}

// A viewable top-level window of a Windows program, as a user would see it: Wine names each
// window's class after its program's image ("ovalith.exe", "conhost.exe" for a console). Wine's
// own helper windows, one pixel and no class, are none.
struct CShownWindow {
  Window id;
  std::string title;
  std::string program;
  int width;
  int height;
};

// The class of a window's WM_CLASS, its second word; empty where it has none.
std::string ClassOf(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(display, "WM_CLASS", False);
  const Atom string = XInternAtom(display, "STRING", False);
  if (XGetWindowProperty(display, window, property, 0, 1024, False, string, &type, &format, &items,
                         &left, &data) != Success ||
      data == nullptr) {
    return "";
  }
  const std::string words(reinterpret_cast<const char*>(data), items);
  XFree(data);
  const size_t end = words.find('\0');
  return end == std::string::npos ? "" : words.substr(end + 1, words.find('\0', end + 1) - end - 1);
}

std::vector<CShownWindow> ShownWindows(Display* display) {
  std::vector<CShownWindow> shown;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return shown;
  }
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
        attributes.map_state != IsViewable) {
      continue;
    }
    const std::string program = ClassOf(display, children[i]);
    if (program.empty()) continue;
    char* name = nullptr;
    std::string title;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      title = name;
      XFree(name);
    }
    shown.push_back({children[i], title, program, attributes.width, attributes.height});
  }
  if (children != nullptr) XFree(children);
  return shown;
}

std::string Describe(const std::vector<CShownWindow>& shown) {
  std::string text;
  for (const CShownWindow& window : shown) {
    if (!text.empty()) text += ", ";
    text += "\"" + window.title + "\" of " + window.program + ", " + std::to_string(window.width) +
            " x " + std::to_string(window.height);
  }
  return text;
}

// The `size` x `size` image of the window's _NET_WM_ICON, the icon that a window manager shows
// for it, as 0xAARRGGBB words row by row; empty where it has none of that size.
std::vector<uint32_t> WindowIcon(Display* display, Window window, int size) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  std::vector<uint32_t> icon;
  const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
  const Atom cardinal = XInternAtom(display, "CARDINAL", False);
  if (XGetWindowProperty(display, window, property, 0, LONG_MAX, False, cardinal, &type, &format,
                         &items, &left, &data) != Success ||
      data == nullptr) {
    return icon;
  }
  // Format 32 comes as longs, whatever their size.
  const auto* words = reinterpret_cast<const unsigned long*>(data);
  for (unsigned long at = 0; at + 2 <= items;) {
    const unsigned long width = words[at];
    const unsigned long height = words[at + 1];
    const unsigned long pixels = width * height;
    if (at + 2 + pixels > items) break;
    if (width == static_cast<unsigned long>(size) && height == width) {
      for (unsigned long i = 0; i < pixels; ++i) {
        icon.push_back(static_cast<uint32_t>(words[at + 2 + i]));
      }
      break;
    }
    at += 2 + pixels;
  }
  XFree(data);
  return icon;
}

// The desktop icon of `size`, data/icons/hicolor/<size>x<size>/apps/ovalith.png, decoded by
// ImageMagick, opaque.
std::vector<uint32_t> DesktopIcon(int size) {
  const std::string side = std::to_string(size);
  const std::vector<CPicture> frames =
      DecodeImage(std::string(OVALITH_SOURCE_DIR) + "/data/icons/hicolor/" + side + "x" + side +
                  "/apps/ovalith.png");
  if (frames.size() != 1) return {};
  return frames.front().pixels;
}

// The values of `key` (as system.reg names it) in a prefix's .reg file: each value's name, and
// its data as Wine writes it ("\"text\"", "dword:00000001"); empty where the key is not there.
std::map<std::string, std::string> RegistryValues(const fs::path& file, const std::string& key) {
  std::map<std::string, std::string> values;
  std::istringstream in(ReadFile(file));
  std::string line;
  bool inKey = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      inKey = line.compare(0, key.size(), key) == 0 &&
              (line.size() == key.size() || line[key.size()] == ' ');
      continue;
    }
    if (!inKey || line.empty() || line[0] != '"') continue;
    const size_t equals = line.find("\"=");
    if (equals == std::string::npos) continue;
    values[line.substr(1, equals - 1)] = line.substr(equals + 2);
  }
  return values;
}

// A value of a .reg file as the string it holds: "\"C:\\\\x\"" is C:\x.
std::string RegistryString(const std::string& data) {
  if (data.size() < 2 || data.front() != '"' || data.back() != '"') return "not a string: " + data;
  std::string text;
  for (size_t i = 1; i + 1 < data.size(); ++i) {
    if (data[i] == '\\' && i + 2 < data.size()) ++i;
    text += data[i];
  }
  return text;
}

class WinePackages : public OnDisplay {
 protected:
  CWineDisplay& Wine() { return static_cast<CWineDisplay&>(*display); }
  // A fresh prefix, started as the Wine kind is, for the tests that start no program.
  void StartPrefix() {
    static const CDisplayKind kWine = WineKind();
    shownOn = &kWine;
    RequireKind(kWine);
    if (IsSkipped() || HasFatalFailure()) return;
    display = std::make_unique<CWineDisplay>();
    ASSERT_TRUE(display->Start()) << "Wine did not start";
  }
  // The tested program, which the downloads must hold byte for byte.
  std::string TestedProgram() { return ReadFile(WindowsExe()); }
};

// The program as it ships, the zip and the installer.
class WineProgram : public WinePackages {};
class WineZip : public WinePackages {};
class WineInstaller : public WinePackages {};

// The GUI subsystem: started by the shell as a double-click starts it, the program opens only
// its own window, with no console beside it, and the window shows the application icon. It
// still draws the whole trace, and ends with status 0 at the window system's close.
TEST_F(WineProgram, DoubleClickedOpensOnlyItsWindowWithTheApplicationIcon) {
  TryWhileByChance([this](std::string& chance) {
    Open(DoubleClickedKind());
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(AwaitFinishedTrace(), "");
    Display* x = XOpenDisplay(Wine().DisplayName().c_str());
    ASSERT_NE(x, nullptr);
    const std::vector<CShownWindow> shown = ShownWindows(x);
    EXPECT_EQ(Describe(shown), "\"Ovalith\" of ovalith.exe, 640 x 480");
    ASSERT_FALSE(shown.empty());
    const std::vector<uint32_t> icon = WindowIcon(x, shown.front().id, 32);
    XCloseDisplay(x);
    ASSERT_EQ(icon.size(), 32U * 32U) << "no 32 x 32 icon on the window";
    EXPECT_EQ(DescribeDifference(icon, DesktopIcon(32), 32), "");
    display->RequestClose();
    ExpectCleanEndOfClose(chance);
  });
}

// Windows' own calls read the program's version resource, made of project(VERSION) and LICENSE,
// and find its icon.
TEST_F(WineProgram, WindowsReadsItsVersionAndIcon) {
  StartPrefix();
  if (IsSkipped() || HasFatalFailure()) return;
  if (!fs::exists(WindowsProbe())) OVALITH_UNAVAILABLE(WindowsProbe() + " is missing");
  std::string outcome;
  const std::vector<std::string> version = Probe(Wine(), "version", WindowsExe(), outcome);
  EXPECT_EQ(outcome, "exit 0");
  const std::vector<std::string> expected = {std::string("FixedFileVersion=") + kVersion + ".0",
                                             std::string("CompanyName=") + kPublisher,
                                             "FileDescription=Ovalith",
                                             std::string("FileVersion=") + kVersion,
                                             std::string("LegalCopyright=") + kCopyright,
                                             "ProductName=Ovalith",
                                             std::string("ProductVersion=") + kVersion};
  EXPECT_EQ(version, expected);
  EXPECT_EQ(Probe(Wine(), "icons", WindowsExe(), outcome), std::vector<std::string>{"icons=1"});
}

// The zip holds the tested program byte for byte, the licence and a README, with CRLF line
// ends, at its top level and nothing else.
TEST_F(WineZip, HoldsTheTestedProgramAndItsTextsAtItsTopLevel) {
  const std::string unavailable = UnpackedUnavailable();
  if (!unavailable.empty()) OVALITH_UNAVAILABLE(unavailable);
  CChild list;
  ASSERT_TRUE(RunQuietly(list, {FindExecutable("unzip"), "-Z1", ZipPath()}, CleanEnvironment({})))
      << list.Outcome();
  EXPECT_EQ(list.output, "ovalith.exe\nLICENSE.txt\nREADME.txt\n");
  std::map<std::string, std::string> held;
  for (const std::string& file : kFiles) {
    CChild unzip;
    ASSERT_TRUE(
        RunQuietly(unzip, {FindExecutable("unzip"), "-p", ZipPath(), file}, CleanEnvironment({})))
        << file;
    held[file] = unzip.output;
  }
  EXPECT_TRUE(held["ovalith.exe"] == TestedProgram())
      << "the zip's ovalith.exe is not " << WindowsExe();
  EXPECT_EQ(held["LICENSE.txt"], WithCrlf(ReadFile(std::string(OVALITH_SOURCE_DIR) + "/LICENSE")));
  const std::string& readme = held["README.txt"];
  EXPECT_TRUE(EachLineEndsInCrlf(readme)) << "README.txt has a line end that is not CRLF";
  EXPECT_NE(readme.find(std::string("Ovalith ") + kVersion + " for Windows"), std::string::npos);
  EXPECT_NE(readme.find("ovalith.exe"), std::string::npos);
}

// Unpacked, the zip's program draws the exact finished picture, and the window system's close
// ends it with status 0.
TEST_F(WineZip, UnpackedShowsTheExactPictureAndClosesWithStatusZero) {
  TryWhileByChance([this](std::string& chance) {
    Open(UnpackedKind());
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_EQ(display->Title(), "Ovalith");
    ASSERT_EQ(AwaitFinishedTrace(), "");
    display->RequestClose();
    ExpectCleanEndOfClose(chance);
  });
}

// A windowed program still has the standard output it is given: the failure line reaches a
// pipe, and a file that a batch file redirects it to, with status 1 both ways.
TEST_F(WineZip, UnpackedItsFailureLineReachesARedirectedOutput) {
  TryWhileByChance([this](std::string& chance) {
    ExpectFailingStart(UnpackedKind(), kFailureLine, chance);
    if (IsSkipped() || HasFatalFailure() || !chance.empty()) return;

    const std::string batch = "C:\\users\\Public\\ovalith-redirected.bat";
    const std::string file = "C:\\users\\Public\\ovalith.txt";
    ASSERT_TRUE(WriteFile(Wine().UnixPath(batch), "@echo off\r\n\"" + kUnpacked +
                                                      "\\ovalith.exe\" > \"" + file +
                                                      "\"\r\nexit /b %ERRORLEVEL%\r\n"));
    CChild cmd;
    Wine().Run(cmd, {"cmd", "/c", batch}, {"SDL_VIDEODRIVER=bogus"});
    EXPECT_EQ(cmd.Outcome(), "exit 1") << "the batch file's status";
    EXPECT_EQ(ReadFile(Wine().UnixPath(file)), kFailureLine);
  });
}

// The installer is 64-bit, and Windows reads its own version resource.
TEST_F(WineInstaller, IsA64BitProgramWithAVersionOfItsOwn) {
  StartPrefix();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string unavailable = InstalledUnavailable();
  if (!unavailable.empty()) OVALITH_UNAVAILABLE(unavailable);
  // The PE header's machine: 0x8664 is x86-64, 0x14c a 32-bit x86.
  const std::string setup = ReadFile(SetupPath());
  ASSERT_GT(setup.size(), 0x40U);
  const auto byte = [&](size_t at) {
    return static_cast<unsigned>(static_cast<uint8_t>(setup[at]));
  };
  const size_t header = byte(0x3c) | byte(0x3d) << 8U | byte(0x3e) << 16U | byte(0x3f) << 24U;
  ASSERT_LT(header + 6, setup.size());
  EXPECT_EQ(setup.substr(header, 4), std::string("PE\0\0", 4));
  EXPECT_EQ(byte(header + 4) | byte(header + 5) << 8U, 0x8664U);
  std::string outcome;
  const std::vector<std::string> version = Probe(Wine(), "version", SetupPath(), outcome);
  EXPECT_EQ(outcome, "exit 0");
  const std::vector<std::string> expected = {
      std::string("FixedFileVersion=") + kVersion + ".0",
      std::string("CompanyName=") + kPublisher,
      std::string("FileDescription=Ovalith ") + kVersion + " Setup",
      std::string("FileVersion=") + kVersion,
      std::string("LegalCopyright=") + kCopyright,
      "ProductName=Ovalith",
      std::string("ProductVersion=") + kVersion};
  EXPECT_EQ(version, expected);
}

// A silent install puts the three files and the uninstaller into Program Files\Ovalith, one
// shortcut into the Start menu of all users, and the program's entry into Windows' list of
// installed programs, every value of it, in the registry's 64-bit view.
TEST_F(WineInstaller, InstallsSilentlyTheFilesTheShortcutAndEveryRegistryValue) {
  StartPrefix();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string unavailable = InstalledUnavailable();
  if (!unavailable.empty()) OVALITH_UNAVAILABLE(unavailable);
  ASSERT_TRUE(InstallSilently(Wine())) << "the prefix's wineserver did not end";

  const fs::path folder = Wine().UnixPath(kInstallFolder);
  EXPECT_TRUE(ReadFile(folder / "ovalith.exe") == TestedProgram())
      << "the installed ovalith.exe is not " << WindowsExe();
  EXPECT_EQ(ReadFile(folder / "LICENSE.txt"),
            WithCrlf(ReadFile(std::string(OVALITH_SOURCE_DIR) + "/LICENSE")));
  EXPECT_NE(ReadFile(folder / "README.txt").find(std::string("Ovalith ") + kVersion),
            std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(folder / "uninstall.exe"));
  std::vector<std::string> installed;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    installed.push_back(entry.path().filename().string());
  }
  std::sort(installed.begin(), installed.end());
  EXPECT_EQ(installed, (std::vector<std::string>{"LICENSE.txt", "README.txt", "ovalith.exe",
                                                 "uninstall.exe"}));
  EXPECT_TRUE(fs::is_regular_file(Wine().UnixPath(kShortcut))) << "no shortcut " << kShortcut;

  const std::map<std::string, std::string> values =
      RegistryValues(Wine().Prefix() / "system.reg", kUninstallKey);
  ASSERT_FALSE(values.empty()) << "no key " << kUninstallKey << " in system.reg";
  const auto text = [&](const char* name) {
    return values.count(name) != 0 ? RegistryString(values.at(name)) : "missing";
  };
  const auto number = [&](const char* name) {
    return values.count(name) != 0 ? values.at(name) : "missing";
  };
  const std::string install = kInstallFolder;
  EXPECT_EQ(text("DisplayName"), "Ovalith");
  EXPECT_EQ(text("DisplayVersion"), kVersion);
  EXPECT_EQ(text("Publisher"), kPublisher);
  EXPECT_EQ(text("DisplayIcon"), install + "\\ovalith.exe,0");
  EXPECT_EQ(text("InstallLocation"), install);
  EXPECT_EQ(text("UninstallString"), "\"" + install + "\\uninstall.exe\"");
  EXPECT_EQ(text("QuietUninstallString"), "\"" + install + "\\uninstall.exe\" /S");
  EXPECT_EQ(number("NoModify"), "dword:00000001");
  EXPECT_EQ(number("NoRepair"), "dword:00000001");
  // In KiB: what the three files take, each rounded up to a whole KiB, as NSIS counts them.
  unsigned long kibibytes = 0;
  for (const std::string& file : kFiles) {
    kibibytes += (fs::file_size(folder / file, error) + 1023) / 1024;
  }
  std::ostringstream size;
  size << "dword:" << std::hex << std::setw(8) << std::setfill('0') << kibibytes;
  EXPECT_EQ(number("EstimatedSize"), size.str());
  EXPECT_EQ(values.size(), 10U);
  EXPECT_TRUE(RegistryValues(Wine().Prefix() / "system.reg", kWow64UninstallKey).empty())
      << "the key is in the 32-bit view too";
}

// Started through its Start-menu shortcut, the installed program draws the exact finished
// picture, and the window system's close ends it with status 0.
TEST_F(WineInstaller, InstalledProgramStartedThroughItsShortcutShowsTheExactPicture) {
  TryWhileByChance([this](std::string& chance) {
    Open(InstalledKind());
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_EQ(display->Title(), "Ovalith");
    ASSERT_EQ(AwaitFinishedTrace(), "");
    display->RequestClose();
    ExpectCleanEndOfClose(chance);
  });
}

// The uninstaller that the registry names for a quiet uninstall leaves nothing of the install:
// no file, no folder, no shortcut, no key. It finishes from a copy of itself in %TEMP%, which
// the wait for the prefix's wineserver waits for.
TEST_F(WineInstaller, UninstallsSilentlyLeavingNoFileShortcutOrKey) {
  StartPrefix();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string unavailable = InstalledUnavailable();
  if (!unavailable.empty()) OVALITH_UNAVAILABLE(unavailable);
  ASSERT_TRUE(InstallSilently(Wine())) << "the prefix's wineserver did not end";
  const fs::path registry = Wine().Prefix() / "system.reg";
  const std::map<std::string, std::string> values = RegistryValues(registry, kUninstallKey);
  ASSERT_EQ(values.count("QuietUninstallString"), 1U) << "not installed";
  // "C:\...\uninstall.exe" /S, as Windows runs it.
  const std::string quiet = RegistryString(values.at("QuietUninstallString"));
  const size_t closing = quiet.find('"', 1);
  ASSERT_TRUE(quiet[0] == '"' && closing != std::string::npos) << quiet;
  CChild uninstall;
  Wine().Run(uninstall, {quiet.substr(1, closing - 1), quiet.substr(closing + 2)});
  ASSERT_TRUE(Wine().AwaitServerEnd()) << "the prefix's wineserver did not end";

  std::error_code error;
  EXPECT_FALSE(fs::exists(Wine().UnixPath(kInstallFolder), error)) << kInstallFolder << " is left";
  EXPECT_FALSE(fs::exists(Wine().UnixPath(kShortcut), error)) << kShortcut << " is left";
  EXPECT_TRUE(RegistryValues(registry, kUninstallKey).empty()) << kUninstallKey << " is left";
  EXPECT_EQ(ReadFile(registry).find("Uninstall\\\\Ovalith]"), std::string::npos)
      << "the key is left, empty";
}

}  // namespace
