#include "install/unpack.h"

#include "install/decoded_ahead.h"
#include "install/install_log.h"
#include "install/install_run.h"
#include "install/kept_files.h"
#include "install/payloads.h"
#include "platform/os_error.h"
#include "platform/zip_extract.h"
#include "uninstall_log/table_engine.h"

namespace install {

const char kProgramCopyFailed[] = "对不起，执行解压资源文件出错，安装无法进行，请检查文件后重试！";
const char kProgramUnpackFailed[] = "对不起，安装文件过程中出现错误，安装无法进行，请检查文件后重试！";
const char kDatabaseCopyFailed[] = "对不起，执行解压数据库文件出错，安装无法进行，请检查文件后重试！";
const char kDatabaseUnpackFailed[] = "对不起，安装数据库出现错误，安装无法进行，请检查文件后重试！";

namespace {

// The per-entry event of the extraction: move the bar, log the entry with the
// next id, list it. Runs on the extracting thread before the next entry.
void on_extract_progress(const platform::ZipComponent& zip, UnpackView& view, int position) {
  view.set_progress(position);
  const std::string name = zip.current_name();
  uninstall_log::AddRecord({uninstall_log::RecordCount() + 1, name, kKindEntry});
  view.add_line(zip.current_kept() ? kept_file_line(name) : "正在复制" + name);
}

}  // namespace

std::string unpack_payloads(const UnpackFolders& folders, UnpackView& view, uint32_t* os_error,
                            DecodedAhead* program_ahead) {
  uint32_t ignored = 0;
  uint32_t& error = os_error ? *os_error : ignored;
  error = 0;
  view.add_line("程序下在进行解压缩文件包，请稍候……");

  platform::ZipComponent zip;
  zip.set_entry_done_handler([&](int position) { on_extract_progress(zip, view, position); });
  // A file the shop has changed since an earlier installation stays as it is.
  start_keeping_changed_files();
  zip.set_keep_handler(keep_changed_file);
  // Every change announced to the run first, so that it can be undone.
  zip.set_watcher(run_watcher());

  // The program archive; the log stays open and current for both archives.
  const std::string program_copy = folders.work + "install_temp.tzp";
  const bool program_written =
      write_payload(Payload::ProgramArchive, program_copy, program_ahead ? program_ahead->finish() : nullptr);
  const uint32_t program_error = platform::last_os_error();
  if (program_ahead) program_ahead->release();
  if (!program_written) {
    error = program_error;
    return kProgramCopyFailed;
  }
  // The program's frame is decoded and its memory freed: the database's
  // decoding takes the same room, on a thread of its own, while the program
  // archive is unpacked (the two take a core each).
  DecodedAhead database_ahead;
  database_ahead.start(Payload::DatabaseArchive);
  open_uninstall_log(folders.program);
  view.add_line("文件准备就绪，开始复制文件到指定的目录");
  view.set_progress_range(0, 100);
  if (zip.extract(program_copy, folders.program) != 1) {
    error = zip.failure_os_error();
    return kProgramUnpackFailed;
  }
  view.add_line("文件安装完成，开始复制数据库文件到指定的目录");

  // The database archive, into its own folder, logged in the same table.
  const std::string database_copy = folders.work + "Data_temp.tzp";
  const bool database_written = write_payload(Payload::DatabaseArchive, database_copy, database_ahead.finish());
  const uint32_t write_error = platform::last_os_error();
  database_ahead.release();
  if (!database_written) {
    error = write_error;
    return kDatabaseCopyFailed;
  }
  view.add_line("数据库文件准备就绪，开始复制文件到指定的目录");
  view.set_progress_range(0, 100);
  if (zip.extract(database_copy, folders.database) != 1) {
    error = zip.failure_os_error();
    return kDatabaseUnpackFailed;
  }

  view.add_line("数据库安装完成");
  view.add_line("程序安装完毕。");
  close_uninstall_log();
  return std::string();
}

}  // namespace install
