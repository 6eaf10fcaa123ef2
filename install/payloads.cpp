/*
 * Finds the payloads appended to the running program's file and turns each one into a file on
 * disk. find_carried_payloads reads the PE headers to learn where the image ends, then parses the
 * overlay header found there. Every other function goes through find_entry, which repeats that
 * whole search on each call, so nothing is kept between calls. decode_payload may decode a
 * zstd-carried payload into memory ahead of time. write_payload writes those bytes when they are
 * ready; otherwise it copies the carried bytes as they are or decodes them on their way into the
 * file.
 */
#include "install/payloads.h"

#include <new>

#include "install/frame_decoder.h"
#include "install/payload_ids.h"
#include "install/pe_image_end.h"
#include "platform/os_error.h"
#include "platform/program_file.h"

namespace install {

namespace {

// Maps each enumerator to the id the build wrote in the header; a value outside the enumerators
// gives 0.
uint32_t id_of(Payload payload) {
  switch (payload) {
    case Payload::ProgramArchive: return kProgramArchiveId;
    case Payload::DatabaseArchive: return kDatabaseArchiveId;
    case Payload::DriverPackage: return kDriverPackageId;
  }
  return 0;
}

// The payload's entry in the running program's overlay; false when there is
// none (traced).
bool find_entry(Payload payload, CarriedPayloads* carried, OverlayEntry* entry) {
  // Failures inside find_carried_payloads are not traced a second time here.
  if (!find_carried_payloads(carried)) return false;
  // The first entry whose id matches is the one taken.
  for (const OverlayEntry& e : carried->entries) {
    if (e.id == id_of(payload)) {
      *entry = e;
      return true;
    }
  }
  platform::trace_failure("读取安装程序文件", carried->file->path_text(),
                          "数据头中没有数据块 " + std::to_string(id_of(payload)));
  return false;
}

}  // namespace

bool find_carried_payloads(CarriedPayloads* carried) {
  *carried = CarriedPayloads();
  const platform::ReadOnlyFile* file = platform::own_program_file();
  if (!file) return false;
  // Only the headers are needed, so at most kPeHeadersReadSize bytes are read, or the whole file
  // when it is shorter.
  std::vector<uint8_t> bytes(file->size() < kPeHeadersReadSize ? static_cast<size_t>(file->size())
                                                                : kPeHeadersReadSize);
  uint64_t image_end = 0;
  if (!file->read_at(0, bytes.data(), static_cast<uint32_t>(bytes.size()))) return false;
  // Sections claiming data past the file's end are rejected here, because otherwise the
  // subtraction below would wrap.
  if (!pe_image_end(bytes.data(), bytes.size(), &image_end) || image_end > file->size()) {
    platform::trace_failure("读取安装程序文件", file->path_text(), "PE 头无法读取，或其节超出文件末尾");
    return false;
  }
  const uint64_t overlay_size = file->size() - image_end;
  // The read is capped at kMaxOverlayHeaderSize (16 + 16 × 28 + 4 = 468 bytes), so the cast below
  // cannot truncate; a shorter overlay is read whole and parse_overlay_header judges it.
  bytes.resize(overlay_size < kMaxOverlayHeaderSize ? static_cast<size_t>(overlay_size) : kMaxOverlayHeaderSize);
  std::vector<OverlayEntry> entries;
  if (!file->read_at(image_end, bytes.data(), static_cast<uint32_t>(bytes.size()))) return false;
  if (!parse_overlay_header(bytes.data(), bytes.size(), overlay_size, &entries)) {
    platform::trace_failure("读取安装程序文件", file->path_text(),
                            "映像之后（偏移 " + std::to_string(image_end) + "，到文件末尾 " +
                                std::to_string(overlay_size) + " 字节）没有完好的数据头");
    return false;
  }
  // carried is filled only on success; on any failure it stays as reset at the top.
  carried->file = file;
  carried->overlay_start = image_end;
  carried->entries = entries;
  return true;
}

uint32_t payload_length(Payload payload) {
  CarriedPayloads carried;
  OverlayEntry entry;
  return find_entry(payload, &carried, &entry) ? entry.written_length : 0;
}

uint32_t payload_listed_length(Payload payload) {
  CarriedPayloads carried;
  OverlayEntry entry;
  return find_entry(payload, &carried, &entry) ? entry.listed_length : 0;
}

void decode_payload(Payload payload, DecodedPayload* decoded) {
  *decoded = DecodedPayload();
  CarriedPayloads carried;
  OverlayEntry entry;
  // A payload carried as is is left to write_payload's direct copy, and decoded stays not ready.
  if (!find_entry(payload, &carried, &entry) || entry.carriage == kCarriedAsIs) return;
  const uint64_t start = carried.overlay_start + entry.offset;
  uint8_t head[32];
  // Up to the first 32 bytes of the frame, fewer for a shorter payload, are given to window_size.
  const uint32_t head_size = entry.length < sizeof head ? entry.length : sizeof head;
  if (!carried.file->read_at(start, head, head_size)) return;
  const uint64_t window = FrameDecoder::window_size(head, head_size);
  // Only payloads that fit inside the window are taken: for example, 3 MiB under an 8 MiB window
  // is accepted, while 16 MiB under the same window is left to write_payload.
  if (entry.written_length == 0 || entry.written_length > window) return;
  // The nothrow new turns an allocation failure into a null pointer, so running out of memory just
  // leaves decoded not ready.
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[entry.written_length]);
  if (!bytes) return;
  FrameDecoder decoder;
  // Decoding goes into the fixed buffer of written_length bytes; when feed_into returns false,
  // read_range stops.
  const bool fed = carried.file->read_range(start, entry.length, [&](const uint8_t* data, uint32_t count) {
    return decoder.feed_into(data, count, bytes.get(), entry.written_length);
  });
  // The frame must be fed whole, ended, and exactly as long as the header says before the bytes
  // count as ready.
  if (!fed || !decoder.finished() || decoder.decoded() != entry.written_length) return;
  decoded->bytes = std::move(bytes);
  decoded->size = entry.written_length;
  decoded->ready = true;
}

bool write_payload(Payload payload, const std::string& path, const DecodedPayload* decoded) {
  // With decoded bytes ready, the overlay is not read at all.
  if (decoded && decoded->ready) return platform::write_new_file(path, decoded->bytes.get(), decoded->size);
  CarriedPayloads carried;
  OverlayEntry entry;
  if (!find_entry(payload, &carried, &entry)) return false;
  const uint64_t start = carried.overlay_start + entry.offset;
  // For a payload carried as is, the parse has already checked that written length equals length,
  // so the carried range is the file itself.
  if (entry.carriage == kCarriedAsIs) return carried.file->copy_range_to_file(start, entry.length, path);

  FrameDecoder decoder;
  bool damaged = false;
  const bool copied = carried.file->copy_range_to_file(
      start, entry.length, path, [&](const uint8_t* data, uint32_t count, const platform::ReadOnlyFile::Writer& write) {
        // Inside feed, the inner callback stores each write's result in wrote, so a false from
        // feed can be told apart as a failed write or a bad frame.
        bool wrote = true;  // false once a write failed: the OS error is then its own
        if (decoder.feed(data, count, [&](const uint8_t* out, uint32_t size) { return wrote = write(out, size); }))
          return true;
        // feed failed while every write succeeded: the frame itself is damaged.
        damaged = wrote;
        return false;
      });
  // A failed read, create or write leaves the OS call's last error in place and adds no trace of
  // its own.
  if (!copied && !damaged) return false;
  // The copy can succeed and the frame still be cut short or the wrong length; those cases count
  // as damaged too.
  if (damaged || !decoder.finished() || decoder.decoded() != entry.written_length) {
    platform::trace_failure("解码安装程序文件中的数据块", path,
                            "数据块 " + std::to_string(entry.id) + " 的 zstd 帧已损坏或不完整");
    // A last error of 0 is how callers tell a damaged frame from a failed OS call.
    platform::set_last_os_error(0);
    return false;
  }
  return true;
}

}  // namespace install
