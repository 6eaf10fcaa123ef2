#pragma once
// The three payloads the setup carries inside its .exe: immutable byte blocks
// of exact length, available for the whole run without a loading step. The
// program must link the payload_resources object library.
#include <cstdint>
#include <string>

namespace install {

enum class Payload { ProgramArchive, DatabaseArchive, DriverPackage };

// First byte of the payload inside the running program's image (nothing is
// copied); nullptr when the program carries no such payload.
const uint8_t* payload_data(Payload payload);

// Exact length of the payload in bytes; 0 when the program carries none.
uint32_t payload_length(Payload payload);

// Writes the payload whole to path, creating the file or replacing an
// existing one (a longer old file leaves nothing behind). False when the
// payload is missing or the file cannot be written in full.
bool write_payload(Payload payload, const std::string& path);

}  // namespace install
