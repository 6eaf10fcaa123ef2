#pragma once
// The rules a payload must meet before the build embeds it, as pure code over
// the payload's bytes (no Windows headers), so the build-time checker and the
// tests share it. The archive rules are the conditions of the setup's
// extraction; the program archive must also hold the six files the setup
// names at its root.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace payloads::check {

// Rule names, as they appear in messages (and in docs/vendor-payloads.md).
inline constexpr const char kRuleZipLayout[] = "standard ZIP layout";
inline constexpr const char kRuleRootFiles[] = "the six root files present";
inline constexpr const char kRuleFolderOrder[] = "every folder entry ahead of the entries inside it";
inline constexpr const char kRuleMethods[] = "methods 0 or 8 only";
inline constexpr const char kRuleNoEncryption[] = "no encryption";
inline constexpr const char kRuleSafeNames[] = "entry names inside the destination folder";
inline constexpr const char kRuleGbkNames[] = "entry names in GBK";
inline constexpr const char kRuleUniqueNames[] = "each name once";
inline constexpr const char kRuleInstallerPackage[] = "Windows Installer package";

// The files the setup joins to the program folder by bare name.
inline constexpr const char* kRootFiles[6] = {"Pelmora_System.exe", "Orvane_Uninstall.exe", "barcodex.ocx",
                                              "BarCode.dll",        "gregn50.dll",          "ReportX.ocx"};

enum class PayloadKind { ProgramArchive, DatabaseArchive, DriverPackage };

struct Violation {
  std::string rule;    // one of the kRule... names
  std::string entry;   // the entry concerned, raw GBK bytes; empty when none
  std::string detail;  // what exactly is wrong, ASCII
};

// Where the rules read a payload from: its bytes in memory, or a file read
// piece by piece (payload_check reads only the headers of an archive of any
// size, never its data).
class PayloadSource {
 public:
  virtual ~PayloadSource() = default;
  // The payload's length in bytes.
  virtual uint64_t size() const = 0;
  // Exactly count bytes from offset into out; false when they lie past the
  // end or cannot be read.
  virtual bool read(uint64_t offset, size_t count, uint8_t* out) const = 0;
};

// Checks a payload's bytes against the rules of its kind, in entry order; an
// empty result means the payload may be embedded. Archives: a ZIP whose
// central directory reads whole, starting with a local header, every entry's
// local header in place, methods 0/8, no encryption, safe names, no UTF-8
// flag on non-ASCII names, each folder level of a name listed as a folder
// entry earlier, no two entries of one name as Windows matches names (ASCII
// case folded, '/' and '\' alike, a folder's trailing '/' aside); the
// program archive also the six root files. Driver package:
// an OLE compound file (what a Windows Installer package is).
// A ZIP64 archive (its end record's fields at their ZIP64 markers, a ZIP64
// locator before it, or an entry's sizes or offset at 0xFFFFFFFF) breaks the
// standard ZIP layout: the setup's unpacking reads 32-bit fields only.
// Memory: the central directory and one local header at a time.
std::vector<Violation> check_payload(const PayloadSource& source, PayloadKind kind);

// A payload held in memory.
class MemorySource : public PayloadSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
  uint64_t size() const override { return size_; }
  bool read(uint64_t offset, size_t count, uint8_t* out) const override;

 private:
  const uint8_t* data_;
  size_t size_;
};
// The same over size bytes at data.
std::vector<Violation> check_payload(const uint8_t* data, size_t size, PayloadKind kind);

// text with every byte outside printable ASCII written as \xHH, so a line
// reads the same in any build log.
std::string printable(const std::string& text);

// One line for a violation: the rule in quotes, the entry (non-ASCII bytes as
// \xHH, so the line reads the same in any build log) and the detail.
std::string describe(const Violation& violation);

}  // namespace payloads::check
