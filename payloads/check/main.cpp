// payload_check KIND FILE — the build runs this under Wine before it embeds a
// payload. KIND is program, database or driver. Prints every rule the file
// breaks and exits 1 (which stops the build); exits 0 when the file may be
// embedded, 2 when it cannot be read or the arguments are wrong.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "payloads/check/payload_rules.h"

namespace {

constexpr size_t kMaxPrinted = 20;

bool read_whole(const char* path, std::vector<uint8_t>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  using payloads::check::PayloadKind;
  if (argc != 3) {
    std::fprintf(stderr, "usage: payload_check program|database|driver FILE\n");
    return 2;
  }
  PayloadKind kind;
  const char* what;
  if (std::strcmp(argv[1], "program") == 0) {
    kind = PayloadKind::ProgramArchive;
    what = "program archive";
  } else if (std::strcmp(argv[1], "database") == 0) {
    kind = PayloadKind::DatabaseArchive;
    what = "database archive";
  } else if (std::strcmp(argv[1], "driver") == 0) {
    kind = PayloadKind::DriverPackage;
    what = "driver package";
  } else {
    std::fprintf(stderr, "payload_check: unknown payload kind '%s'\n", argv[1]);
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!read_whole(argv[2], &bytes)) {
    std::fprintf(stderr, "payload_check: cannot read the %s %s\n", what, argv[2]);
    return 2;
  }
  // The overlay holds 32-bit lengths, and the setup shows a length as a number.
  if (bytes.size() > 0x7FFFFFFFu) {
    std::fprintf(stderr, "payload_check: the %s %s is larger than 2 GB\n", what, argv[2]);
    return 1;
  }
  std::vector<payloads::check::Violation> found = payloads::check::check_payload(bytes.data(), bytes.size(), kind);
  if (found.empty()) return 0;
  std::fprintf(stderr, "payload_check: the %s %s cannot be embedded:\n", what, argv[2]);
  for (size_t i = 0; i < found.size() && i < kMaxPrinted; ++i)
    std::fprintf(stderr, "  %s\n", payloads::check::describe(found[i]).c_str());
  if (found.size() > kMaxPrinted)
    std::fprintf(stderr, "  ... and %u more\n", static_cast<unsigned>(found.size() - kMaxPrinted));
  std::fprintf(stderr, "See docs/vendor-payloads.md for the rules.\n");
  return 1;
}
