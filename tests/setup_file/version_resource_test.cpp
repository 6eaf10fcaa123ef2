// The version resource of the built setup, read the way Explorer's Details
// tab reads it (GetFileVersionInfo / VerQueryValue).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation.h"

namespace {

TEST(SetupVersion, NamesTheProductTheMakerAndTheProjectVersion) {
  const std::wstring exe = automation::widen(automation::setup_exe_path());
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  const unsigned version[] = {PROJECT_VERSION_NUMBERS};
  EXPECT_EQ(fixed->dwFileVersionMS, (version[0] << 16) | version[1]);
  EXPECT_EQ(fixed->dwFileVersionLS, version[2] << 16);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  struct { const wchar_t* key; std::string value; } strings[] = {
      {L"ProductName", "OrvanePelmora"},
      {L"CompanyName", "Orvane软件有限公司"},
      {L"FileDescription", "OrvanePelmora 安装程序"},
      {L"FileVersion", PROJECT_VERSION_TEXT},
      {L"ProductVersion", PROJECT_VERSION_TEXT},
      {L"OriginalFilename", "OrvanePelmoraSetup.exe"},
  };
  for (const auto& s : strings) {
    wchar_t* text = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), (std::wstring(L"\\StringFileInfo\\080404B0\\") + s.key).c_str(),
                               reinterpret_cast<void**>(&text), &length))
        << automation::narrow(s.key);
    EXPECT_EQ(automation::narrow(text), s.value) << automation::narrow(s.key);
  }
}

}  // namespace
