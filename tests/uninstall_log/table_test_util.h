#pragma once
// Helpers for the table tests: a private folder per test, whole-file reads
// and writes, the log's fields, and running a program with its output caught.
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "uninstall_log/table_engine.h"

namespace table_test {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline int32_t Int32At(const std::string& b, size_t offset) {
  return uninstall_log::GetInt32(b.data() + offset);
}

// The fields page 5 creates the log with.
inline std::vector<uninstall_log::FieldSpec> LogFields() {
  return {{"id", 3}, {"lj", 10, 510}, {"lx", 3}};
}

// The folder holding the running program, with a trailing backslash.
inline std::string ProgramFolder() {
  char buf[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
  std::string p(buf, n);
  return p.substr(0, p.find_last_of('\\') + 1);
}

// A fresh folder under the temporary folder, named after the running test and
// this process (so parallel test processes never meet), with a GBK part to
// exercise Chinese paths. Removed with its files when the object goes away.
class TempFolder {
 public:
  explicit TempFolder(const std::string& test_name) {
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    path_ = std::string(tmp) + "表格_" + test_name + "_" + std::to_string(GetCurrentProcessId()) + "\\";
    Clear();
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~TempFolder() {
    Clear();
    RemoveDirectoryA(path_.c_str());
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  void Clear() {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((path_ + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((path_ + fd.cFileName).c_str());
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  std::string path_;
};

// Starts a program (command line as given) with its standard output and
// error written to out_path; returns the process handle or nullptr.
inline HANDLE StartProcess(const std::string& command_line, const std::string& out_path = "") {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  HANDLE out = INVALID_HANDLE_VALUE;
  if (!out_path.empty()) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    out = CreateFileA(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = out;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  }
  PROCESS_INFORMATION pi = {};
  std::vector<char> cmd(command_line.begin(), command_line.end());
  cmd.push_back('\0');
  BOOL ok = CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, out != INVALID_HANDLE_VALUE,
                           0, nullptr, nullptr, &si, &pi);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (!ok) return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

// Waits for a process started by StartProcess and returns its exit code, or
// -1 if it does not end within timeout_ms.
inline long WaitExitCode(HANDLE process, DWORD timeout_ms = 60000) {
  if (!process) return -1;
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process, timeout_ms) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
  else TerminateProcess(process, 1);
  CloseHandle(process);
  return static_cast<long>(code);
}

}  // namespace table_test
