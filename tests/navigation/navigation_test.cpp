// End-to-end tests of page navigation and the folder pages: the real setup
// program under Wine, driven through its controls. None of these runs the
// install to its end: the ones that enter page 5 give the setup a temporary
// folder it cannot write to, so the worker stops at its first copy.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "page_rows.h"
#include "wizard_driver.h"

namespace {

using nav_test::expect_page;
using nav_test::WizardDriver;

constexpr const char* kDefaultProgramFolder = "C:\\Program Files\\PelmoraSystem\\";
constexpr const char* kUnknownFree = "剩余空间：未知大小";
constexpr const char* kBadProgramFolder = "对不起，您指定的程序安装路径不正确，请重新选择！";
constexpr const char* kBadDatabaseFolder = "对不起，您指定的MySQL数据库安装路径不正确，请重新选择！";
constexpr const char* kProgramCopyFailed = "对不起，执行解压资源文件出错，安装无法进行，请检查文件后重试！";

// Size of a file in bytes, -1 when missing.
int64_t file_size(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Gigabytes free to this process on the drive of `root` ("C:\"), counted as
// the wizard's label counts them (kilobytes / 1,024,000); -1 when unknown.
double free_gigabytes(const char* root) {
  ULARGE_INTEGER available, total, free_total;
  if (!GetDiskFreeSpaceExA(root, &available, &total, &free_total)) return -1;
  return static_cast<double>(available.QuadPart / 1024) / 1024000.0;
}

// The figure of a "剩余空间：N.NN GB" label; NAN when the label is not of that form.
double label_gigabytes(const std::string& label) {
  const std::string prefix = "剩余空间：";
  if (label.compare(0, prefix.size(), prefix) != 0) return NAN;
  const std::string rest = label.substr(prefix.size());
  if (rest.size() < 7 || rest.compare(rest.size() - 3, 3, " GB") != 0) return NAN;
  const std::string number = rest.substr(0, rest.size() - 3);
  if (number.size() < 4 || number[number.size() - 3] != '.') return NAN;
  return std::atof(number.c_str());
}

TEST(Navigation, StartsOnPageZeroAndBackFromPageOneReturnsThere) {
  WizardDriver w("nav_start");
  ASSERT_TRUE(w.start());
  expect_page(w, 0);
  ASSERT_TRUE(w.next());
  expect_page(w, 1);
  ASSERT_TRUE(w.back());
  expect_page(w, 0);
  ASSERT_TRUE(w.next_to(4));
  for (int page = 4; page >= 1; --page) {
    expect_page(w, page);
    ASSERT_TRUE(w.back());
  }
  expect_page(w, 0);
}

TEST(FolderPages, DefaultsFillOnlyBlankBoxesWithTheProgramBoxOfThatMoment) {
  WizardDriver w("nav_defaults");
  ASSERT_TRUE(w.start());
  ASSERT_TRUE(w.next_to(2));
  EXPECT_EQ(w.text(wizard::ids::kProgramFolderEdit), kDefaultProgramFolder);

  // Blanks only (ASCII and full-width) count as empty on entering page 2.
  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, "  　 "));
  ASSERT_TRUE(w.back());
  ASSERT_TRUE(w.next());
  EXPECT_EQ(w.text(wizard::ids::kProgramFolderEdit), kDefaultProgramFolder);

  // A typed value is kept as typed, blanks included.
  const std::string typed = " " + w.dir() + "我的 程序\\ ";
  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, typed));
  ASSERT_TRUE(w.back());
  ASSERT_TRUE(w.next());
  EXPECT_EQ(w.text(wizard::ids::kProgramFolderEdit), typed);

  // Page 3 takes the program box as it is now.
  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, w.dir() + "A\\"));
  ASSERT_TRUE(w.next());
  EXPECT_EQ(w.text(wizard::ids::kDatabaseFolderEdit), w.dir() + "A\\mysql\\");

  // Coming back to page 3 keeps whatever the database box holds.
  ASSERT_TRUE(w.back());
  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, w.dir() + "B\\"));
  ASSERT_TRUE(w.next());
  EXPECT_EQ(w.text(wizard::ids::kDatabaseFolderEdit), w.dir() + "A\\mysql\\");

  // Emptied, it is filled again from the program box of that moment.
  ASSERT_TRUE(w.type(wizard::ids::kDatabaseFolderEdit, "   "));
  ASSERT_TRUE(w.back());
  ASSERT_TRUE(w.next());
  EXPECT_EQ(w.text(wizard::ids::kDatabaseFolderEdit), w.dir() + "B\\mysql\\");
}

// A folder typed without its final backslash is that folder: leaving page 2
// (Next or Back) and page 3 gives the box its backslash, and page 3's default
// lies inside the typed folder, not beside it.
TEST(FolderPages, ATypedFolderGetsItsFinalBackslashWhenItsPageIsLeft) {
  WizardDriver w("nav_typed");
  ASSERT_TRUE(w.start());
  ASSERT_TRUE(w.next_to(2));
  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, w.dir() + "TypedShop"));
  ASSERT_TRUE(w.next());
  expect_page(w, 3);
  EXPECT_EQ(w.text(wizard::ids::kProgramFolderEdit), w.dir() + "TypedShop\\");
  EXPECT_EQ(w.text(wizard::ids::kDatabaseFolderEdit), w.dir() + "TypedShop\\mysql\\");

  ASSERT_TRUE(w.type(wizard::ids::kDatabaseFolderEdit, w.dir() + "数据淺"));
  ASSERT_TRUE(w.back());
  expect_page(w, 2);
  EXPECT_EQ(w.text(wizard::ids::kDatabaseFolderEdit), w.dir() + "数据淺\\");
  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, w.dir() + "程序"));
  ASSERT_TRUE(w.back());
  expect_page(w, 1);
  EXPECT_EQ(w.text(wizard::ids::kProgramFolderEdit), w.dir() + "程序\\");
  ASSERT_TRUE(w.next_to(3));
  ASSERT_TRUE(w.type(wizard::ids::kDatabaseFolderEdit, "D:"));
  ASSERT_TRUE(w.next());
  expect_page(w, 4);
  EXPECT_EQ(w.text(wizard::ids::kDatabaseFolderEdit), "D:\\");
}

TEST(FolderPages, FreeSpaceLabelsFollowEveryChangeOfTheBoxes) {
  WizardDriver w("nav_free");
  ASSERT_TRUE(w.start());
  ASSERT_TRUE(w.next_to(2));
  // Other processes write to the same disk meanwhile: allow a little drift.
  const double tolerance = 0.2;
  const double c_free = free_gigabytes("C:\\");
  ASSERT_GT(c_free, 0.01);

  // The default set on entering the page already shows drive C:.
  EXPECT_NEAR(label_gigabytes(w.text(wizard::ids::kProgramFreeSpaceLabel)), c_free, tolerance);

  struct Case {
    const char* box;
    double gigabytes;  // NAN: the "unknown" text
  } cases[] = {
      {"", NAN},
      {"   ", NAN},
      {"　", NAN},
      {"c:\\some\\where\\", c_free},  // either case names the drive
      {"Q:\\x\\", 0.0},               // no such drive: -1 KB, shown as 0.00 GB
      {" Q:\\x\\", c_free},           // a leading blank: the current drive (C:)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, c.box));
    const std::string label = w.text(wizard::ids::kProgramFreeSpaceLabel);
    if (std::isnan(c.gigabytes)) {
      EXPECT_EQ(label, kUnknownFree);
    } else if (c.gigabytes == 0.0) {
      EXPECT_EQ(label, "剩余空间：0.00 GB");
    } else {
      EXPECT_NEAR(label_gigabytes(label), c.gigabytes, tolerance) << label;
    }
  }

  // Page 3 has its own label on its own box.
  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, "C:\\p\\"));
  ASSERT_TRUE(w.next());
  EXPECT_NEAR(label_gigabytes(w.text(wizard::ids::kDatabaseFreeSpaceLabel)), c_free, tolerance);
  ASSERT_TRUE(w.type(wizard::ids::kDatabaseFolderEdit, " "));
  EXPECT_EQ(w.text(wizard::ids::kDatabaseFreeSpaceLabel), kUnknownFree);
  EXPECT_NEAR(label_gigabytes(w.text(wizard::ids::kProgramFreeSpaceLabel)), c_free, tolerance);
  ASSERT_TRUE(w.type(wizard::ids::kDatabaseFolderEdit, "Q:\\db\\"));
  EXPECT_EQ(w.text(wizard::ids::kDatabaseFreeSpaceLabel), "剩余空间：0.00 GB");
}

TEST(FolderPages, RequiredSpaceLabelsMatchTheEmbeddedArchives) {
  const int64_t program = file_size(PAYLOAD_PROGRAM_ARCHIVE);
  const int64_t database = file_size(PAYLOAD_DATABASE_ARCHIVE);
  ASSERT_GT(program, 0) << PAYLOAD_PROGRAM_ARCHIVE;
  ASSERT_GT(database, 0) << PAYLOAD_DATABASE_ARCHIVE;
  auto expected = [](int64_t bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(bytes) / 1024000.0);
    return std::string("所需空间：") + text + "MB";
  };
  WizardDriver w("nav_required");
  ASSERT_TRUE(w.start());
  ASSERT_TRUE(w.next_to(3));
  EXPECT_EQ(w.text(wizard::ids::kProgramRequiredSpaceLabel), expected(program));
  EXPECT_EQ(w.text(wizard::ids::kDatabaseRequiredSpaceLabel), expected(database));
}

BOOL CALLBACK collect_text(HWND child, LPARAM lp) {
  wchar_t text[256] = {};
  GetWindowTextW(child, text, 256);
  *reinterpret_cast<std::string*>(lp) += automation::narrow(text) + "|";
  return TRUE;
}

// The folder browser of the process: its window once shown, nullptr on timeout.
HWND wait_for_browser(automation::SetupProcess& s, std::string* static_texts) {
  automation::MessageBoxInfo box;
  if (!s.wait_for_message_box(&box)) return nullptr;
  static_texts->clear();
  EnumChildWindows(box.hwnd, collect_text, reinterpret_cast<LPARAM>(static_texts));
  return box.hwnd;
}

// Opens the browser with `button`, checks its title text and cancels it.
void browse_and_cancel(WizardDriver& w, int button) {
  automation::SetupProcess& s = w.setup();
  ASSERT_TRUE(s.post_click(button));
  std::string texts;
  HWND browser = wait_for_browser(s, &texts);
  ASSERT_NE(browser, nullptr);
  EXPECT_NE(texts.find("请选择要安装的目录"), std::string::npos) << texts;
  automation::MessageBoxInfo box;
  box.hwnd = browser;
  ASSERT_TRUE(s.answer(box, IDCANCEL));
  ASSERT_TRUE(nav_test::wait_until([&] { return !IsWindow(browser); }));
  // The click's handler has finished once the window answers again.
  ASSERT_TRUE(nav_test::wait_until([&] { return s.enabled(wizard::ids::kNextButton); }));
}

TEST(FolderPages, CancelledBrowseKeepsTheBoxesOrFillsAnEmptyDatabaseBox) {
  WizardDriver w("nav_browse");
  ASSERT_TRUE(w.start());
  ASSERT_TRUE(w.next_to(2));

  const std::string program = w.dir() + "E\\App\\";
  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, program));
  browse_and_cancel(w, wizard::ids::kProgramBrowseButton);
  EXPECT_EQ(w.text(wizard::ids::kProgramFolderEdit), program);
  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, ""));
  browse_and_cancel(w, wizard::ids::kProgramBrowseButton);
  EXPECT_EQ(w.text(wizard::ids::kProgramFolderEdit), "");

  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, program));
  ASSERT_TRUE(w.next());
  ASSERT_TRUE(w.type(wizard::ids::kDatabaseFolderEdit, ""));
  browse_and_cancel(w, wizard::ids::kDatabaseBrowseButton);
  EXPECT_EQ(w.text(wizard::ids::kDatabaseFolderEdit), program + "mysql\\");
  const std::string typed = w.dir() + "own db\\";
  ASSERT_TRUE(w.type(wizard::ids::kDatabaseFolderEdit, typed));
  browse_and_cancel(w, wizard::ids::kDatabaseBrowseButton);
  EXPECT_EQ(w.text(wizard::ids::kDatabaseFolderEdit), typed);
}

// Makes a file where the setup's temporary folder should be, so its worker
// cannot copy the first archive and stops before writing to the log.
std::string blocked_temp(const WizardDriver& w) {
  const std::string path = w.dir() + "blocked-temp";
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(h);
  return path + "\\";
}

TEST(CopyPage, EnteringItReplacesTheOldLogWithTheFoldersOfTheLastEdit) {
  WizardDriver w("nav_log");
  ASSERT_TRUE(w.start(blocked_temp(w)));
  const std::string first_program = w.dir() + "first\\";
  const std::string program = w.dir() + "程序\\";
  const std::string first_database = w.dir() + "db1\\";
  const std::string database = w.dir() + "数据库\\";
  // An old, longer log in the final program folder, which an earlier
  // installation's entry names (an existing folder nothing names would be
  // refused: under Wine every folder is its user's).
  ASSERT_TRUE(CreateDirectoryA(program.c_str(), nullptr));
  const char kEntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvanePelmora";
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kEntryKey);
  HKEY entry = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kEntryKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &entry, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(entry, "InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                 static_cast<DWORD>(program.size() + 1));
  RegCloseKey(entry);
  struct EntryGone {
    const char* key;
    ~EntryGone() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, key); }
  } entry_gone{kEntryKey};
  {
    HANDLE h = CreateFileA((program + "uninstall.log").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::string junk(5000, 'x');
    DWORD written = 0;
    WriteFile(h, junk.data(), static_cast<DWORD>(junk.size()), &written, nullptr);
    CloseHandle(h);
  }

  ASSERT_TRUE(w.next_to(2));
  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, first_program));
  ASSERT_TRUE(w.next());
  ASSERT_TRUE(w.type(wizard::ids::kDatabaseFolderEdit, first_database));
  ASSERT_TRUE(w.next());
  expect_page(w, 4);
  // Back to both folder pages; the last entry of page 4 counts.
  ASSERT_TRUE(w.back());
  ASSERT_TRUE(w.type(wizard::ids::kDatabaseFolderEdit, database));
  ASSERT_TRUE(w.back());
  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, program));
  ASSERT_TRUE(w.next());
  ASSERT_TRUE(w.next());
  expect_page(w, 4);

  automation::MessageBoxInfo box;
  ASSERT_TRUE(w.post_next());
  ASSERT_TRUE(w.wait_for_box(&box));
  EXPECT_EQ(box.text, kProgramCopyFailed);
  EXPECT_EQ(w.shown_page(), 5);
  // The run was undone before the box: the old log was never touched, the
  // new one (in the last edit's folder) is gone, and so is the database
  // folder the run made; the first edit's folders were never made.
  EXPECT_TRUE(nav_test::read_file(program + "uninstall.log") == std::string(5000, 'x'));
  EXPECT_FALSE(nav_test::is_file(program + "uninstall.log.new"));
  EXPECT_FALSE(nav_test::is_folder(program + "~setup-run"));
  EXPECT_FALSE(nav_test::is_folder(database));
  EXPECT_FALSE(nav_test::is_folder(first_program));
  EXPECT_FALSE(nav_test::is_folder(first_database));
  ASSERT_TRUE(w.setup().answer(box));
  DWORD code = 0;
  EXPECT_TRUE(w.setup().wait_for_exit(&code));
}

// (A relative folder is refused, as the uninstaller would refuse it: see
// RejectedFolderReturnsToItsPageEnteredAfresh.)
TEST(CopyPage, FolderTypedWithoutABackslashHoldsTheLog) {
  WizardDriver w("nav_plain");
  ASSERT_TRUE(w.start(blocked_temp(w)));
  ASSERT_TRUE(w.next_to(2));
  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, w.dir() + "plainprog"));
  ASSERT_TRUE(w.next());
  ASSERT_TRUE(w.type(wizard::ids::kDatabaseFolderEdit, w.dir() + "plaindb"));
  ASSERT_TRUE(w.next());
  automation::MessageBoxInfo box;
  ASSERT_TRUE(w.post_next());
  ASSERT_TRUE(w.wait_for_box(&box));
  EXPECT_EQ(box.text, kProgramCopyFailed);
  // Typed without a backslash, the folder got one on leaving its page: the
  // run's new log and its journal lay inside it, not beside it. The run was
  // undone before the box: both folders it made are gone again.
  EXPECT_FALSE(nav_test::is_file(w.dir() + "plainproguninstall.log.new"));
  EXPECT_FALSE(nav_test::is_folder(w.dir() + "plainprog~setup-run"));
  EXPECT_FALSE(nav_test::is_folder(w.dir() + "plainprog"));
  EXPECT_FALSE(nav_test::is_folder(w.dir() + "plaindb"));
  w.setup().answer(box);
}

TEST(CopyPage, RejectedFolderReturnsToItsPageEnteredAfresh) {
  struct Case {
    const char* name;
    const char* program;   // "@" stands for this test's folder
    const char* database;
    const char* message;
    int page;
    bool program_made;
  } cases[] = {
      {"program on a missing drive", "Q:\\x\\", "@db\\", kBadProgramFolder, 2, false},
      {"program box emptied", "", "@db\\", kBadProgramFolder, 2, false},
      {"database on a missing drive", "@prog\\", "Q:\\y\\", kBadDatabaseFolder, 3, true},
      // Folders the uninstaller would refuse are refused before anything is
      // made, with the page's own message.
      {"relative program folder", "plainprog\\", "@db\\", kBadProgramFolder, 2, false},
      {"program folder with a .. part", "@x\\..\\prog\\", "@db\\", kBadProgramFolder, 2, false},
      {"database folder ending in a dot", "@prog\\", "@db.", kBadDatabaseFolder, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(GetDriveTypeA("Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
    WizardDriver w("nav_reject");
    auto path = [&](const char* p) { return p[0] == '@' ? w.dir() + (p + 1) : std::string(p); };
    ASSERT_TRUE(w.start());
    ASSERT_TRUE(w.next_to(2));
    ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, path(c.program)));
    ASSERT_TRUE(w.next());
    ASSERT_TRUE(w.type(wizard::ids::kDatabaseFolderEdit, path(c.database)));
    ASSERT_TRUE(w.next());
    automation::MessageBoxInfo box;
    ASSERT_TRUE(w.post_next());
    ASSERT_TRUE(w.wait_for_box(&box));
    EXPECT_EQ(box.text, c.message);
    EXPECT_EQ(box.title, "信息：");  // no title given: the toolkit's own
    EXPECT_EQ(w.setup().message_box_flags(box), MB_OK);  // no icon
    ASSERT_TRUE(w.setup().answer(box));
    ASSERT_TRUE(nav_test::wait_until([&] { return w.shown_page() == c.page; }));
    expect_page(w, c.page);
    if (c.page == 2) {
      // Entered afresh: an emptied program box gets its default again.
      EXPECT_EQ(w.text(wizard::ids::kProgramFolderEdit),
                std::string(c.program).empty() ? kDefaultProgramFolder : path(c.program));
    }
    EXPECT_EQ(nav_test::is_folder(path(c.program)), c.program_made);
    EXPECT_FALSE(nav_test::is_file(path(c.program) + "uninstall.log"));
    // No worker started: no work folder in this test's temporary folder.
    for (const std::string& name : automation::folder_entries(w.dir()))
      EXPECT_TRUE(name == "prog") << name;
  }
}

}  // namespace

namespace {

// Text of a tree item in another process: TVITEMW and its buffer live in
// memory allocated there.
std::string tree_item_text(HWND tree, HANDLE process, HTREEITEM item) {
  const SIZE_T size = sizeof(TVITEMW) + 260 * sizeof(wchar_t);
  char* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
  if (!remote) return "";
  TVITEMW tv = {};
  tv.mask = TVIF_TEXT | TVIF_HANDLE;
  tv.hItem = item;
  tv.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(TVITEMW));
  tv.cchTextMax = 260;
  wchar_t text[260] = {};
  WriteProcessMemory(process, remote, &tv, sizeof tv, nullptr);
  if (SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote)))
    ReadProcessMemory(process, remote + sizeof(TVITEMW), text, sizeof text - sizeof(wchar_t), nullptr);
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return automation::narrow(text);
}

// The item of drive C: below the desktop's children (the computer's drives).
HTREEITEM find_drive_c(HWND tree, HANDLE process) {
  auto next = [&](WPARAM how, HTREEITEM from) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(from)));
  };
  HTREEITEM root = next(TVGN_ROOT, nullptr);
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  for (HTREEITEM child = next(TVGN_CHILD, root); child; child = next(TVGN_NEXT, child)) {
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(child));
    for (HTREEITEM drive = next(TVGN_CHILD, child); drive; drive = next(TVGN_NEXT, drive))
      if (tree_item_text(tree, process, drive).find("(C:)") != std::string::npos) return drive;
  }
  return nullptr;
}

TEST(FolderPages, ChosenFolderGetsTheProductSubfolders) {
  WizardDriver w("nav_browse_ok");
  ASSERT_TRUE(w.start());
  ASSERT_TRUE(w.next_to(3));
  automation::SetupProcess& s = w.setup();

  // Page 3: OK with nothing selected chooses the desktop itself.
  char desktop[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE));
  ASSERT_TRUE(s.post_click(wizard::ids::kDatabaseBrowseButton));
  automation::MessageBoxInfo box;
  ASSERT_TRUE(s.wait_for_message_box(&box));
  ASSERT_TRUE(s.answer(box, IDOK));
  const std::string database = std::string(desktop) + "\\OrvaneSoft\\mysql\\";
  EXPECT_TRUE(nav_test::wait_until([&] { return w.text(wizard::ids::kDatabaseFolderEdit) == database; }))
      << w.text(wizard::ids::kDatabaseFolderEdit);

  // Page 2: a drive root comes back with its backslash, which stays doubled.
  ASSERT_TRUE(w.back());
  ASSERT_TRUE(s.post_click(wizard::ids::kProgramBrowseButton));
  ASSERT_TRUE(s.wait_for_message_box(&box));
  HWND tree = FindWindowExW(box.hwnd, nullptr, L"SysTreeView32", nullptr);
  ASSERT_NE(tree, nullptr);
  HTREEITEM drive = find_drive_c(tree, s.process());
  ASSERT_NE(drive, nullptr);
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(drive));
  ASSERT_TRUE(s.answer(box, IDOK));
  const std::string program = "C:\\\\OrvaneSoft\\PelmoraSystem\\";
  EXPECT_TRUE(nav_test::wait_until([&] { return w.text(wizard::ids::kProgramFolderEdit) == program; }))
      << w.text(wizard::ids::kProgramFolderEdit);
  EXPECT_NEAR(label_gigabytes(w.text(wizard::ids::kProgramFreeSpaceLabel)), free_gigabytes("C:\\"), 0.2);
}

}  // namespace
