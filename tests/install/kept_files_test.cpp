// The rule a second run of the setup keeps a file by: changed since the
// earlier installation put it there, unless it holds the archive's bytes.
#include "install/kept_files.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(KeptFiles, ChangedSinceInstalledByTimeFolderAndBytes) {
  const std::vector<uint64_t> earlier_times = {100, 200, 300};
  struct Case {
    const char* name;
    install::ExistingFile file;  // plain_file, last_write, inside_earlier
    bool same_bytes;
    bool changed;
    bool bytes_asked;
  } cases[] = {
      {"time the setup left", {true, 200, true}, false, false, false},
      {"time changed, other bytes (a sale)", {true, 250, true}, false, true, true},
      {"time changed, archive's bytes", {true, 250, true}, true, false, true},
      // No earlier entry names the folder: a time that happens to be in the
      // list proves nothing.
      {"not the earlier folders, listed time", {true, 200, false}, false, true, true},
      {"not the earlier folders, archive's bytes", {true, 999, false}, true, false, true},
      // A link is replaced as itself, a folder stops the unpacking: neither
      // is the shop's file, whatever its time.
      {"a link or folder stands there", {false, 999, false}, false, false, false},
  };
  for (const Case& c : cases) {
    bool asked = false;
    const bool changed = install::changed_since_installed(c.file, earlier_times, [&] {
      asked = true;
      return c.same_bytes;
    });
    EXPECT_EQ(changed, c.changed) << c.name;
    EXPECT_EQ(asked, c.bytes_asked) << c.name;
  }
  // No earlier installation at all: nothing is a time it left.
  EXPECT_TRUE(install::changed_since_installed({true, 200, true}, {}, [] { return false; }));
}

}  // namespace
