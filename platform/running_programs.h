#pragma once
// The programs running on the machine, by the file each was started from.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct RunningProgram {
  uint32_t process_id = 0;
  std::string name;  // the program file's name as the process list gives it
  std::string path;  // its full path (QueryFullProcessImageNameW, Win32 form, as GBK)
};

// Every process of the machine (a Toolhelp snapshot) whose program file can be
// told, this process left out. A process that cannot be opened for a limited
// query (a protected one, or one of another session without the rights) is
// left out too: its path stays unknown. Empty when the snapshot cannot be
// taken (traced). Any thread.
std::vector<RunningProgram> running_programs();

}  // namespace platform
