#include "install/payloads.h"

#include "install/payload_ids.h"
#include "install/pe_image_end.h"
#include "platform/os_error.h"
#include "platform/program_file.h"

namespace install {

namespace {

uint32_t id_of(Payload payload) {
  switch (payload) {
    case Payload::ProgramArchive: return kProgramArchiveId;
    case Payload::DatabaseArchive: return kDatabaseArchiveId;
    case Payload::DriverPackage: return kDriverPackageId;
  }
  return 0;
}

// The payload's entry in the running program's overlay; false when there is
// none (traced: the payload is missing).
bool find_entry(Payload payload, CarriedPayloads* carried, OverlayEntry* entry) {
  if (find_carried_payloads(carried)) {
    for (const OverlayEntry& e : carried->entries) {
      if (e.id == id_of(payload)) {
        *entry = e;
        return true;
      }
    }
  }
  platform::trace_failure("find_carried_payloads", "payload " + std::to_string(id_of(payload)),
                          "the program's file does not carry it");
  return false;
}

}  // namespace

bool find_carried_payloads(CarriedPayloads* carried) {
  *carried = CarriedPayloads();
  const platform::ReadOnlyFile* file = platform::own_program_file();
  if (!file) return false;
  std::vector<uint8_t> bytes(file->size() < kPeHeadersReadSize ? static_cast<size_t>(file->size())
                                                                : kPeHeadersReadSize);
  uint64_t image_end = 0;
  if (!file->read_at(0, bytes.data(), static_cast<uint32_t>(bytes.size())) ||
      !pe_image_end(bytes.data(), bytes.size(), &image_end) || image_end > file->size())
    return false;
  const uint64_t overlay_size = file->size() - image_end;
  bytes.resize(overlay_size < kMaxOverlayHeaderSize ? static_cast<size_t>(overlay_size) : kMaxOverlayHeaderSize);
  std::vector<OverlayEntry> entries;
  if (!file->read_at(image_end, bytes.data(), static_cast<uint32_t>(bytes.size())) ||
      !parse_overlay_header(bytes.data(), bytes.size(), overlay_size, &entries))
    return false;
  carried->file = file;
  carried->overlay_start = image_end;
  carried->entries = entries;
  return true;
}

uint32_t payload_length(Payload payload) {
  CarriedPayloads carried;
  OverlayEntry entry;
  return find_entry(payload, &carried, &entry) ? entry.length : 0;
}

bool write_payload(Payload payload, const std::string& path) {
  CarriedPayloads carried;
  OverlayEntry entry;
  if (!find_entry(payload, &carried, &entry)) return false;
  return carried.file->copy_range_to_file(carried.overlay_start + entry.offset, entry.length, path);
}

}  // namespace install
