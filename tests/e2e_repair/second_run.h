#pragma once
// What the tests of a second run over a working installation share: the
// entry's key, a run of the setup or the uninstaller to its end, and a file
// written as the shop's own programs write it.
#include <windows.h>

#include <string>

#include "automation.h"
#include "file_checks.h"

namespace second_run {

constexpr int kRunTimeoutMs = 300000;
constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvanePelmora";

// Whether Windows' entry for the installation exists.
inline bool key_exists() {
  HKEY h;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

// Writes bytes as the whole of the file at path (made or replaced).
inline bool write_bytes(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
  CloseHandle(h);
  return ok;
}

// A /LOG= file for a failure message, as written (UTF-8): every line but the
// per-file copy lines, which would bury what the run said (its folders, what
// it undid or kept, the OS errors it traced, its exit code), and the last
// lines whatever they are.
inline std::string log_digest(const std::string& path) {
  const std::string bytes = file_checks::read_file(path);
  const std::string copying = "\xE6\xAD\xA3\xE5\x9C\xA8\xE5\xA4\x8D\xE5\x88\xB6";  // "正在复制" in UTF-8
  std::string out = "\n" + path + ", without its copy lines:\n";
  size_t start = 0, skipped = 0;
  int lines = 0;
  for (size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  int line = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2, ++line) {
    const std::string text = bytes.substr(start, end - start);
    if (text.find(copying) != std::string::npos && line < lines - 5) {
      ++skipped;
      continue;
    }
    if (skipped) out += "  (" + std::to_string(skipped) + " copy lines)\n";
    skipped = 0;
    out += text + "\n";
  }
  return out + bytes.substr(start);
}

// Runs exe with arguments (TEMP and TMP set to temp, which is also its
// current folder) to its end; its exit code, 98 when it did not start, 99
// when it did not end within kRunTimeoutMs.
inline DWORD run(const std::string& exe, const std::string& arguments, const std::string& temp) {
  automation::SetupProcess p;
  if (!p.start(exe, {{"TEMP", temp}, {"TMP", temp}}, temp, arguments)) return 98;
  DWORD code = 99;
  p.wait_for_exit(&code, kRunTimeoutMs);
  return code;
}

}  // namespace second_run
