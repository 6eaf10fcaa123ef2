#pragma once
// The three payloads the setup carries inside its .exe, after the program
// image (install/payload_overlay.h): byte blocks of exact length, read from
// the program's own file (platform/program_file.h) whenever they are needed.
// The program gets them by having them appended when it is built
// (carry_payloads in payloads/CMakeLists.txt).
#include <cstdint>
#include <memory>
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

// Exact length of the file write_payload writes; 0 when the program carries
// no such payload.
uint32_t payload_length(Payload payload);

// Length of the vendor's file the payload was made from, as the build
// recorded it (the figure the folder pages show); 0 when the program
// carries no such payload.
uint32_t payload_listed_length(Payload payload);

// Writes the payload whole to a new file at path; anything already there
// (a file laid out in advance, a link) makes it fail untouched. A payload
// carried as a zstd frame is decoded on its way, through bounded buffers (the
// frame's window and some hundred kilobytes). False when the payload is
// missing, the file cannot be written in full, or the frame is damaged
// (bad data, a wrong checksum or length, cut short); traced, and the
// thread's last error is the failed OS call's when one failed, 0 for a
// damaged frame.
//
// With decoded ready (decode_payload), only those bytes are written, the
// same file in the same way; otherwise the payload is decoded as above.
struct DecodedPayload;
bool write_payload(Payload payload, const std::string& path, const DecodedPayload* decoded = nullptr);

// A payload decoded ahead of its write, whole in memory.
struct DecodedPayload {
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t size = 0;
  bool ready = false;  // decoded in full, its checksum and length checked
};

// Decodes a payload carried as a zstd frame into memory, so that another
// thread can do it while this one does something else. Only a payload no
// larger than its frame's window is taken: the memory is what decoding it on
// its way into the file would hold anyway (the window), not more. A damaged
// frame is not traced here: whatever goes wrong (a payload carried as it is
// or larger than its window, a damaged frame, a failed read, no memory)
// leaves decoded not ready, and write_payload then writes the payload the
// usual way, finding and tracing any fault itself. Any thread.
void decode_payload(Payload payload, DecodedPayload* decoded);

}  // namespace install
