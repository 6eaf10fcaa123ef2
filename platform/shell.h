#pragma once
// Shell services: the current user's special folders and shortcut files.
#include <string>

namespace platform {

// The service's own folder kinds for get_special_folder.
constexpr int kFolderDesktop = 3;     // CSIDL_DESKTOPDIRECTORY
constexpr int kFolderStartMenu = 5;   // CSIDL_STARTMENU
constexpr int kFolderPrograms = 6;    // CSIDL_PROGRAMS
constexpr int kFolderTemporary = 11;  // GetTempPathW
// The same three folders shared by all users (deployment tools run the setup
// as SYSTEM, whose own desktop nobody sees).
constexpr int kFolderCommonDesktop = 103;   // CSIDL_COMMON_DESKTOPDIRECTORY
constexpr int kFolderCommonStartMenu = 105; // CSIDL_COMMON_STARTMENU
constexpr int kFolderCommonPrograms = 106;  // CSIDL_COMMON_PROGRAMS

// The current user's (or all users') folder of the given kind (see above), not created when
// missing, always ending with one backslash; empty on failure, when the
// folder's name has a character with no GBK form, or for an
// unknown kind.
std::string get_special_folder(int kind);

// Initialises COM (apartment-threaded) on the calling thread; the interface
// thread calls it once at start-up, before create_shortcut. True when COM is
// usable on this thread afterwards.
bool initialize_com();

// True when text starts with "http://" or "https://", in any case.
bool is_web_address(const std::string& text);

// Writes a shortcut file through IShellLinkW + IPersistFile::Save, replacing an
// existing one. ".lnk" is appended when link_file holds no "." at all. target
// is a file's path, set unchanged, or a web address ("http://" or "https://",
// any case): a shell link's target is a path (Wine stores an address given
// as one relative to the current folder), so such a link starts the system's
// explorer.exe with the address as its argument, which opens it with the
// user's browser of the moment; `arguments` must then be empty. Show command
// SW_SHOW; description, arguments and working_folder are set only when not
// empty; no icon, no hot key. True when saved; on failure the failed step is
// traced (os_error.h) with the link's path and its HRESULT is the thread's
// last error. COM must be initialised on the calling thread.
bool create_shortcut(const std::string& link_file, const std::string& target,
                     const std::string& description = std::string(),
                     const std::string& arguments = std::string(),
                     const std::string& working_folder = std::string());

}  // namespace platform
