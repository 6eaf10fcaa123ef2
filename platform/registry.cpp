/*
 * Reads and writes registry values under three roots, converting between the program's GBK text
 * and the UTF-16 the W functions store. Every setter goes through set_value, which opens or
 * creates the key and leaves a failure's code as the last error; every getter goes through
 * get_value, which asks for the size first and accepts only a value of the wanted type. A missing
 * key or value answers false without a trace; other failures are traced with an HKLM, HKCU or HKCR
 * path.
 */
#include "platform/registry.h"

#include <windows.h>

#include <vector>

#include "platform/os_error.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

HKEY root_key(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::kLocalMachine: return HKEY_LOCAL_MACHINE;
    case RegistryRoot::kCurrentUser: return HKEY_CURRENT_USER;
    case RegistryRoot::kClassesRoot: return HKEY_CLASSES_ROOT;
  }
  // Reached only for a value outside the enum, which falls back to HKLM.
  return HKEY_LOCAL_MACHINE;
}

// "HKLM\key" and the like, for the trace.
std::string key_path(RegistryRoot root, const std::string& key) {
  switch (root) {
    case RegistryRoot::kLocalMachine: return "HKLM\\" + key;
    case RegistryRoot::kCurrentUser: return "HKCU\\" + key;
    case RegistryRoot::kClassesRoot: return "HKCR\\" + key;
  }
  // A root outside the enum gives the bare key.
  return key;
}

// "HKLM\key → name" (the default value "@").
std::string value_path(RegistryRoot root, const std::string& key, const std::string& name) {
  return key_path(root, key) + " → " + (name.empty() ? "@" : name);
}

bool set_value(RegistryRoot root, const std::string& key, const std::string& name, DWORD type, const void* data,
               DWORD size) {
  HKEY h = nullptr;
  // Opens the key or creates it along with any missing parents; KEY_SET_VALUE is all a setter
  // needs.
  LONG rc = RegCreateKeyExW(root_key(root), wide_name(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h,
                            nullptr);
  if (rc != ERROR_SUCCESS) {
    trace_os_failure("RegCreateKeyExW", key_path(root, key), static_cast<uint32_t>(rc));
  } else {
    rc = RegSetValueExW(h, wide_name(name).c_str(), 0, type, static_cast<const BYTE*>(data), size);
    if (rc != ERROR_SUCCESS) trace_os_failure("RegSetValueExW", value_path(root, key, name), static_cast<uint32_t>(rc));
    // The key is closed whether or not the value was set.
    RegCloseKey(h);
  }
  // The registry functions return their error; last_os_error() reports it.
  if (rc != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(rc));
  return rc == ERROR_SUCCESS;
}

// The value's bytes when it has the wanted type.
bool get_value(RegistryRoot root, const std::string& key, const std::string& name, DWORD wanted,
               std::vector<char>* data) {
  // Cleared first, so a missing key or value leaves data empty.
  data->clear();
  HKEY h = nullptr;
  const LONG opened = RegOpenKeyExW(root_key(root), wide_name(key).c_str(), 0, KEY_QUERY_VALUE, &h);
  if (opened != ERROR_SUCCESS) {
    // A missing key is an answer; anything else (no access) is traced.
    if (opened != ERROR_FILE_NOT_FOUND)
      trace_os_failure("RegOpenKeyExW", key_path(root, key), static_cast<uint32_t>(opened));
    return false;
  }
  const std::wstring wide_value_name = wide_name(name);
  DWORD type = 0, size = 0;
  // A first query with no buffer reports only the type and the byte size.
  LONG rc = RegQueryValueExW(h, wide_value_name.c_str(), nullptr, &type, nullptr, &size);
  if (rc == ERROR_SUCCESS && type == wanted) {
    data->resize(size + sizeof(wchar_t));  // room for a terminator a REG_SZ may lack
    rc = RegQueryValueExW(h, wide_value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data->data()), &size);
    // Cut to the byte count the second query reports.
    data->resize(size);
  }
  // A value of another type leaves rc at success, so it answers false without a trace.
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
    trace_os_failure("RegQueryValueExW", value_path(root, key, name), static_cast<uint32_t>(rc));
  RegCloseKey(h);
  return rc == ERROR_SUCCESS && type == wanted;
}

}  // namespace

bool registry_set_text(RegistryRoot root, const std::string& key, const std::string& name,
                       const std::string& value) {
  // Stored as UTF-16 (what a REG_SZ is), converted from GBK.
  std::wstring wide;
  // GBK that does not convert is refused before the key is touched.
  if (!gbk_to_wide(value, &wide)) {
    trace_os_failure("MultiByteToWideChar", value_path(root, key, name), ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  // The byte count includes the terminating zero: a 3-character text stores 8 bytes.
  return set_value(root, key, name, REG_SZ, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

bool registry_set_number(RegistryRoot root, const std::string& key, const std::string& name, uint32_t value) {
  const DWORD v = value;
  return set_value(root, key, name, REG_DWORD, &v, sizeof v);
}

bool registry_set_bytes(RegistryRoot root, const std::string& key, const std::string& name,
                        const std::string& bytes) {
  return set_value(root, key, name, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
}

bool registry_get_text(RegistryRoot root, const std::string& key, const std::string& name, std::string* value) {
  std::vector<char> data;
  value->clear();
  if (!get_value(root, key, name, REG_SZ, &data)) return false;
  // The bytes are read as UTF-16 units, an odd last byte dropped; the text ends at the first zero
  // unit, so stored terminators or trailing zeros are not kept.
  std::wstring wide(data.size() / sizeof(wchar_t), L'\0');
  if (!wide.empty()) memcpy(&wide[0], data.data(), wide.size() * sizeof(wchar_t));
  const size_t end = wide.find(L'\0');
  if (end != std::wstring::npos) wide.resize(end);
  // A text with a character GBK cannot hold is none this program wrote.
  return wide_to_gbk(wide, value);
}

bool registry_get_bytes(RegistryRoot root, const std::string& key, const std::string& name, std::string* bytes) {
  std::vector<char> data;
  bytes->clear();
  if (!get_value(root, key, name, REG_BINARY, &data)) return false;
  bytes->assign(data.begin(), data.end());
  return true;
}

bool registry_get_number(RegistryRoot root, const std::string& key, const std::string& name, uint32_t* value) {
  std::vector<char> data;
  // A REG_DWORD of any size other than 4 bytes is refused.
  if (!get_value(root, key, name, REG_DWORD, &data) || data.size() != sizeof(DWORD)) return false;
  DWORD v = 0;
  memcpy(&v, data.data(), sizeof v);
  *value = v;
  return true;
}

bool registry_key_exists(RegistryRoot root, const std::string& key) {
  HKEY h = nullptr;
  // Only opening is tried: a key that exists but denies KEY_QUERY_VALUE also reads as absent.
  if (RegOpenKeyExW(root_key(root), wide_name(key).c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

bool registry_delete_key(RegistryRoot root, const std::string& key) {
  if (key.empty()) return false;  // never the root itself
  const std::wstring wide_key = wide_name(key);
  // Both deletions run whatever the first returns; success is judged afterwards by whether the key
  // still opens, so a key already gone counts as deleted.
  const LONG tree = RegDeleteTreeW(root_key(root), wide_key.c_str());
  const LONG rc = RegDeleteKeyW(root_key(root), wide_key.c_str());
  if (!registry_key_exists(root, key)) return true;
  // The tree call's error is traced when it failed, otherwise the key call's.
  if (tree != ERROR_SUCCESS) trace_os_failure("RegDeleteTreeW", key_path(root, key), static_cast<uint32_t>(tree));
  else trace_os_failure("RegDeleteKeyW", key_path(root, key), static_cast<uint32_t>(rc));
  return false;
}

}  // namespace platform
