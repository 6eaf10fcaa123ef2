/*
 * Writes the new uninstall log beside the program folder's current one: create_uninstall_log makes
 * the table holding the program-folder record, and put_uninstall_log_in_place later swaps it in
 * for the old log in one step.
 */
#include "install/install_log.h"

#include "platform/durable_file.h"
#include "platform/files.h"
#include "uninstall_log/table_engine.h"

namespace install {

const char kLogAlias[] = "安装日志";

std::string uninstall_log_path(const std::string& program_folder) {
  return program_folder + "uninstall.log";
}

std::string new_uninstall_log_path(const std::string& program_folder) {
  return program_folder + "uninstall.log.new";
}

void create_uninstall_log(const std::string& program_folder) {
  using namespace uninstall_log;
  const std::string path = new_uninstall_log_path(program_folder);
  // Any leftover new log, such as one from an earlier run, goes before CreateTable makes the
  // table.
  platform::delete_file(path);
  CreateTable(path, {{"id", kFieldInt}, {"lj", kFieldText, 510}, {"lx", kFieldInt}});
  open_uninstall_log(program_folder);
  GoToFirstRecord();
  // The table was just created, so the count is 0 and the record's id comes out as 1.
  const int32_t count = RecordCount();
  // The first id goes in as a real; the engine stores it as the integer 1.
  AddRecord({static_cast<double>(count) + 1.0, program_folder, kKindProgramFolder});
  close_uninstall_log();
}

void open_uninstall_log(const std::string& program_folder) {
  uninstall_log::OpenTable(new_uninstall_log_path(program_folder), kLogAlias);
  uninstall_log::SelectTable(kLogAlias);
}

void close_uninstall_log() { uninstall_log::CloseTable(kLogAlias); }

bool put_uninstall_log_in_place(const std::string& program_folder, uint32_t* os_error) {
  return platform::replace_file_in_one_step(new_uninstall_log_path(program_folder), uninstall_log_path(program_folder),
                                            os_error);
}

}  // namespace install
