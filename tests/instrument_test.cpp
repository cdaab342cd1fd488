// The harness's own instruments against answers worked out without them: the digest that the
// call log names each upload by, and the PPM decoder that every grab of a window goes through.
// Every picture test compares what these report, so a fault here would pass them all.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/upload_digest.h"

namespace {

// The hashes are 64-bit FNV-1a of the bytes listed, computed apart from this code (a few lines
// of Python checked against the algorithm's published vectors for "", "a" and "foobar").
TEST(UploadDigest, KnownAnswers) {
  const struct {
    const char* name;
    int width, height;
    size_t pitch;
    std::vector<unsigned char> bytes;  // in memory order
    const char* digest;
  } cases[] = {
      {"no pixels: the offset basis", 0, 0, 0, {}, "fnv1a cbf29ce484222325, 0 black, 0 white"},
      {"opaque black, then white",
       2,
       1,
       8,
       {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       "fnv1a d2e73155c2f6ee34, 1 black, 1 white"},
      {"the same words the other way round",
       2,
       1,
       8,
       {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF},
       "fnv1a 4ebb76864bc8486c, 1 black, 1 white"},
      {"white and black counted only when opaque",
       3,
       1,
       12,
       {0x56, 0x34, 0x12, 0x78, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00},
       "fnv1a bec828f28a84dc8c, 0 black, 0 white"},
      {"rows a pitch apart, the gap unread",
       1,
       2,
       8,
       {0x00, 0x00, 0x00, 0xFF, 0xAA, 0xAA, 0xAA, 0xAA, 0x01, 0x02, 0x03, 0xFF},
       "fnv1a b791ebce1f09c4b5, 1 black, 0 white"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UploadDigest(c.bytes.data(), c.width, c.height, c.pitch), c.digest) << c.name;
  }
}

std::string Bytes(std::initializer_list<unsigned char> bytes) {
  return {bytes.begin(), bytes.end()};
}

// Pixels are red, green, blue bytes after a header of magic, width, height and maximum, and one
// whitespace byte: pixel bytes that look like whitespace are pixels all the same.
TEST(ReadPpm, DecodesKnownBytes) {
  const struct {
    const char* name;
    std::string header;
    std::vector<unsigned char> body;
    int width, height;
    std::vector<uint32_t> pixels;
  } cases[] = {
      {"two by two, row by row",
       "P6\n2 2\n255\n",
       {0x10, 0x20, 0x30, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF},
       2,
       2,
       {0xFF102030u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}},
      {"header on one line, spaces between",
       "P6 3 1 255 ",
       {0x01, 0x02, 0x03, 0xFE, 0xFD, 0xFC, 0x80, 0x00, 0x7F},
       3,
       1,
       {0xFF010203u, 0xFFFEFDFCu, 0xFF80007Fu}},
      {"pixel bytes that look like whitespace",
       "P6\n1 2\n255\n",
       {0x0A, 0x20, 0x09, 0x20, 0x0A, 0x0D},
       1,
       2,
       {0xFF0A2009u, 0xFF200A0Du}},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.header + std::string(c.body.begin(), c.body.end()));
    CPicture picture;
    ASSERT_TRUE(ReadPpm(in, picture)) << c.name;
    EXPECT_EQ(picture.width, c.width) << c.name;
    EXPECT_EQ(picture.height, c.height) << c.name;
    EXPECT_EQ(picture.pixels, c.pixels) << c.name;
    EXPECT_EQ(in.peek(), EOF) << c.name << ": not every byte was read";
  }
}

// A stream of frames, as the animation's is, reads one picture a call and then ends.
TEST(ReadPpm, ReadsConsecutivePicturesThenEnds) {
  const std::string first = "P6\n1 1\n255\n" + Bytes({0x11, 0x22, 0x33});
  const std::string second = "P6\n2 1\n255\n" + Bytes({0x44, 0x55, 0x66, 0x77, 0x88, 0x99});
  std::istringstream in(first + second);
  CPicture picture;
  ASSERT_TRUE(ReadPpm(in, picture));
  EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0xFF112233u}));
  ASSERT_TRUE(ReadPpm(in, picture));
  EXPECT_EQ(picture.width, 2);
  EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0xFF445566u, 0xFF778899u}));
  EXPECT_FALSE(ReadPpm(in, picture));
}

TEST(ReadPpm, RejectsWhatIsNotAnEightBitBinaryPpm) {
  const struct {
    const char* name;
    std::string ppm;
  } cases[] = {
      {"empty stream", ""},
      {"plain-text PPM", "P3\n1 1\n255\n1 2 3\n"},
      {"grey PGM", "P5\n1 1\n255\n" + Bytes({0x11})},
      {"16-bit channels", "P6\n1 1\n65535\n" + Bytes({0, 1, 0, 2, 0, 3})},
      {"maximum below 255", "P6\n1 1\n15\n" + Bytes({1, 2, 3})},
      {"negative width", "P6\n-1 1\n255\n" + Bytes({1, 2, 3})},
      {"header cut short", "P6\n1 1\n"},
      {"nothing after the maximum", "P6\n1 1\n255"},
      {"pixels cut short", "P6\n2 1\n255\n" + Bytes({1, 2, 3, 4, 5})},
      {"width not a number", "P6\nx 1\n255\n" + Bytes({1, 2, 3})},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.ppm);
    CPicture picture;
    EXPECT_FALSE(ReadPpm(in, picture)) << c.name;
  }
}

}  // namespace
