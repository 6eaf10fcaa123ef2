// A small in-process COM server, built once for each of the four demo
// components (DEMO_COM_INDEX selects its row in com_clsids.h). It serves one
// class whose objects support IUnknown only; registration writes
// HKCR\CLSID\{clsid}\InprocServer32 = this module's path with
// ThreadingModel=Apartment, unregistration removes the class key again.
// This is a demo payload, not part of the setup program, so it calls Win32
// directly.
#include <windows.h>
#include <objbase.h>
#include <olectl.h>

#include "com_clsids.h"

#ifndef DEMO_COM_INDEX
#error "DEMO_COM_INDEX must name the row of kDemoComServers"
#endif

namespace {

constexpr const DemoComServer& kServer = kDemoComServers[DEMO_COM_INDEX];

HINSTANCE g_module = nullptr;
LONG g_live_objects = 0;
LONG g_locks = 0;

bool own_clsid(REFCLSID clsid) {
  wchar_t wide[64];
  MultiByteToWideChar(CP_ACP, 0, kServer.clsid, -1, wide, 64);
  CLSID mine;
  return SUCCEEDED(CLSIDFromString(wide, &mine)) && IsEqualCLSID(mine, clsid);
}

class DemoObject : public IUnknown {
 public:
  DemoObject() { InterlockedIncrement(&g_live_objects); }
  virtual ~DemoObject() { InterlockedDecrement(&g_live_objects); }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown)) {
      *out = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return left;
  }

 private:
  LONG refs_ = 1;
};

class Factory : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }   // static instance
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    DemoObject* object = new DemoObject();
    HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock) InterlockedIncrement(&g_locks); else InterlockedDecrement(&g_locks);
    return S_OK;
  }
};

Factory g_factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!own_clsid(clsid)) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() {
  return (g_live_objects == 0 && g_locks == 0) ? S_OK : S_FALSE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(g_module, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return SELFREG_E_CLASS;
  char key_name[128];
  wsprintfA(key_name, "CLSID\\%s\\InprocServer32", kServer.clsid);
  HKEY key;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key_name, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return SELFREG_E_CLASS;
  static const char kModel[] = "Apartment";
  LONG a = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), n + 1);
  LONG b = RegSetValueExA(key, "ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(kModel),
                          sizeof kModel);
  RegCloseKey(key);
  if (a != ERROR_SUCCESS || b != ERROR_SUCCESS) return SELFREG_E_CLASS;
  // The class key's default value names the component, as tools show it.
  wsprintfA(key_name, "CLSID\\%s", kServer.clsid);
  RegSetValueA(HKEY_CLASSES_ROOT, key_name, REG_SZ, kServer.file_name, lstrlenA(kServer.file_name));
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllUnregisterServer() {
  char key_name[128];
  wsprintfA(key_name, "CLSID\\%s", kServer.clsid);
  LONG rc = RegDeleteTreeA(HKEY_CLASSES_ROOT, key_name);
  if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) {
    RegDeleteKeyA(HKEY_CLASSES_ROOT, key_name);
    return S_OK;
  }
  return SELFREG_E_CLASS;
}
