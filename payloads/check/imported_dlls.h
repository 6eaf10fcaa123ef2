#pragma once
// The DLLs a payload's programs import that a clean Windows does not have and
// the payloads do not bring: Wine carries every Visual C++ runtime, so a
// program that needs one starts there and fails on a shop's PC. Pure code
// over the archives' bytes, read piece by piece (an archive's headers and its
// programs' entries, never the whole file); the build prints what it finds as
// a warning.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "payloads/check/payload_rules.h"

namespace payloads::check {

// The names in a PE image's import directory and delay-load import directory
// (32- or 64-bit), as stored (any case), in the image's order. Empty for
// bytes that are no PE image or whose directories do not read whole.
std::vector<std::string> imported_dll_names(const uint8_t* data, size_t size);

// True for a DLL every supported Windows (7 and later) has in its system
// folder: the KnownDLLs, the other system libraries programs link against
// (comctl32, winspool.drv, odbc32, msi, …), the API sets (api-ms-win-*,
// ext-ms-win-*) and the old runtimes Windows itself carries (msvcrt, mfc42,
// msvcp60, msvbvm60). Not the Visual C++ redistributable's (msvcr100,
// msvcp140, vcruntime140, …) nor ucrtbase (part of Windows only from 10 on,
// missing on a Windows 7 without its update). Any case.
bool is_windows_system_dll(const std::string& name);

// A DLL imported by a program in the archives and found nowhere.
struct MissingImport {
  std::string program;  // the importing entry's name (raw GBK bytes)
  std::string dll;      // as the program names it
};

// Reads every .exe, .dll and .ocx entry of the archives (stored or deflated,
// one entry in memory at a time; an entry that does not read, or of more than
// 256 MB, is skipped) and lists each imported DLL that is
// neither a Windows system DLL nor the name of a file entry in any of the
// archives (by its last name part, any case), in entry order, each pair once.
std::vector<MissingImport> missing_imports(const std::vector<const PayloadSource*>& archives);

}  // namespace payloads::check
