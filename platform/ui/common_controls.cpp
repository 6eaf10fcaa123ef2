#include "platform/ui/common_controls.h"

#include "platform/dll_search.h"
#include "platform/sync.h"

namespace platform::ui {

namespace {

// *fn becomes the export `name`, else (ordinal not 0) the export numbered
// `ordinal`; false when neither is there.
template <typename Fn>
bool resolve(HMODULE module, const char* name, WORD ordinal, Fn* fn) {
  FARPROC found = GetProcAddress(module, name);
  if (!found && ordinal != 0) found = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
  *fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(found));
  return *fn != nullptr;
}

CommonControls g_loaded;
Once g_load_once;

}  // namespace

CommonControls resolve_common_controls(HMODULE module) {
  CommonControls c;
  if (module && resolve(module, "InitCommonControlsEx", 0, &c.init_common_controls_ex) &&
      resolve(module, "SetWindowSubclass", kSetWindowSubclassOrdinal, &c.set_window_subclass) &&
      resolve(module, "RemoveWindowSubclass", kRemoveWindowSubclassOrdinal, &c.remove_window_subclass) &&
      resolve(module, "DefSubclassProc", kDefSubclassProcOrdinal, &c.def_subclass_proc))
    return c;
  return CommonControls();
}

const CommonControls& common_controls() {
  g_load_once.call([] {
    g_loaded = resolve_common_controls(static_cast<HMODULE>(platform::load_system_dll("comctl32.dll")));
  });
  return g_loaded;
}

}  // namespace platform::ui
