#include "install/frame_decoder.h"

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

}  // namespace install
