#pragma once
// What an installation of the demo payloads must leave, shared by the
// wizard's and the unattended end-to-end tests: the archives' entries, the
// list lines and log records one extraction adds, the registered components.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine_checks.h"
#include "payloads/demo/com_clsids.h"
#include "platform/zip_extract.h"

namespace install_expectations {

using machine_checks::installed_path;
using machine_checks::LogRecord;
using platform::zip::CentralEntry;

inline std::vector<CentralEntry> entries_of(const char* archive) {
  std::vector<CentralEntry> entries;
  EXPECT_TRUE(platform::list_archive(archive, &entries)) << archive;
  return entries;
}

inline void unregister_components() {
  for (const DemoComServer& com : kDemoComServers)
    RegDeleteTreeA(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + com.clsid).c_str());
}

inline void expect_components_registered_from(const std::string& folder) {
  for (const DemoComServer& com : kDemoComServers) {
    const std::string server = machine_checks::registry_text(
        HKEY_CLASSES_ROOT, std::string("CLSID\\") + com.clsid + "\\InprocServer32", nullptr);
    EXPECT_STRCASEEQ(server.c_str(), (folder + com.file_name).c_str()) << com.file_name;
  }
}

// The list lines and log records one extraction adds: one per entry and the
// closing one, which repeats the last entry.
inline void add_extraction(const std::vector<CentralEntry>& entries, const std::string& folder,
                           std::vector<std::string>* lines, std::vector<LogRecord>* records) {
  for (size_t i = 0; i <= entries.size(); ++i) {
    const std::string path = installed_path(folder, entries[std::min(i, entries.size() - 1)]);
    lines->push_back("正在复制" + path);
    records->push_back({static_cast<int64_t>(records->size()) + 1, path, 0});
  }
}

// Page 5's whole list and the log's records after it, for both demo archives.
inline void add_unpacking(const char* program_archive, const char* database_archive, const std::string& program,
                          const std::string& database, std::vector<std::string>* lines,
                          std::vector<LogRecord>* records) {
  lines->push_back("程序下在进行解压缩文件包，请稍候……");
  lines->push_back("文件准备就绪，开始复制文件到指定的目录");
  records->push_back({1, program, 5});
  add_extraction(entries_of(program_archive), program, lines, records);
  lines->push_back("文件安装完成，开始复制数据库文件到指定的目录");
  lines->push_back("数据库文件准备就绪，开始复制文件到指定的目录");
  add_extraction(entries_of(database_archive), database, lines, records);
  lines->push_back("数据库安装完成");
  lines->push_back("程序安装完毕。");
}

}  // namespace install_expectations
