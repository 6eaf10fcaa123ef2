// A DLL planted beside the downloaded setup under the name of the one
// non-KnownDLL the setup uses (comctl32.dll) must not run. Windows would
// find such a DLL in the program's own folder if the program loaded it by its
// bare name; the setup loads it from the system folder only, and restricts
// its DLL search to that folder at start-up besides (the test fails only
// when both are gone).
//
// Wine prefers its built-in DLLs to any file; told to prefer a native
// comctl32 for a program (its AppDefaults key: WINEDLLOVERRIDES in a child's
// environment is not read), it searches for the file as Windows does,
// program folder first. Only comctl32 is planted. Planted version.dll and
// uxtheme.dll, also preferred native, were loaded from the program's folder
// under Wine; the setup itself never loads them, Wine's built-in system DLLs
// do, and those differ from Windows' in what they import and how they search.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "automation.h"
#include "wizard_driver.h"

namespace {

// For the programs named here (by file name), Wine loads a comctl32.dll file
// it finds before its built-in one; the key goes when the test ends.
class NativeComctl32First {
 public:
  explicit NativeComctl32First(const std::string& exe_name)
      : key_("Software\\Wine\\AppDefaults\\" + exe_name + "\\DllOverrides") {
    HKEY k = nullptr;
    static const char kNativeFirst[] = "native,builtin";
    ok_ = RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) ==
              ERROR_SUCCESS &&
          RegSetValueExA(k, "comctl32", 0, REG_SZ, reinterpret_cast<const BYTE*>(kNativeFirst),
                         sizeof kNativeFirst) == ERROR_SUCCESS;
    if (k) RegCloseKey(k);
  }
  ~NativeComctl32First() {
    RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, key_.substr(0, key_.rfind('\\')).c_str());
  }
  bool ok() const { return ok_; }

 private:
  std::string key_;
  bool ok_ = false;
};

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The full path of the comctl32.dll the process has loaded; empty when none.
std::string loaded_comctl32(DWORD pid) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
  if (snap == INVALID_HANDLE_VALUE) return "";
  std::string found;
  MODULEENTRY32 m;
  m.dwSize = sizeof m;
  for (BOOL more = Module32First(snap, &m); more; more = Module32Next(snap, &m))
    if (lower(m.szModule) == "comctl32.dll") found = m.szExePath;
  CloseHandle(snap);
  return found;
}

std::string system_folder() {
  char path[MAX_PATH];
  const UINT n = GetSystemDirectoryA(path, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::string(path, n) + "\\" : "";
}

}  // namespace

// The rig itself: a program that loads comctl32 by its bare name runs the
// planted copy.
TEST(PlantedDll, RunsInAProgramThatLoadsItByItsBareName) {
  nav_test::WizardDriver w("planted_bare");
  ASSERT_TRUE(CopyFileA(PLANTED_DLL_FILE, (w.dir() + "comctl32.dll").c_str(), TRUE));
  const std::string loader = w.dir() + "planted_dll_loader.exe";
  ASSERT_TRUE(CopyFileA(BARE_NAME_LOADER_FILE, loader.c_str(), TRUE));
  NativeComctl32First native("planted_dll_loader.exe");
  ASSERT_TRUE(native.ok());

  automation::SetupProcess& p = w.setup();
  ASSERT_TRUE(p.start(loader, {}, w.dir(), "comctl32.dll"));
  DWORD code = 99;
  ASSERT_TRUE(p.wait_for_exit(&code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(exists(w.dir() + "comctl32.dll.ran"));
}

namespace {

// The Common Controls 6 side-by-side assembly's folder under the Windows
// folder (where the manifest's dependency sends comctl32), lower case.
std::string common_controls_6_folder() {
  char path[MAX_PATH];
  const UINT n = GetWindowsDirectoryA(path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return "";
  return lower(std::string(path, n) + "\\winsxs\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6.");
}

}  // namespace

// The setup, with the same DLL beside it, shows its window using the system's
// comctl32 (the Common Controls 6 assembly its manifest asks for, else the
// system folder's), and the planted one never ran.
TEST(PlantedDll, DoesNotRunInTheSetup) {
  nav_test::WizardDriver w("planted_setup");
  ASSERT_TRUE(CopyFileA(PLANTED_DLL_FILE, (w.dir() + "comctl32.dll").c_str(), TRUE));
  // Its own name, so the override reaches no other test's setup.
  const std::string copy = w.dir() + "planted_dll_setup.exe";
  ASSERT_TRUE(CopyFileA(automation::setup_exe_path().c_str(), copy.c_str(), TRUE));
  NativeComctl32First native("planted_dll_setup.exe");
  ASSERT_TRUE(native.ok());

  ASSERT_TRUE(w.start_program(copy, {{"TEMP", w.dir()}, {"TMP", w.dir()}}, w.dir()));
  // The window exists, so the common controls are loaded and in use.
  const std::string loaded = loaded_comctl32(w.setup().pid());
  ASSERT_FALSE(loaded.empty());
  const std::string assembly = common_controls_6_folder();
  ASSERT_FALSE(assembly.empty());
  EXPECT_TRUE(lower(loaded) == lower(system_folder() + "comctl32.dll") ||
              (lower(loaded).compare(0, assembly.size(), assembly) == 0 &&
               lower(loaded).size() > assembly.size() &&
               lower(loaded).compare(lower(loaded).size() - 13, 13, "\\comctl32.dll") == 0))
      << loaded;
  EXPECT_FALSE(exists(w.dir() + "comctl32.dll.ran"));
}
