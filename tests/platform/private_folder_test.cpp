// The work folder's access list, read back from the file system: only SYSTEM,
// the Administrators group and the running user, nothing inherited.
#include "platform/private_folder.h"

#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/platform/scratch.h"

namespace {

using testing_support::ScratchFolder;

std::string sid_text(PSID sid) {
  char* text = nullptr;
  if (!ConvertSidToStringSidA(sid, &text)) return "?";
  std::string out = text;
  LocalFree(text);
  return out;
}

std::string running_user() {
  HANDLE token = nullptr;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  char buffer[256];
  DWORD size = 0;
  EXPECT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
  CloseHandle(token);
  return sid_text(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

// The descriptor the folder is created with, taken apart as Windows reads it.
// (Wine stores no access lists on files and answers a read-back with one
// made from the Unix mode bits, so the file system cannot be asked here.)
TEST(PrivateFolder, OnlySystemAdministratorsAndTheRunningUserHaveAccess) {
  const std::string sddl = platform::private_folder_sddl();
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                                   nullptr))
      << sddl;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing may be inherited from the temporary folder";
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
  ASSERT_TRUE(present);
  ASSERT_NE(dacl, nullptr) << "a null access list would let everyone in";

  std::set<std::string> allowed;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    ACE_HEADER* header = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&header)));
    ASSERT_EQ(header->AceType, ACCESS_ALLOWED_ACE_TYPE) << "entry " << i;
    // Files written inside (the archives, the driver package) get the same.
    EXPECT_EQ(header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
              OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
    EXPECT_EQ(ace->Mask, static_cast<DWORD>(FILE_ALL_ACCESS));
    allowed.insert(sid_text(&ace->SidStart));
  }
  LocalFree(descriptor);
  EXPECT_EQ(allowed, (std::set<std::string>{"S-1-5-18", "S-1-5-32-544", running_user()}));

  ScratchFolder dir;
  EXPECT_TRUE(platform::create_private_folder(dir.path() + "私有 folder"));
  EXPECT_TRUE(testing_support::is_folder(dir.path() + "私有 folder"));
}

TEST(PrivateFolder, RefusesAFolderThatExistsAlready) {
  ScratchFolder dir;
  const std::string path = dir.path() + "taken";
  ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
  uint32_t error = 0;
  EXPECT_FALSE(platform::create_private_folder(path, &error));
  EXPECT_EQ(error, static_cast<uint32_t>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(platform::create_private_folder(dir.path() + "missing\\child", &error));
  EXPECT_EQ(error, static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
