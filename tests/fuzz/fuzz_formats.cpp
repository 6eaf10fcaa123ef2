// libFuzzer target over the pure format code that reads untrusted bytes: the
// ZIP structures of an archive, a table file read back, and a setup file's
// image end and payload overlay. Built natively (no Windows), see run.sh.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "install/payload_overlay.h"
#include "install/pe_image_end.h"
#include "platform/zip_format.h"
#include "uninstall_log/table_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::zip;
  EndOfCentralDirectory end;
  if (find_end_record(data, size, &end) && end.directory_offset <= size) {
    std::vector<CentralEntry> entries;
    parse_central_directory(data + end.directory_offset, size - end.directory_offset, end.entry_count, &entries);
    const platform::LeadBytes rules[] = {platform::LeadBytes::gbk(), platform::LeadBytes::single_byte()};
    for (const CentralEntry& e : entries) {
      for (const platform::LeadBytes& rule : rules) {
        is_safe_entry_name(e.name, rule);
        to_windows_separators(e.name, rule);
      }
      e.is_directory();
    }
    std::vector<uint64_t> limits;
    plan_entry_limits(entries, end.directory_offset, end.directory_size, size, &limits);
  }
  local_header_size(data, size);

  const std::string bytes(reinterpret_cast<const char*>(data), size);
  is_safe_entry_name(bytes, platform::LeadBytes::gbk());
  uninstall_log::ParsedTable table;
  std::string error;
  if (uninstall_log::ParseTable(bytes, &table, &error)) {
    for (const std::string& record : table.records)
      for (const uninstall_log::FieldDescriptor& field : table.fields) uninstall_log::FieldText(record, field);
  }

  // A setup file: the overlay after the image; what parses lies inside it.
  uint64_t image_end = 0;
  if (install::pe_image_end(data, size < install::kPeHeadersReadSize ? size : install::kPeHeadersReadSize,
                            &image_end) &&
      image_end <= size) {
    const uint64_t overlay_size = size - image_end;
    const size_t read = overlay_size < install::kMaxOverlayHeaderSize ? static_cast<size_t>(overlay_size)
                                                                      : install::kMaxOverlayHeaderSize;
    std::vector<install::OverlayEntry> overlay;
    if (install::parse_overlay_header(data + image_end, read, overlay_size, &overlay)) {
      uint64_t next = install::overlay_header_size(overlay.size());
      for (const install::OverlayEntry& e : overlay) {
        if (e.offset != next || uint64_t{e.offset} + e.length > overlay_size) std::abort();
        next = uint64_t{e.offset} + e.length;
      }
    }
  }
  return 0;
}
