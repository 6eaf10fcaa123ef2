#include "install/unpack.h"

#include <new>

#include "install/install_log.h"
#include "install/kept_files.h"
#include "install/payloads.h"
#include "platform/os_error.h"
#include "platform/process.h"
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

// The database archive decoded on a thread of its own while this one unpacks
// the program archive (the two take a core each). Only memory is filled
// there: the file is written at the database step as before, so every file,
// line and message comes at the same point whatever the other thread does.
class DatabaseDecodedAhead {
 public:
  DatabaseDecodedAhead() = default;
  DatabaseDecodedAhead(const DatabaseDecodedAhead&) = delete;
  DatabaseDecodedAhead& operator=(const DatabaseDecodedAhead&) = delete;
  ~DatabaseDecodedAhead() { release(); }

  // Starts the decoding; without a thread nothing is decoded ahead.
  void start() {
    job_ = new (std::nothrow) DecodedPayload();
    if (job_ && !platform::start_thread(decode, job_, &thread_)) {
      delete job_;
      job_ = nullptr;
    }
  }

  // Waits until the decoding has ended; what it made, or nullptr (the
  // payload is then decoded on its way into the file).
  const DecodedPayload* finish() {
    if (thread_) {
      // A thread that cannot be waited for may still write into the job:
      // it is left to it.
      if (!platform::wait_for_thread(thread_)) job_ = nullptr;
      platform::close_thread_handle(thread_);
      thread_ = 0;
    }
    return job_;
  }

  // Frees the decoded bytes (after they were written).
  void release() {
    finish();
    delete job_;
    job_ = nullptr;
  }

 private:
  static void decode(void* job) { decode_payload(Payload::DatabaseArchive, static_cast<DecodedPayload*>(job)); }

  DecodedPayload* job_ = nullptr;
  intptr_t thread_ = 0;
};

}  // namespace

std::string unpack_payloads(const UnpackFolders& folders, UnpackView& view, uint32_t* os_error) {
  uint32_t ignored = 0;
  uint32_t& error = os_error ? *os_error : ignored;
  error = 0;
  view.add_line("程序下在进行解压缩文件包，请稍候……");

  platform::ZipComponent zip;
  zip.set_entry_done_handler([&](int position) { on_extract_progress(zip, view, position); });
  // A file the shop has changed since an earlier installation stays as it is.
  start_keeping_changed_files();
  zip.set_keep_handler(keep_changed_file);

  // The program archive; the log stays open and current for both archives.
  const std::string program_copy = folders.work + "install_temp.tzp";
  if (!write_payload(Payload::ProgramArchive, program_copy)) {
    error = platform::last_os_error();
    return kProgramCopyFailed;
  }
  // The program's frame is decoded and its window freed: the database's
  // decoding takes the same room while the program archive is unpacked.
  DatabaseDecodedAhead database_ahead;
  database_ahead.start();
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
