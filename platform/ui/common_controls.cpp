#include "platform/ui/common_controls.h"

#include "platform/dll_search.h"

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

}  // namespace

const CommonControls& common_controls() {
  static const CommonControls loaded = load();  // thread-safe initialisation
  return loaded;
}

}  // namespace platform::ui
