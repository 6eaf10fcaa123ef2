#include "platform/shell.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include "tests/platform/scratch.h"

namespace {

using testing_support::is_file;
using testing_support::is_folder;
using testing_support::ScratchFolder;

TEST(GetSpecialFolder, ServiceKindsEndWithOneBackslash) {
  for (int kind : {platform::kFolderDesktop, platform::kFolderStartMenu, platform::kFolderPrograms,
                   platform::kFolderTemporary}) {
    std::string path = platform::get_special_folder(kind);
    ASSERT_GE(path.size(), 4u) << kind;
    EXPECT_EQ(path.back(), '\\') << kind;
    EXPECT_NE(path[path.size() - 2], '\\') << kind;
    EXPECT_EQ(path[1], ':') << kind;
  }
  EXPECT_TRUE(is_folder(platform::get_special_folder(platform::kFolderTemporary)));
  EXPECT_TRUE(is_folder(platform::get_special_folder(platform::kFolderDesktop)));
  // Programs lies inside the Start menu; the desktop does not.
  std::string start = platform::get_special_folder(platform::kFolderStartMenu);
  std::string programs = platform::get_special_folder(platform::kFolderPrograms);
  std::string desktop = platform::get_special_folder(platform::kFolderDesktop);
  EXPECT_EQ(programs.compare(0, start.size(), start), 0) << programs << " / " << start;
  EXPECT_GT(programs.size(), start.size());
  EXPECT_NE(desktop.compare(0, start.size(), start), 0);
}

TEST(GetSpecialFolder, UnknownKindsGiveEmpty) {
  // 0x10 and 0x02 are CSIDL numbers, not the service's kinds.
  for (int kind : {0, 1, 2, 4, 7, 0x10, -1}) EXPECT_EQ(platform::get_special_folder(kind), "") << kind;
}

struct LinkFields {
  std::string path, arguments, description, working;
  int show = -1;
};

LinkFields read_link(const std::string& file) {
  LinkFields f;
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link))))
    return f;
  IPersistFile* persist = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH);
    if (SUCCEEDED(persist->Load(wide, STGM_READ))) {
      char buf[1024];
      if (SUCCEEDED(link->GetPath(buf, sizeof buf, nullptr, SLGP_RAWPATH))) f.path = buf;
      if (SUCCEEDED(link->GetArguments(buf, sizeof buf))) f.arguments = buf;
      if (SUCCEEDED(link->GetDescription(buf, sizeof buf))) f.description = buf;
      if (SUCCEEDED(link->GetWorkingDirectory(buf, sizeof buf))) f.working = buf;
      link->GetShowCmd(&f.show);
    }
    persist->Release();
  }
  link->Release();
  return f;
}

class CreateShortcut : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::initialize_com()); }
  void TearDown() override { CoUninitialize(); }
  ScratchFolder dir;
};

TEST_F(CreateShortcut, WritesAllGivenFieldsAndAddsLnk) {
  std::string target = dir.path() + "程序.exe";
  ASSERT_TRUE(platform::write_file(target, {"MZ"}));
  ASSERT_TRUE(platform::create_shortcut(dir.path() + "店铺管理", target, "管理程序", "/start 1", dir.path()));
  ASSERT_TRUE(is_file(dir.path() + "店铺管理.lnk"));
  LinkFields f = read_link(dir.path() + "店铺管理.lnk");
  EXPECT_EQ(f.path, target);
  EXPECT_EQ(f.description, "管理程序");
  EXPECT_EQ(f.arguments, "/start 1");
  EXPECT_EQ(f.working, dir.path());
  // The .lnk format keeps only normal, maximised and minimised; SW_SHOW is
  // stored as a normal window.
  EXPECT_EQ(f.show, SW_SHOWNORMAL);
}

TEST_F(CreateShortcut, OptionalFieldsStayEmptyAndDottedNamesKeepTheirName) {
  std::string target = dir.path() + "卸载.exe";
  ASSERT_TRUE(platform::write_file(target, {"MZ"}));
  ASSERT_TRUE(platform::create_shortcut(dir.path() + "卸载.lnk", target));
  ASSERT_TRUE(platform::create_shortcut(dir.path() + "v1.0 help", target));
  EXPECT_TRUE(is_file(dir.path() + "卸载.lnk"));
  EXPECT_FALSE(is_file(dir.path() + "卸载.lnk.lnk"));
  EXPECT_TRUE(is_file(dir.path() + "v1.0 help"));  // holds a "." already
  LinkFields f = read_link(dir.path() + "卸载.lnk");
  EXPECT_EQ(f.path, target);
  EXPECT_EQ(f.arguments, "");
  EXPECT_EQ(f.description, "");
  EXPECT_EQ(f.working, "");
}

TEST_F(CreateShortcut, ReplacesAnExistingShortcut) {
  std::string a = dir.path() + "a.exe", b = dir.path() + "b.exe";
  ASSERT_TRUE(platform::write_file(a, {"MZ"}));
  ASSERT_TRUE(platform::write_file(b, {"MZ"}));
  ASSERT_TRUE(platform::create_shortcut(dir.path() + "link", a));
  ASSERT_TRUE(platform::create_shortcut(dir.path() + "link", b));
  EXPECT_EQ(read_link(dir.path() + "link.lnk").path, b);
}

// A shell link's target is a path: an address given as one becomes a path
// relative to the current folder. A link to an address starts the Windows
// folder's explorer.exe with the address, which opens it with the browser.
TEST_F(CreateShortcut, AWebAddressIsOpenedByExplorer) {
  char windows[MAX_PATH] = "";
  ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
  const std::string explorer = std::string(windows) + "\\explorer.exe";
  for (const std::string address : {"https://www.orvane.example/pelmora/help/", "HTTP://Example.test/a?b=1&c=%20"}) {
    SCOPED_TRACE(address);
    ASSERT_TRUE(platform::create_shortcut(dir.path() + "在线帮助", address, "在线使用帮助"));
    LinkFields f = read_link(dir.path() + "在线帮助.lnk");
    EXPECT_STRCASEEQ(f.path.c_str(), explorer.c_str());
    EXPECT_TRUE(is_file(f.path));
    EXPECT_EQ(f.arguments, address);
    EXPECT_EQ(f.description, "在线使用帮助");
    EXPECT_EQ(f.working, "");
  }
  // Arguments of its own have no place beside the address: refused, nothing written.
  EXPECT_FALSE(platform::create_shortcut(dir.path() + "other", "https://www.orvane.example/", "", "/x"));
  EXPECT_FALSE(is_file(dir.path() + "other.lnk"));
}

TEST(IsWebAddress, OnlyHttpAndHttpsWithSomethingAfterThem) {
  for (const char* text : {"http://a", "https://www.orvane.example/", "HTTPS://A", "hTtP://x/y z"})
    EXPECT_TRUE(platform::is_web_address(text)) << text;
  for (const char* text : {"", "http://", "https://", "http:/a", "https:\\a", "ftp://a", "xhttp://a", " http://a",
                           "C:\\http\\a.exe", "http\x1A//a", "htt\x10://a"})
    EXPECT_FALSE(platform::is_web_address(text)) << text;
}

TEST_F(CreateShortcut, FailsWithoutNameOrFolder) {
  EXPECT_FALSE(platform::create_shortcut("", "C:\\x.exe"));
  EXPECT_FALSE(platform::create_shortcut(dir.path() + "missing\\link", "C:\\x.exe"));
  EXPECT_FALSE(is_folder(dir.path() + "missing"));
}

}  // namespace
