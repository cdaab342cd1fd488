#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/tool.h"
#include "support/trace.h"
#include "support/unavailable.h"

namespace {

// Every frame of a committed image, each whole as a viewer shows it; empty on failure.
std::vector<CPicture> DecodeFrames(const std::string& name) {
  return DecodeImage(std::string(OVALITH_SOURCE_DIR) + "/" + name);
}

// ImageMagick decodes the pictures; without it they cannot be judged.
class CommittedPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FindExecutable("convert").empty()) OVALITH_UNAVAILABLE("ImageMagick is not installed");
  }
};

TEST_F(CommittedPictures, StillIsExactlyTheFinishedTrace) {
  const std::vector<CPicture> frames = DecodeFrames("docs/ovalith.png");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].width, kScreenWidth);
  EXPECT_EQ(frames[0].height, kScreenHeight);
  EXPECT_EQ(DescribeDifference(frames[0].pixels, TracePicture(), kScreenWidth), "");
}

// Frame by frame the animation only ever adds white to black, as the trace does, and it ends on
// exactly the finished picture.
TEST_F(CommittedPictures, AnimationGrowsInOrderToExactlyTheFinishedTrace) {
  const std::vector<CPicture> frames = DecodeFrames("docs/ovalith.gif");
  ASSERT_GE(frames.size(), 2u);
  for (size_t f = 0; f < frames.size(); ++f) {
    ASSERT_EQ(frames[f].width, kScreenWidth) << "frame " << f;
    ASSERT_EQ(frames[f].height, kScreenHeight) << "frame " << f;
    for (size_t i = 0; i < frames[f].pixels.size(); ++i) {
      const uint32_t pixel = frames[f].pixels[i];
      ASSERT_TRUE(pixel == kOpaqueBlack || pixel == kWhite)
          << "frame " << f << ", pixel (" << i % kScreenWidth << ", " << i / kScreenWidth
          << ") is 0x" << std::hex << pixel;
      ASSERT_TRUE(f == 0 || frames[f - 1].pixels[i] == kOpaqueBlack || pixel == kWhite)
          << "frame " << f << " lost the white pixel (" << i % kScreenWidth << ", "
          << i / kScreenWidth << ") of the frame before";
    }
  }
  EXPECT_EQ(DescribeDifference(frames.back().pixels, TracePicture(), kScreenWidth), "");
  EXPECT_TRUE(frames.front().pixels != frames.back().pixels) << "the animation does not move";
}

}  // namespace
