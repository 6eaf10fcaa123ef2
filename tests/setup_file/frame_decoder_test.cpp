// The decoder of carried zstd frames: a sound frame decodes to its bytes
// however it is fed; damage anywhere, a frame cut short, bytes after it, a
// window above the limit and a sink that stops all fail.
#include "install/frame_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_fixture.h"

namespace {

// The text kFixtureFrame was made from.
std::string fixture_text() {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "entry " + std::to_string(i * i % 1000) + " of the carried archive\n";
  return text;
}

struct Outcome {
  bool fed = true;  // every feed call returned true
  bool finished = false;
  std::string out;
};

// Feeds frame to a new decoder in pieces of at most step bytes.
Outcome decode(const std::vector<uint8_t>& frame, size_t step) {
  install::FrameDecoder decoder;
  Outcome o;
  for (size_t at = 0; at < frame.size() && o.fed; at += step) {
    const size_t count = std::min(step, frame.size() - at);
    o.fed = decoder.feed(frame.data() + at, count, [&](const uint8_t* data, uint32_t size) {
      o.out.append(reinterpret_cast<const char*>(data), size);
      return true;
    });
  }
  o.finished = decoder.finished();
  EXPECT_EQ(decoder.decoded(), o.out.size());
  return o;
}

const std::vector<uint8_t> kFrame(kFixtureFrame, kFixtureFrame + sizeof kFixtureFrame);

TEST(FrameDecoder, DecodesASoundFrameHoweverItIsFed) {
  ASSERT_EQ(fixture_text().size(), 9847u);
  for (size_t step : {kFrame.size(), size_t{1}, size_t{7}, size_t{64}}) {
    SCOPED_TRACE(step);
    const Outcome o = decode(kFrame, step);
    EXPECT_TRUE(o.fed);
    EXPECT_TRUE(o.finished);
    EXPECT_TRUE(o.out == fixture_text());
  }
}

TEST(FrameDecoder, RefusesDamagedCutAndExtendedFrames) {
  struct Case {
    const char* name;
    std::vector<uint8_t> frame;
  };
  auto flipped = [](size_t at) {
    std::vector<uint8_t> f = kFrame;
    f[at] ^= 0x10;
    return f;
  };
  std::vector<uint8_t> twice = kFrame;
  twice.insert(twice.end(), kFrame.begin(), kFrame.end());
  std::vector<uint8_t> trailing = kFrame;
  trailing.push_back(0);
  const Case cases[] = {
      {"magic", flipped(0)},
      {"frame header", flipped(5)},
      {"first block's literals", flipped(20)},
      {"middle of the data", flipped(kFrame.size() / 2)},
      {"last block", flipped(kFrame.size() - 10)},
      {"content checksum", flipped(kFrame.size() - 1)},
      {"cut inside the checksum", std::vector<uint8_t>(kFrame.begin(), kFrame.end() - 1)},
      {"cut inside the data", std::vector<uint8_t>(kFrame.begin(), kFrame.begin() + kFrame.size() / 2)},
      {"a second frame after it", twice},
      {"a byte after it", trailing},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    for (size_t step : {size_t{1} << 20, size_t{3}}) {
      SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(step));
      const Outcome o = decode(c.frame, step);
      EXPECT_FALSE(o.fed && o.finished);
      EXPECT_FALSE(o.out == fixture_text() && o.fed && o.finished);
    }
  }
}

// A frame of one raw block "hello" whose header asks for a window of 2^log
// bytes (no content size, so the window is what the decoder must keep).
std::vector<uint8_t> raw_frame(int log) {
  return {0x28, 0xB5, 0x2F, 0xFD, 0x00, static_cast<uint8_t>((log - 10) << 3),
          0x29, 0x00, 0x00, 'h',  'e',  'l',  'l',  'o'};
}

TEST(FrameDecoder, KeepsTheWindowWithinTheLimit) {
  const Outcome within = decode(raw_frame(install::kMaxWindowLog), 1 << 20);
  EXPECT_TRUE(within.fed && within.finished);
  EXPECT_EQ(within.out, "hello");
  const Outcome above = decode(raw_frame(install::kMaxWindowLog + 1), 1 << 20);
  EXPECT_FALSE(above.fed);
  EXPECT_EQ(above.out, "");
}

TEST(FrameDecoder, StopsWhenTheSinkStopsAndStaysStopped) {
  install::FrameDecoder decoder;
  int calls = 0;
  EXPECT_FALSE(decoder.feed(kFrame.data(), kFrame.size(), [&](const uint8_t*, uint32_t) { return ++calls > 1; }));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(decoder.feed(kFrame.data(), 1, [&](const uint8_t*, uint32_t) { return true; }));
  EXPECT_FALSE(decoder.finished());
}

}  // namespace
