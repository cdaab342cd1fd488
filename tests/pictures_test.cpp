#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/trace.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

struct CFrame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xFFRRGGBB, row by row
};

// Every frame of a committed image, each whole as a viewer shows it (an optimised GIF stores
// only what changed), decoded by ImageMagick into a stream of binary PPMs; empty on failure.
std::vector<CFrame> DecodeFrames(const std::string& name) {
  const std::string command =
      "convert '" OVALITH_SOURCE_DIR "/" + name + "' -coalesce -depth 8 ppm:-";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::vector<CFrame> frames;
  CFrame frame;
  int maximum = 0;
  while (std::fscanf(pipe, " P6 %d %d %d", &frame.width, &frame.height, &maximum) == 3 &&
         maximum == 255 && std::fgetc(pipe) != EOF) {
    std::vector<unsigned char> rgb(static_cast<size_t>(frame.width) * frame.height * 3);
    if (std::fread(rgb.data(), 1, rgb.size(), pipe) != rgb.size()) break;
    frame.pixels.clear();
    for (size_t i = 0; i < rgb.size(); i += 3) {
      frame.pixels.push_back(kBlack | uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 |
                             uint32_t{rgb[i + 2]});
    }
    frames.push_back(frame);
  }
  if (pclose(pipe) != 0) return {};
  return frames;
}

TEST(CommittedPictures, StillIsExactlyTheFinishedTrace) {
  const std::vector<CFrame> frames = DecodeFrames("docs/ovalith.png");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].width, kScreenWidth);
  EXPECT_EQ(frames[0].height, kScreenHeight);
  EXPECT_EQ(DescribeDifference(frames[0].pixels, TracePicture(), kScreenWidth), "");
}

// Frame by frame the animation only ever adds white to black, as the trace does, and it ends on
// exactly the finished picture.
TEST(CommittedPictures, AnimationGrowsInOrderToExactlyTheFinishedTrace) {
  const std::vector<CFrame> frames = DecodeFrames("docs/ovalith.gif");
  ASSERT_GE(frames.size(), 2u);
  for (size_t f = 0; f < frames.size(); ++f) {
    ASSERT_EQ(frames[f].width, kScreenWidth) << "frame " << f;
    ASSERT_EQ(frames[f].height, kScreenHeight) << "frame " << f;
    for (size_t i = 0; i < frames[f].pixels.size(); ++i) {
      const uint32_t pixel = frames[f].pixels[i];
      ASSERT_TRUE(pixel == kBlack || pixel == kWhite)
          << "frame " << f << ", pixel (" << i % kScreenWidth << ", " << i / kScreenWidth
          << ") is 0x" << std::hex << pixel;
      ASSERT_TRUE(f == 0 || frames[f - 1].pixels[i] == kBlack || pixel == kWhite)
          << "frame " << f << " lost the white pixel (" << i % kScreenWidth << ", "
          << i / kScreenWidth << ") of the frame before";
    }
  }
  EXPECT_EQ(DescribeDifference(frames.back().pixels, TracePicture(), kScreenWidth), "");
  EXPECT_TRUE(frames.front().pixels != frames.back().pixels) << "the animation does not move";
}

}  // namespace
