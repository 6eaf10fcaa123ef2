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

// The two ways of feeding: to a sink, or into one buffer (feed_into) of
// the given capacity.
constexpr size_t kToSink = 0;

// Feeds frame to a new decoder in pieces of at most step bytes, to a sink
// or, with a capacity, into a buffer that large.
Outcome decode(const std::vector<uint8_t>& frame, size_t step, size_t capacity = kToSink) {
  install::FrameDecoder decoder;
  Outcome o;
  std::vector<uint8_t> buffer(capacity);
  for (size_t at = 0; at < frame.size() && o.fed; at += step) {
    const size_t count = std::min(step, frame.size() - at);
    if (capacity != kToSink) {
      o.fed = decoder.feed_into(frame.data() + at, count, buffer.data(), buffer.size());
      continue;
    }
    o.fed = decoder.feed(frame.data() + at, count, [&](const uint8_t* data, uint32_t size) {
      o.out.append(reinterpret_cast<const char*>(data), size);
      return true;
    });
  }
  if (capacity != kToSink) {
    EXPECT_LE(decoder.decoded(), capacity);
    o.out.assign(reinterpret_cast<const char*>(buffer.data()), std::min<size_t>(decoder.decoded(), capacity));
  }
  o.finished = decoder.finished();
  EXPECT_EQ(decoder.decoded(), o.out.size());
  return o;
}

// Each way: to a sink, into a buffer of exactly the decoded size, into a
// larger one.
const size_t kWays[] = {kToSink, 9847, 20000};

const std::vector<uint8_t> kFrame(kFixtureFrame, kFixtureFrame + sizeof kFixtureFrame);

TEST(FrameDecoder, DecodesASoundFrameHoweverItIsFed) {
  ASSERT_EQ(fixture_text().size(), 9847u);
  for (size_t way : kWays) {
    for (size_t step : {kFrame.size(), size_t{1}, size_t{7}, size_t{64}}) {
      SCOPED_TRACE("step " + std::to_string(step) + ", capacity " + std::to_string(way));
      const Outcome o = decode(kFrame, step, way);
      EXPECT_TRUE(o.fed);
      EXPECT_TRUE(o.finished);
      EXPECT_TRUE(o.out == fixture_text());
    }
  }
}

// Into a buffer, the frame must fit: one byte short refuses it, however fed.
TEST(FrameDecoder, RefusesAFrameLargerThanTheBufferItIsDecodedInto) {
  for (size_t step : {kFrame.size(), size_t{1}, size_t{64}}) {
    SCOPED_TRACE(step);
    const Outcome o = decode(kFrame, step, 9846);
    EXPECT_FALSE(o.fed && o.finished);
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
    for (size_t way : kWays) {
      for (size_t step : {size_t{1} << 20, size_t{3}}) {
        SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(step) + ", capacity " + std::to_string(way));
        const Outcome o = decode(c.frame, step, way);
        EXPECT_FALSE(o.fed && o.finished);
        EXPECT_FALSE(o.out == fixture_text() && o.fed && o.finished);
      }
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

// What a frame header asks for: the window its descriptor names, or for a
// frame in one segment its decoded size; nothing readable gives 0.
TEST(FrameDecoder, ReadsTheWindowFromTheFrameHeader) {
  const std::vector<uint8_t> raw = raw_frame(install::kMaxWindowLog);
  EXPECT_EQ(install::FrameDecoder::window_size(raw.data(), raw.size()), uint64_t{1} << install::kMaxWindowLog);
  EXPECT_EQ(install::FrameDecoder::window_size(kFrame.data(), kFrame.size()), 9847u);
  const std::vector<uint8_t> other_magic = {0x28, 0xB5, 0x2F, 0xFC, 0x00, 0x88};
  for (const std::vector<uint8_t>& head : {std::vector<uint8_t>(raw.begin(), raw.begin() + 4), other_magic}) {
    EXPECT_EQ(install::FrameDecoder::window_size(head.data(), head.size()), 0u);
  }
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
