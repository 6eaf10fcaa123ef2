#pragma once
// Where a PE file's image ends in the file: the first byte after the headers
// and every section's data. Bytes after it (an overlay, a certificate table)
// are not part of the image the loader maps. Pure: reads the headers only.
#include <cstddef>
#include <cstdint>

namespace install {

// How many of the file's first bytes to read for pe_image_end: the headers
// of the programs this project builds fit well inside.
constexpr size_t kPeHeadersReadSize = 4096;

// The offset after the last byte of the headers (SizeOfHeaders) and of each
// section's data (PointerToRawData + SizeOfRawData), whichever is the
// largest, from the file's first size bytes. False when they are no PE file
// ("MZ", "PE\0\0", an optional header of PE32 or PE32+) or its section table
// does not lie whole inside them. A file with a COFF symbol table keeps that
// after its sections: the offset is then the symbol table's start, so such a
// file is no stub for an overlay (link it stripped).
bool pe_image_end(const uint8_t* data, size_t size, uint64_t* end);

}  // namespace install
