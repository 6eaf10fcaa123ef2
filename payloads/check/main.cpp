// payload_check KIND FILE — the build runs this under Wine before it embeds a
// payload. KIND is program, database or driver. Prints every rule the file
// breaks and exits 1 (which stops the build); exits 0 when the file may be
// embedded, 2 when it cannot be read or the arguments are wrong.
// payload_check imports ARCHIVE... — prints a warning for every DLL the
// archives' programs import that is neither a Windows system DLL nor in the
// archives (imported_dlls.h); exits 0 (a warning, not a refusal), 2 when an
// archive cannot be read.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "payloads/check/imported_dlls.h"
#include "payloads/check/payload_rules.h"

namespace {

constexpr size_t kMaxPrinted = 20;

// The file read piece by piece where the rules ask: an archive's headers,
// never its data, so a payload of any size takes little memory.
class FileSource : public payloads::check::PayloadSource {
 public:
  FileSource() = default;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override {
    if (file_) std::fclose(file_);
  }
  bool open(const char* path) {
    file_ = std::fopen(path, "rb");
    if (!file_ || _fseeki64(file_, 0, SEEK_END) != 0) return false;
    const long long length = _ftelli64(file_);
    size_ = length < 0 ? 0 : static_cast<uint64_t>(length);
    return length >= 0;
  }
  uint64_t size() const override { return size_; }
  bool read(uint64_t offset, size_t count, uint8_t* out) const override {
    if (offset > size_ || count > size_ - offset) return false;
    if (_fseeki64(file_, static_cast<long long>(offset), SEEK_SET) != 0) return false;
    return count == 0 || std::fread(out, 1, count, file_) == count;
  }

 private:
  FILE* file_ = nullptr;
  uint64_t size_ = 0;
};

}  // namespace

int check_imports(int count, char** paths) {
  std::vector<FileSource> files(count);
  std::vector<const payloads::check::PayloadSource*> archives;
  for (int i = 0; i < count; ++i) {
    if (!files[i].open(paths[i])) {
      std::fprintf(stderr, "payload_check: cannot read the archive %s\n", paths[i]);
      return 2;
    }
    archives.push_back(&files[i]);
  }
  for (const payloads::check::MissingImport& m : payloads::check::missing_imports(archives))
    std::printf("payload_check: warning: %s imports %s, which is neither a Windows system DLL nor in the payloads; "
                "the program will not start on a Windows without it\n",
                payloads::check::printable(m.program).c_str(), payloads::check::printable(m.dll).c_str());
  return 0;
}

int main(int argc, char** argv) {
  using payloads::check::PayloadKind;
  if (argc >= 3 && std::strcmp(argv[1], "imports") == 0) return check_imports(argc - 2, argv + 2);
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
  FileSource file;
  if (!file.open(argv[2])) {
    std::fprintf(stderr, "payload_check: cannot read the %s %s\n", what, argv[2]);
    return 2;
  }
  // The overlay holds 32-bit lengths, and the setup shows a length as a number.
  if (file.size() > 0x7FFFFFFFu) {
    std::fprintf(stderr,
                 "payload_check: the %s %s is larger than 2 GB, the most the setup carries in one payload; see "
                 "docs/vendor-payloads.md, \"Limits\"\n",
                 what, argv[2]);
    return 1;
  }
  std::vector<payloads::check::Violation> found = payloads::check::check_payload(file, kind);
  if (found.empty()) return 0;
  std::fprintf(stderr, "payload_check: the %s %s cannot be embedded:\n", what, argv[2]);
  for (size_t i = 0; i < found.size() && i < kMaxPrinted; ++i)
    std::fprintf(stderr, "  %s\n", payloads::check::describe(found[i]).c_str());
  if (found.size() > kMaxPrinted)
    std::fprintf(stderr, "  ... and %u more\n", static_cast<unsigned>(found.size() - kMaxPrinted));
  std::fprintf(stderr, "See docs/vendor-payloads.md for the rules.\n");
  return 1;
}
