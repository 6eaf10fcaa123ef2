#include "install/unpack.h"

#include "install/install_log.h"
#include "install/make_folder_path.h"
#include "install/payloads.h"
#include "platform/files.h"
#include "platform/os_error.h"
#include "platform/private_folder.h"
#include "platform/lead_bytes.h"
#include "platform/text.h"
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
  view.add_line("正在复制" + name);
}

}  // namespace

std::string unpack_payloads(const UnpackFolders& folders, UnpackView& view, uint32_t* os_error) {
  uint32_t ignored = 0;
  uint32_t& error = os_error ? *os_error : ignored;
  error = 0;
  view.add_line("程序下在进行解压缩文件包，请稍候……");
  if (!platform::folder_exists(folders.work)) {
    // The temporary folder may be one every user writes into (SYSTEM's): the
    // work folder itself lets only administrators, SYSTEM and this user in.
    const std::string work = folders.work.substr(0, platform::last_backslash_position(folders.work, platform::gbk_lead_bytes()));
    const size_t parent_end = platform::last_backslash_position(work, platform::gbk_lead_bytes());
    if (parent_end != std::string::npos) MakeFolderPath(work.substr(0, parent_end + 1));
    platform::create_private_folder(work);
  }

  platform::ZipComponent zip;
  zip.set_entry_done_handler([&](int position) { on_extract_progress(zip, view, position); });

  // The program archive; the log stays open and current for both archives.
  const std::string program_copy = folders.work + "install_temp.tzp";
  if (!write_payload(Payload::ProgramArchive, program_copy)) {
    error = platform::last_os_error();
    return kProgramCopyFailed;
  }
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
  if (!write_payload(Payload::DatabaseArchive, database_copy)) {
    error = platform::last_os_error();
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
