#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/browser_display.h"
#include "support/child.h"
#include "support/display.h"
#include "support/each_kind.h"
#include "support/on_display.h"
#include "support/picture.h"
#include "support/program_watch.h"
#include "support/trace.h"

namespace fs = std::filesystem;

namespace {

// The page itself, in each browser: what a person sees of the program beyond its canvas.
class Page : public OnDisplay, public ::testing::WithParamInterface<CDisplayKind> {
 protected:
  // Starts the page with the program given `environment`; the driver stays after the program
  // ends, to be asked about the page.
  void OpenPage(const std::vector<std::string>& environment = {}, int scale = 1) {
    std::unique_ptr<CBrowserDisplay> made = GetParam().makeBrowser();
    browser = made.get();
    browser->SetLinger(true);
    browser->SetScale(scale);
    Launch(GetParam(), {}, environment, std::move(made));
  }

  std::string Ask(const std::string& request) {
    std::string answer;
    EXPECT_TRUE(browser->Ask(request, answer)) << request << ": " << answer;
    return answer;
  }
  // The page's status line once it has one other than `passing` ("loading", "running"), for
  // as long as the program goes on as the watch follows it.
  std::string AwaitStatusOtherThan(const std::set<std::string>& passing) {
    std::string status;
    watch->AwaitInTrace(
        kTraceSegments, [&] { return passing.count(status = Ask("status")) == 0; },
        milliseconds(20));
    return status;
  }
  nlohmann::json Evaluate(const std::string& expression) {
    return nlohmann::json::parse(Ask("evaluate " + expression), nullptr, false);
  }

  CBrowserDisplay* browser = nullptr;
};

// The failure's line is on the page and in the console, the status line says how it ended, and
// Close is no longer offered; the driver, standing for the program, ends with that status.
TEST_P(Page, ShowsAFailuresLineAndItsStatus) {
  OpenPage({"SDL_VIDEODRIVER=bogus"});
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string line = "Error in CSDL::Init : bogus not available";
  EXPECT_EQ(AwaitStatusOtherThan({"loading", "running"}), "exited with status 1");
  EXPECT_EQ(Evaluate("document.getElementById('output').textContent"), line + "\n");
  EXPECT_EQ(Ask("console"), line);
  EXPECT_EQ(Evaluate("document.getElementById('close').disabled"), true);
  browser->Stop();
  CProgramWatch driver(program);
  ASSERT_TRUE(driver.AwaitEnd()) << "the driver, once its browser stopped: " << driver.Seen();
  EXPECT_EQ(program.Outcome(), "exit 1");
  EXPECT_EQ(program.output, line + "\n");
}

// Running, the page says so and offers Close; after it, the program's status 0 and no output.
TEST_P(Page, SaysRunningThenExitedWithStatusZeroAfterClose) {
  OpenPage();
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_EQ(AwaitStatusOtherThan({"loading"}), "running");
  EXPECT_EQ(Evaluate("document.getElementById('close').disabled"), false);
  ASSERT_TRUE(browser->Pause(program));
  browser->RequestClose();
  ASSERT_TRUE(browser->Resume(program));
  EXPECT_EQ(AwaitStatusOtherThan({"running"}), "exited with status 0");
  EXPECT_GT(browser->Presents(), kTraceSegments);
  EXPECT_EQ(Evaluate("document.getElementById('output').textContent"), "");
  EXPECT_EQ(Ask("console"), "");
}

// Served from a path of its own, the page loads its script and module from beside itself and
// nothing from anywhere else; the build's folder holds just those three files.
TEST_P(Page, LoadsOnlyItsOwnThreeFiles) {
  OpenPage();
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_EQ(AwaitStatusOtherThan({"loading"}), "running");
  const nlohmann::json served = nlohmann::json::parse(Ask("requests"), nullptr, false);
  ASSERT_TRUE(served.is_object());
  const std::string base = served["base"];
  std::set<std::string> requested;
  for (const std::string url : served["requests"]) {
    if (url.rfind("data:", 0) != 0) requested.insert(url);
  }
  EXPECT_EQ(requested, (std::set<std::string>{base, base + "ovalith.js", base + "ovalith.wasm"}));
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(OVALITH_WEB_DIR)) {
    files.insert(entry.path().filename().string());
  }
  EXPECT_EQ(files, (std::set<std::string>{"index.html", "ovalith.js", "ovalith.wasm"}));
}

// Where a CSS pixel is 2 x 2 device pixels, the canvas is still 640 x 480 CSS pixels and each of
// its pixels a sharp square of one colour: the finished picture, doubled, with no smoothing.
TEST_P(Page, ShowsEachPixelAsASharpSquareAtTwoDevicePixelsPerCssPixel) {
  OpenPage({}, 2);
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_EQ(AwaitStatusOtherThan({"loading"}), "running");
  EXPECT_EQ(browser->Width(), kScreenWidth);
  EXPECT_EQ(browser->Height(), kScreenHeight);
  const auto halved = [this]() -> std::vector<uint32_t> {
    const std::vector<uint32_t> shot = browser->Grab();
    const size_t width = 2 * static_cast<size_t>(kScreenWidth);
    if (shot.size() != width * 2 * kScreenHeight) return {};
    std::vector<uint32_t> picture(static_cast<size_t>(kScreenWidth) * kScreenHeight);
    for (size_t i = 0; i < picture.size(); ++i) {
      const size_t corner = ((i / kScreenWidth) * 2 * width) + ((i % kScreenWidth) * 2);
      const uint32_t colour = shot[corner];
      if (shot[corner + 1] != colour || shot[corner + width] != colour ||
          shot[corner + width + 1] != colour) {
        return {};
      }
      picture[i] = colour;
    }
    return picture;
  };
  EXPECT_EQ(AwaitFinishedTrace(halved), "");
}

// Only the browsers.
std::vector<CDisplayKind> IfABrowser(const CDisplayKind& kind) {
  if (kind.makeBrowser == nullptr) return {};
  return {kind};
}

OVALITH_INSTANTIATE_FOR_EACH_KIND(Page, IfABrowser, KindName);
// Where no web build was given there is no browser kind, and nothing to run.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Page);

}  // namespace
