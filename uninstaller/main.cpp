// The uninstaller's entry routine.
#include <string>
#include <vector>

#include "platform/dll_search.h"
#include "uninstaller/uninstall_run.h"

int main(int argc, char** argv) {
  // Before anything loads a DLL on demand: the copy runs from a temporary
  // folder, and only the system folder is searched.
  platform::restrict_dll_search_to_system_folder();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return uninstaller::run_uninstaller(args);
}
