// The access lists folders are created with, taken apart entry by entry as
// Windows reads them, and the check that the creating call is the one that
// takes them. (Wine keeps no access list on disk and enforces none, so a
// folder's list cannot be read back here.)
#include "platform/private_folder.h"

#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/scratch.h"

namespace {

using testing_support::ScratchFolder;

struct Entry {
  std::string sid;
  DWORD mask;
  BYTE flags;
  bool operator==(const Entry& o) const { return sid == o.sid && mask == o.mask && flags == o.flags; }
};

std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << "(" << e.sid << " mask 0x" << std::hex << e.mask << " flags 0x" << int(e.flags) << std::dec << ")";
}

std::string sid_text(PSID sid) {
  char* text = nullptr;
  if (!ConvertSidToStringSidA(sid, &text)) return "?";
  std::string out = text;
  LocalFree(text);
  return out;
}

// The descriptor as Windows builds it from the text: protected or not, and
// its allow entries in order (any other kind of entry fails the test).
struct Parsed {
  bool converted = false;
  bool is_protected = false;
  bool null_list = true;
  std::vector<Entry> entries;
};

Parsed parse(const std::string& sddl) {
  Parsed out;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    return out;
  out.converted = true;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  out.is_protected = (control & SE_DACL_PROTECTED) != 0;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) && present && dacl) {
    out.null_list = false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
      ACE_HEADER* header = nullptr;
      if (!GetAce(dacl, i, reinterpret_cast<void**>(&header))) continue;
      EXPECT_EQ(header->AceType, ACCESS_ALLOWED_ACE_TYPE) << sddl << " entry " << i;
      auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
      out.entries.push_back({sid_text(&ace->SidStart), ace->Mask, header->AceFlags});
    }
  }
  LocalFree(descriptor);
  return out;
}

constexpr BYTE kInherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
const char kAdministrators[] = "S-1-5-32-544";
const char kSystem[] = "S-1-5-18";
const char kUsers[] = "S-1-5-32-545";

// Each descriptor against the entries it must hold, written out here: who,
// which rights, inherited by files and folders made inside; protected, so
// nothing comes from the parent (a temporary folder every user writes into,
// a volume whose new folders let Authenticated Users modify).
TEST(FolderAccess, DescriptorsHoldExactlyTheirEntries) {
  const struct {
    const char* name;
    std::string sddl;
    std::vector<Entry> entries;
  } cases[] = {
      {"work folder", platform::private_folder_sddl(),
       {{kAdministrators, FILE_ALL_ACCESS, kInherited}, {kSystem, FILE_ALL_ACCESS, kInherited}}},
      {"program folder", platform::program_folder_sddl(),
       {{kAdministrators, FILE_ALL_ACCESS, kInherited},
        {kSystem, FILE_ALL_ACCESS, kInherited},
        // Read and execute as on Program Files: no right to write, append,
        // delete or change the list.
        {kUsers, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, kInherited}}},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse(c.sddl);
    ASSERT_TRUE(parsed.converted) << c.name << ": " << c.sddl;
    EXPECT_TRUE(parsed.is_protected) << c.name;
    EXPECT_FALSE(parsed.null_list) << c.name << ": a null list would let everyone in";
    EXPECT_EQ(parsed.entries, c.entries) << c.name;
  }
  // No entry for the running user: the same user's non-elevated processes
  // carry that SID too.
  EXPECT_EQ(platform::private_folder_sddl(), "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)");
}

std::vector<std::pair<std::string, std::string>> g_calls;

void record(const std::string& path, const std::string& sddl) { g_calls.push_back({path, sddl}); }

// The descriptor reaches CreateDirectoryA itself: what the creating call got,
// converted back from the bytes it was handed, holds the entries above; a
// plain folder gets none (it inherits).
TEST(FolderAccess, TheCreatingCallTakesTheDescriptor) {
  ScratchFolder dir;
  g_calls.clear();
  platform::set_folder_creation_observer(record);
  const bool made_private = platform::create_private_folder(dir.path() + "私有 folder");
  const bool made_program = platform::create_folder_with_access(dir.path() + "程序", platform::program_folder_sddl());
  const bool made_plain = platform::create_directory(dir.path() + "plain");
  platform::set_folder_creation_observer(nullptr);
  EXPECT_TRUE(made_private && made_program && made_plain);
  EXPECT_TRUE(testing_support::is_folder(dir.path() + "私有 folder"));
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].first, dir.path() + "私有 folder");
  EXPECT_EQ(parse(g_calls[0].second).entries, parse(platform::private_folder_sddl()).entries) << g_calls[0].second;
  EXPECT_TRUE(parse(g_calls[0].second).is_protected) << g_calls[0].second;
  EXPECT_EQ(parse(g_calls[1].second).entries, parse(platform::program_folder_sddl()).entries) << g_calls[1].second;
  EXPECT_TRUE(parse(g_calls[1].second).is_protected) << g_calls[1].second;
  EXPECT_EQ(g_calls[2], std::make_pair(dir.path() + "plain", std::string()));
}

// A folder that is there already, a link included, is never taken over.
TEST(FolderAccess, RefusesAFolderOrLinkThatExistsAlready) {
  ScratchFolder dir, elsewhere;
  const std::string path = dir.path() + "taken";
  ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
  ASSERT_TRUE(testing_support::make_folder_link(dir.path() + "link", elsewhere.path()));
  for (const std::string& taken : {path, dir.path() + "link"}) {
    uint32_t error = 0;
    EXPECT_FALSE(platform::create_private_folder(taken, &error)) << taken;
    EXPECT_EQ(error, static_cast<uint32_t>(ERROR_ALREADY_EXISTS)) << taken;
  }
  uint32_t error = 0;
  EXPECT_FALSE(platform::create_private_folder(dir.path() + "missing\\child", &error));
  EXPECT_EQ(error, static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
