#include "platform/ui/common_controls.h"

#include "platform/dll_search.h"
#include "platform/sync.h"

namespace platform::ui {

namespace {

template <typename Fn>
bool resolve(HMODULE module, const char* name, Fn* fn) {
  *fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return *fn != nullptr;
}

CommonControls load() {
  CommonControls c;
  HMODULE module = static_cast<HMODULE>(platform::load_system_dll("comctl32.dll"));
  if (module && resolve(module, "InitCommonControlsEx", &c.init_common_controls_ex) &&
      resolve(module, "SetWindowSubclass", &c.set_window_subclass) &&
      resolve(module, "DefSubclassProc", &c.def_subclass_proc))
    return c;
  return CommonControls();
}

CommonControls g_loaded;
Once g_load_once;

}  // namespace

const CommonControls& common_controls() {
  g_load_once.call([] { g_loaded = load(); });
  return g_loaded;
}

}  // namespace platform::ui
