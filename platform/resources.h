#pragma once
// Read-only access to RCDATA resources of the running program's .exe.
#include <cstdint>
#include <string>

namespace platform {

struct ResourceBytes {
  const uint8_t* data = nullptr;  // inside the mapped image; valid for the whole run
  uint32_t size = 0;              // exact length in bytes
};

// The RCDATA resource with numeric id in the running program's .exe, found
// with FindResourceA/SizeofResource/LoadResource/LockResource: a pointer into
// the loaded image and its exact length, nothing copied. {nullptr, 0} when
// there is no such resource.
ResourceBytes find_rcdata(unsigned id);

// Writes the RCDATA resource with numeric id whole to path, creating the file
// or replacing an existing one. The bytes are read from the program's file
// on disk through a 64 KB buffer, not through the loaded image, so the image
// pages that hold them are never brought into the process's memory (a
// payload of many megabytes would otherwise stay there for the whole run).
// When the program's file cannot be read there, they are written from the
// image. False when there is no such resource or path cannot be written in
// full; the failed call is then traced (os_error.h) with the resource's id or
// the path, and is the thread's last error.
bool write_rcdata_to_file(unsigned id, const std::string& path);

// The length and CRC-32 (zlib's crc32) of the RCDATA resource with numeric
// id, read as write_rcdata_to_file reads it: from the program's file through
// a 64 KB buffer, from the image only when the file cannot be read. False
// when there is no such resource.
bool rcdata_crc32(unsigned id, uint32_t* length, uint32_t* crc);

}  // namespace platform
