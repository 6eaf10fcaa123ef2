#pragma once
// Decoding one zstd frame, as the build compresses a carried payload
// (docs/vendor-payloads.md), piece by piece into a sink: the payload is
// never whole in memory. Pure: bytes in, bytes out, no Win32.
//
// Memory: the decoder keeps the frame's window (at most 2^kMaxWindowLog
// bytes, less for a payload smaller than that: the frame then says its
// length) and a few hundred kilobytes of its own buffers.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace install {

// The largest window a carried frame may ask for (128 MiB): what the build
// compresses with, and the most memory the setup gives the decoder.
constexpr int kMaxWindowLog = 27;

// Decodes exactly one frame with its content checksum; any thread, one
// decoder per thread. Not copyable.
class FrameDecoder {
 public:
  // Where the decoded bytes go, in order; returns false to stop.
  using Sink = std::function<bool(const uint8_t* data, uint32_t count)>;

  FrameDecoder();
  ~FrameDecoder();
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  // Takes the next count bytes of the frame and hands what they decode to
  // sink. False when the bytes are no valid frame (a damaged block, a
  // window above kMaxWindowLog, a wrong content checksum, bytes after the
  // frame's end), when the decoder's memory cannot be had, or when sink
  // stopped; every later call is then false too.
  bool feed(const uint8_t* data, size_t count, const Sink& sink);

  // The same, but decoding straight into out, one buffer of capacity bytes
  // the caller keeps in place until the frame is done: the decoder then
  // keeps no window of its own (out is the window). Every call for a frame
  // passes the same out and capacity, and a frame is fed one way only. False
  // also when the frame decodes to more than capacity bytes.
  bool feed_into(const uint8_t* data, size_t count, uint8_t* out, size_t capacity);

  // The window the frame starting at data asks its decoder to keep (for a
  // frame in one segment, its whole decoded size); 0 when count bytes hold
  // no readable frame header.
  static uint64_t window_size(const uint8_t* data, size_t count);

  // True once the whole frame, its checksum included, has been fed and
  // checked; until then the output is incomplete.
  bool finished() const { return finished_ && !failed_; }

  // Bytes handed to the sink so far.
  uint64_t decoded() const { return decoded_; }

 private:
  void* stream_ = nullptr;  // ZSTD_DStream
  std::vector<uint8_t> out_;  // what one step decodes, on its way to the sink
  bool into_ = false;  // feed_into's stable output set
  bool finished_ = false;
  bool failed_ = false;
  uint64_t decoded_ = 0;
};

}  // namespace install
