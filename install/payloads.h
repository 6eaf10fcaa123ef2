#pragma once
// The three payloads the setup carries inside its .exe, after the program
// image (install/payload_overlay.h): byte blocks of exact length, read from
// the program's own file (platform/program_file.h) whenever they are needed.
// The program gets them by having them appended when it is built
// (carry_payloads in payloads/CMakeLists.txt).
#include <cstdint>
#include <string>
#include <vector>

#include "install/payload_overlay.h"

namespace platform {
class ReadOnlyFile;
}

namespace install {

enum class Payload { ProgramArchive, DatabaseArchive, DriverPackage };

// The payloads as the program's file carries them: the file, where its
// overlay starts, and the header's entries.
struct CarriedPayloads {
  const platform::ReadOnlyFile* file = nullptr;
  uint64_t overlay_start = 0;
  std::vector<OverlayEntry> entries;
};

// Reads the running program's file for its overlay: the headers for where
// the image ends, then the overlay's header there. False when the file
// cannot be read or has no overlay whose header parses (nothing appended, a
// damaged header, a file cut short inside the payloads); each is traced
// (platform/os_error.h) with the program's path.
bool find_carried_payloads(CarriedPayloads* carried);

// Exact length of the payload in bytes; 0 when the program carries none.
uint32_t payload_length(Payload payload);

// Writes the payload whole to a new file at path; anything already there
// (a file laid out in advance, a link) makes it fail untouched. False when the
// payload is missing or the file cannot be written in full; traced, and the
// thread's last error is the failed OS call's when one failed.
bool write_payload(Payload payload, const std::string& path);

}  // namespace install
