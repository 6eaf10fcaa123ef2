// The setup's options read from argument lists: the accepted forms with what
// they set, the refused ones, the unattended defaults and the page presets.
#include "wizard/setup_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wizard/command_line.h"
#include "wizard/control_ids.h"
#include "wizard/exit_codes.h"
#include "wizard/layout.h"
#include "wizard/unattended.h"

namespace {

using Args = std::vector<std::string>;
using wizard::SetupOptions;

// Parses with the given arguments and expects success, streaming the parser's problem text if it
// fails. The failure is non-fatal, so the options filled so far are still returned and the test
// goes on.
SetupOptions parse_ok(const Args& args) {
  SetupOptions options;
  std::string problem;
  EXPECT_TRUE(wizard::parse_setup_options(args, &options, &problem)) << problem;
  return options;
}

TEST(SetupOptions, NoArgumentsSetNothing) {
  const SetupOptions o = parse_ok({});
  // One expectation covers all four flags, so any one of them set fails it. shortcuts_given stays
  // false here, unlike an explicit "none" list.
  EXPECT_FALSE(o.silent || o.help || o.all_users || o.shortcuts_given);
  EXPECT_EQ(o.program_folder, "");
  EXPECT_EQ(o.database_folder, "");
  EXPECT_EQ(o.log_file, "");
}

TEST(SetupOptions, EveryOptionInAnyCaseWithEitherPrefix) {
  // The options mix "-" and "/" prefixes and upper, lower and mixed case. The program folder holds
  // a blank and Chinese characters.
  const SetupOptions o = parse_ok({"-s", "/d=D:\\店 铺\\Pelmora", "/Data=e:/db/", "-shortcuts=Desktop,STARTMENU",
                                   "/AllUsers", "/log=C:\\logs\\setup.log"});
  EXPECT_TRUE(o.silent);
  EXPECT_TRUE(o.all_users);
  EXPECT_FALSE(o.help);
  // The given folder gains one trailing backslash.
  EXPECT_EQ(o.program_folder, "D:\\店 铺\\Pelmora\\");
  // Worked example: "e:/db/" becomes "E:\db\". The drive letter is upper-cased and the forward
  // slashes become backslashes, ending in a single backslash.
  EXPECT_EQ(o.database_folder, "E:\\db\\");
  EXPECT_TRUE(o.shortcuts_given);
  EXPECT_TRUE(o.shortcuts.desktop);
  // programs is not named in the list, so it stays false. The list's order and case do not matter.
  EXPECT_FALSE(o.shortcuts.programs_menu);
  EXPECT_TRUE(o.shortcuts.start_menu);
  EXPECT_EQ(o.log_file, "C:\\logs\\setup.log");
  EXPECT_TRUE(parse_ok({"/?"}).help);
  EXPECT_TRUE(parse_ok({"-HELP"}).help);
}

TEST(SetupOptions, FoldersTakeTheUninstallersCanonicalFormWithOneBackslash) {
  // "淺" ends with the byte 5C: it is a character, not a separator.
  const struct {
    // Each given text is passed as "/D=" plus the text, and the folder is what program_folder must
    // become. A doubled final backslash collapses to one, "C:/Shop//Pelmora" becomes
    // "C:\Shop\Pelmora\", and the drive root "D:\" keeps its single backslash.
    const char* given;
    const char* folder;
  } cases[] = {
      {"C:\\My Shop", "C:\\My Shop\\"},     {"C:\\My Shop\\", "C:\\My Shop\\"}, {"C:\\My Shop\\\\", "C:\\My Shop\\"},
      {"c:\\淺", "C:\\淺\\"},               {"c:\\淺\\", "C:\\淺\\"},           {"D:\\", "D:\\"},
      {"C:/Shop//Pelmora", "C:\\Shop\\Pelmora\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_ok({std::string("/D=") + c.given}).program_folder, c.folder) << c.given;
}

TEST(SetupOptions, ShortcutLists) {
  const struct {
    const char* list;
    bool desktop, programs, start;
  } cases[] = {
      {"none", false, false, false},          {"NONE", false, false, false},
      {"desktop", true, false, false},        {"programs", false, true, false},
      {"startmenu,programs", false, true, true}, {"desktop,programs,startmenu", true, true, true},
  };
  for (const auto& c : cases) {
    // shortcuts_given is true even for "none", which tells an explicit empty choice apart from no
    // option. "none" clears all three boxes in either case, and the names may come in any order.
    const SetupOptions o = parse_ok({std::string("/SHORTCUTS=") + c.list});
    EXPECT_TRUE(o.shortcuts_given);
    EXPECT_EQ(o.shortcuts.desktop, c.desktop) << c.list;
    EXPECT_EQ(o.shortcuts.programs_menu, c.programs) << c.list;
    EXPECT_EQ(o.shortcuts.start_menu, c.start) << c.list;
  }
}

TEST(SetupOptions, RefusesAnythingMalformedNamingTheArgument) {
  const Args cases[] = {
      {"/SILENT"}, {"/S", "/S"}, {"S"}, {"/S=1"}, {"/D"}, {"/D="}, {"/DIR=C:\\x"}, {"/VERYSILENT"},
      {"/D=relative\\folder"}, {"/D=\\rooted\\no\\drive"}, {"/D=C:"}, {"/D=C:relative"}, {"/D=C:\\a\"b"},
      {"/D=C:\\a*"}, {"/D=C:\\a:b"}, {"/DATA=C:\\a|b"}, {"/D=\\\\"},
      // Folders the uninstaller would refuse to remove: parts Windows drops or
      // resolves, devices, and network paths (refused at both ends).
      {"/D=C:\\ShopX\\..\\ShopB\\"}, {"/D=C:\\.\\Shop"}, {"/D=C:\\ShopC."}, {"/DATA=C:\\Shop\\db \\"},
      {"/D=C:\\Shop\\NUL\\"}, {"/D=C:\\COM1.txt"}, {"/D=\\\\?\\C:\\Shop"}, {"/D=\\\\.\\C:\\Shop"},
      {"/D=\\\\srv\\share\\Shop"}, {"/DATA=//srv/share/db"},
      {"/SHORTCUTS=desktop,,programs"}, {"/SHORTCUTS=desktop,desktop"}, {"/SHORTCUTS=none,desktop"},
      {"/SHORTCUTS=quicklaunch"}, {"/SHORTCUTS=desktop,"}, {"/SHORTCUTS=桌面"},
      {"/LOG=C:\\logs\\"}, {"/LOG=C:\\a?.log"}, {"/ALLUSERS=yes"}, {"/S", "extra"},
  };
  for (const Args& args : cases) {
    SetupOptions o;
    std::string problem;
    // The parse must fail, and the problem text must quote the last argument. In each
    // multi-argument case that last argument is the offending one: the repeated "/S" or the stray
    // "extra".
    EXPECT_FALSE(wizard::parse_setup_options(args, &o, &problem)) << args.back();
    EXPECT_NE(problem.find(args.back()), std::string::npos) << problem;
  }
}

// A malformed line shows a message box unless it holds /S: then nothing shows.
TEST(SetupOptions, SilenceIsSeenInAMalformedLineToo) {
  const struct {
    Args args;
    bool silent;
  } cases[] = {
      {{"/S", "/BOGUS"}, true}, {{"/BOGUS", "-s"}, true}, {{"/S", "/S"}, true},
      {{"/SHORTCUTS=none"}, false}, {{"/S=1"}, false}, {{"S"}, false}, {{}, false},
  };
  // Silence is seen when any argument is the bare S option with either prefix and in any case,
  // even beside a malformed or repeated one. "/S=1" and "S" do not count, and an empty list is not
  // silent.
  for (const auto& c : cases) EXPECT_EQ(wizard::arguments_ask_for_silence(c.args), c.silent) << ::testing::PrintToString(c.args);
}

TEST(Unattended, DefaultsAreTheWizardsDefaults) {
  const SetupOptions none = parse_ok({"/S"});
  // With no /D=, /DATA= or /SHORTCUTS= given, the unattended run falls back to these folders,
  // every shortcut, and the current user only.
  EXPECT_EQ(wizard::unattended_program_folder(none), "C:\\Program Files\\PelmoraSystem\\");
  EXPECT_EQ(wizard::unattended_database_folder(none), "C:\\Program Files\\PelmoraSystem\\mysql\\");
  const install::ShortcutChoices all = wizard::unattended_shortcuts(none);
  EXPECT_TRUE(all.desktop && all.programs_menu && all.start_menu);
  EXPECT_FALSE(all.all_users);

  // The database folder follows a given program folder, as page 3 derives it.
  const SetupOptions moved = parse_ok({"/S", "/D=E:\\Shop", "/SHORTCUTS=none", "/ALLUSERS"});
  // Worked example: "E:\Shop" is normalized to "E:\Shop\", and "mysql\" is appended.
  EXPECT_EQ(wizard::unattended_database_folder(moved), "E:\\Shop\\mysql\\");
  const install::ShortcutChoices no_links = wizard::unattended_shortcuts(moved);
  EXPECT_FALSE(no_links.desktop || no_links.programs_menu || no_links.start_menu);
  EXPECT_TRUE(no_links.all_users);
  // An explicit /DATA= wins over the derived folder and is normalized like /D=. /S is not needed
  // for this.
  EXPECT_EQ(wizard::unattended_database_folder(parse_ok({"/D=E:\\Shop", "/DATA=F:\\db"})), "F:\\db\\");
}

// Finds a control by a linear search on id. An unknown id records a non-fatal failure and returns
// one shared default-constructed spec, so callers can keep comparing.
const platform::ui::ControlSpec& control(const platform::ui::WindowSpec& spec, int id) {
  for (const platform::ui::ControlSpec& c : spec.controls)
    if (c.id == id) return c;
  static platform::ui::ControlSpec none;
  ADD_FAILURE() << "no control " << id;
  return none;
}

// A restart the driver package asks for is success that says so (3010, as
// msiexec itself and deployment tools have it); a failed driver or a part
// left undone outranks it.
TEST(Unattended, ExitCodeAfterTheDriverPackage) {
  struct Case {
    bool written, started, timed_out;
    uint32_t msiexec;
    bool whole;
    int expected;
  };
  const Case cases[] = {
      {true, true, false, 0, true, wizard::kExitInstalled},
      {true, true, false, 3010, true, wizard::kExitRestartNeeded},
      {true, true, false, 1641, true, wizard::kExitRestartNeeded},
      {true, true, false, 3010, false, wizard::kExitInstalledIncomplete},
      {true, true, false, 0, false, wizard::kExitInstalledIncomplete},
      {true, true, false, 1603, true, wizard::kExitDriverFailed},
      {true, true, true, 1460, true, wizard::kExitDriverFailed},
      {true, false, false, 0, true, wizard::kExitDriverFailed},
      {false, true, false, 3010, false, wizard::kExitDriverFailed},
  };
  // The restart code equals msiexec's own 3010 as a number, not just as a name.
  EXPECT_EQ(wizard::kExitRestartNeeded, 3010);
  for (const Case& c : cases) {
    install::DriverOutcome driver;
    driver.written = c.written;
    driver.started = c.started;
    driver.timed_out = c.timed_out;
    driver.exit_code = c.msiexec;
    // Worked cases: 3010 or 1641 with every part done give the restart code, but 3010 with a part
    // undone gives incomplete. A timeout, a package that never started, or one never written gives
    // driver failed whatever msiexec returned.
    EXPECT_EQ(wizard::installed_exit_code(driver, c.whole), c.expected) << c.msiexec << " whole " << c.whole;
  }
}

TEST(Presets, FillTheFolderBoxesAndSetTheCheckBoxes) {
  // design stays untouched as the reference, while spec is the copy the presets change.
  const platform::ui::WindowSpec design = wizard::wizard_window_spec();
  platform::ui::WindowSpec spec = design;
  // Empty options must leave the text and flags of all five controls exactly as designed.
  wizard::apply_presets(parse_ok({}), &spec);
  for (int id : {wizard::ids::kProgramFolderEdit, wizard::ids::kDatabaseFolderEdit, wizard::ids::kDesktopShortcutCheck,
                 wizard::ids::kProgramsMenuCheck, wizard::ids::kStartMenuCheck}) {
    EXPECT_EQ(control(spec, id).text, control(design, id).text);
    EXPECT_EQ(control(spec, id).flags, control(design, id).flags);
  }

  // The same spec is edited again after the no-op pass. Only the program box and the shortcut
  // boxes are preset here.
  wizard::apply_presets(parse_ok({"/D=D:\\店\\", "/SHORTCUTS=programs"}), &spec);
  EXPECT_EQ(control(spec, wizard::ids::kProgramFolderEdit).text, "D:\\店\\");
  EXPECT_EQ(control(spec, wizard::ids::kDatabaseFolderEdit).text, "");  // page 3 derives it from the program box
  EXPECT_FALSE(control(spec, wizard::ids::kDesktopShortcutCheck).flags & platform::ui::kChecked);
  EXPECT_TRUE(control(spec, wizard::ids::kProgramsMenuCheck).flags & platform::ui::kChecked);
  EXPECT_FALSE(control(spec, wizard::ids::kStartMenuCheck).flags & platform::ui::kChecked);
  // Other settings of the boxes stay as designed.
  EXPECT_EQ(control(spec, wizard::ids::kDesktopShortcutCheck).flags | platform::ui::kChecked,
            control(design, wizard::ids::kDesktopShortcutCheck).flags);
}

}  // namespace
