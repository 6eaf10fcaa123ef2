#include "install/payloads.h"

#include "install/payload_ids.h"
#include "platform/resources.h"

namespace install {

namespace {

unsigned resource_id(Payload payload) {
  switch (payload) {
    case Payload::ProgramArchive: return IDR_PROGRAM_ARCHIVE;
    case Payload::DatabaseArchive: return IDR_DATABASE_ARCHIVE;
    case Payload::DriverPackage: return IDR_DRIVER_PACKAGE;
  }
  return 0;
}

platform::ResourceBytes find(Payload payload) { return platform::find_rcdata(resource_id(payload)); }

}  // namespace

const uint8_t* payload_data(Payload payload) { return find(payload).data; }

uint32_t payload_length(Payload payload) { return find(payload).size; }

bool write_payload(Payload payload, const std::string& path) {
  return platform::write_rcdata_to_file(resource_id(payload), path);
}

}  // namespace install
