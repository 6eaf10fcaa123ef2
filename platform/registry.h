#pragma once
// Registry services: thin layers over the Win32 wide registry calls, in the
// registry view a 32-bit program sees by default (on 64-bit Windows
// HKLM\Software is the WOW6432Node view, where Windows' list of installed
// programs reads 32-bit programs' entries). Names and texts are GBK, stored
// as UTF-16 converted by code page 936 whatever the system's code page.
// A call that fails is traced with its key and value name (os_error.h); a
// missing key or value is an answer and is not.
#include <cstdint>
#include <string>

namespace platform {

enum class RegistryRoot { kLocalMachine, kCurrentUser, kClassesRoot };

// Creates the key when missing and sets a REG_SZ value. True when written;
// on failure last_os_error() gives the registry's error (so for the setters below).
bool registry_set_text(RegistryRoot root, const std::string& key, const std::string& name,
                       const std::string& value);

// Creates the key when missing and sets a REG_DWORD value. True when written.
bool registry_set_number(RegistryRoot root, const std::string& key, const std::string& name, uint32_t value);

// Creates the key when missing and sets a REG_BINARY value. True when written.
bool registry_set_bytes(RegistryRoot root, const std::string& key, const std::string& name,
                        const std::string& bytes);

// A REG_SZ value into *value. False (value emptied) when the key or value is
// missing or of another type, or holds a character GBK cannot hold.
bool registry_get_text(RegistryRoot root, const std::string& key, const std::string& name, std::string* value);

// A REG_BINARY value into *bytes; false (bytes emptied) as above.
bool registry_get_bytes(RegistryRoot root, const std::string& key, const std::string& name, std::string* bytes);

// A REG_DWORD value; false when missing or of another type.
bool registry_get_number(RegistryRoot root, const std::string& key, const std::string& name, uint32_t* value);

// True when the key exists.
bool registry_key_exists(RegistryRoot root, const std::string& key);

// Deletes the key with all its values and subkeys (RegDeleteTreeA, then the
// key). True when the key is gone afterwards, also when it never existed.
bool registry_delete_key(RegistryRoot root, const std::string& key);

}  // namespace platform
