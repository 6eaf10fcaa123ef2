#include "install/payloads.h"

#include <vector>

#include "install/payload_ids.h"
#include "platform/files.h"
#include "platform/resources.h"

namespace install {

namespace {

platform::ResourceBytes find(Payload payload) {
  switch (payload) {
    case Payload::ProgramArchive: return platform::find_rcdata(IDR_PROGRAM_ARCHIVE);
    case Payload::DatabaseArchive: return platform::find_rcdata(IDR_DATABASE_ARCHIVE);
    case Payload::DriverPackage: return platform::find_rcdata(IDR_DRIVER_PACKAGE);
  }
  return {};
}

}  // namespace

const uint8_t* payload_data(Payload payload) { return find(payload).data; }

uint32_t payload_length(Payload payload) { return find(payload).size; }

bool write_payload(Payload payload, const std::string& path) {
  platform::ResourceBytes bytes = find(payload);
  if (!bytes.data) return false;
  // Written straight from the program image: no copy of the payload is made.
  return platform::write_file(path, bytes.data, bytes.size);
}

}  // namespace install
