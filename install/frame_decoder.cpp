#include "install/frame_decoder.h"

#define ZSTD_STATIC_LINKING_ONLY  // the stable output buffer, the frame header
#include <zstd.h>

namespace install {

FrameDecoder::FrameDecoder() {
  ZSTD_DStream* stream = ZSTD_createDStream();
  if (stream && ZSTD_isError(ZSTD_DCtx_setParameter(stream, ZSTD_d_windowLogMax, kMaxWindowLog))) {
    ZSTD_freeDStream(stream);
    stream = nullptr;
  }
  stream_ = stream;
  failed_ = stream == nullptr;
}

FrameDecoder::~FrameDecoder() { ZSTD_freeDStream(static_cast<ZSTD_DStream*>(stream_)); }

bool FrameDecoder::feed(const uint8_t* data, size_t count, const Sink& sink) {
  if (failed_) return false;
  ZSTD_DStream* stream = static_cast<ZSTD_DStream*>(stream_);
  // Decoded bytes go to the sink through a buffer of the size zstd suggests
  // (one whole block).
  if (out_.empty()) out_.resize(ZSTD_DStreamOutSize());
  std::vector<uint8_t>& out = out_;
  ZSTD_inBuffer in = {data, count, 0};
  // Until every byte is taken and the decoder holds nothing more to give: a
  // full output buffer may leave decoded bytes behind even with no input.
  for (;;) {
    if (finished_ && in.pos < in.size) return !(failed_ = true);  // bytes after the frame
    ZSTD_outBuffer o = {out.data(), out.size(), 0};
    const size_t hint = ZSTD_decompressStream(stream, &o, &in);
    if (ZSTD_isError(hint)) return !(failed_ = true);
    if (o.pos > 0) {
      decoded_ += o.pos;
      if (!sink(out.data(), static_cast<uint32_t>(o.pos))) return !(failed_ = true);
    }
    if (hint == 0) finished_ = true;  // the frame ended, its checksum checked
    if (in.pos == in.size && o.pos < o.size) return true;
  }
}

bool FrameDecoder::feed_into(const uint8_t* data, size_t count, uint8_t* out, size_t capacity) {
  if (failed_) return false;
  ZSTD_DStream* stream = static_cast<ZSTD_DStream*>(stream_);
  // Before the first byte: the output stays in place, so zstd decodes into
  // it directly and needs no window buffer.
  if (!into_) {
    into_ = true;
    if (ZSTD_isError(ZSTD_DCtx_setParameter(stream, ZSTD_d_stableOutBuffer, 1))) return !(failed_ = true);
  }
  ZSTD_inBuffer in = {data, count, 0};
  for (;;) {
    if (finished_ && in.pos < in.size) return !(failed_ = true);  // bytes after the frame
    ZSTD_outBuffer o = {out, capacity, static_cast<size_t>(decoded_)};
    const size_t hint = ZSTD_decompressStream(stream, &o, &in);
    if (ZSTD_isError(hint)) return !(failed_ = true);
    decoded_ = o.pos;
    if (hint == 0) finished_ = true;
    if (in.pos == in.size) return true;
    if (o.pos == o.size && !finished_) return !(failed_ = true);  // more than capacity
  }
}

uint64_t FrameDecoder::window_size(const uint8_t* data, size_t count) {
  ZSTD_frameHeader header;
  if (ZSTD_getFrameHeader(&header, data, count) != 0 || header.frameType != ZSTD_frame) return 0;
  return header.windowSize;
}

}  // namespace install
