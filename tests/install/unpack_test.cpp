// The install worker's unpacking with the real embedded payloads, into real
// folders: list lines, progress, uninstall-log records and files on disk.
#include <algorithm>
#include <cstring>
#include <tuple>

#include "install/decoded_ahead.h"
#include "install/install_log.h"
#include "install/make_folder_path.h"
#include "install/payloads.h"
#include "platform/zip_extract.h"
#include "test_support.h"
#include "uninstall_log/table_engine.h"

using namespace test_support;
using platform::zip::CentralEntry;

namespace {

std::vector<CentralEntry> entries_of(const std::string& archive) {
  std::vector<CentralEntry> entries;
  EXPECT_TRUE(platform::list_archive(archive, &entries)) << archive;
  return entries;
}

// A folder that cannot be made: its parent is a file.
std::string blocked_folder(const std::string& root) {
  platform::write_file(root + "blocker", {"not a folder"});
  return root + "blocker\\inside\\";
}

class UnpackPayloads : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fresh_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    folders = {root + "work\\", root + "程序 目录\\", root + "db\\mysql\\"};
  }
  // A failed unpack leaves the log open, as the process would end right after.
  void TearDown() override { uninstall_log::CloseAllTables(); }

  // Page 5's part before the worker starts: both folders, the new log and
  // the work folder (the wizard's to make).
  void prepare() {
    ASSERT_TRUE(install::MakeFolderPath(folders.work));
    ASSERT_TRUE(install::MakeFolderPath(folders.program));
    ASSERT_TRUE(install::MakeFolderPath(folders.database));
    install::create_uninstall_log(folders.program);
  }

  // Unpacks both archives and checks every line, position, record and file
  // against the archives written to the work folder.
  void unpack_and_expect_every_event(install::DecodedAhead* program_ahead);

  std::string root;
  install::UnpackFolders folders;
  RecordingView view;
};

void UnpackPayloads::unpack_and_expect_every_event(install::DecodedAhead* program_ahead) {
  prepare();
  ASSERT_EQ(install::unpack_payloads(folders, view, nullptr, program_ahead), "");

  const std::vector<CentralEntry> program = entries_of(folders.work + "install_temp.tzp");
  const std::vector<CentralEntry> database = entries_of(folders.work + "Data_temp.tzp");
  ASSERT_GT(program.size(), 100u);
  ASSERT_GT(database.size(), 100u);

  // n entries raise n + 1 events: the closing one repeats the last entry.
  std::vector<std::string> lines = {"程序下在进行解压缩文件包，请稍候……", "文件准备就绪，开始复制文件到指定的目录"};
  std::vector<LogRecord> records = {{1, folders.program, 5}};
  std::vector<int> positions;
  auto expect_events = [&](const std::vector<CentralEntry>& entries, const std::string& destination) {
    for (size_t i = 0; i <= entries.size(); ++i) {
      const std::string path = installed_path(destination, entries[std::min(i, entries.size() - 1)]);
      lines.push_back("正在复制" + path);
      records.push_back({static_cast<int64_t>(records.size()) + 1, path, 0});
      positions.push_back(i < entries.size() ? static_cast<int>(100 * i / entries.size()) : 100);
    }
  };
  expect_events(program, folders.program);
  lines.push_back("文件安装完成，开始复制数据库文件到指定的目录");
  lines.push_back("数据库文件准备就绪，开始复制文件到指定的目录");
  expect_events(database, folders.database);
  lines.push_back("数据库安装完成");
  lines.push_back("程序安装完毕。");

  EXPECT_EQ(view.lines, lines);
  EXPECT_EQ(view.positions, positions);
  EXPECT_EQ(view.minimum, 0);
  EXPECT_EQ(view.maximum, 100);
  EXPECT_EQ(log_records(install::new_uninstall_log_path(folders.program)), records);

  expect_unpacked(program, folders.program);
  expect_unpacked(database, folders.database);

  // The work copies are the files the build made from the vendor's archives
  // (the archives themselves when carried as they are), byte for byte.
  for (auto [payload, name, built] : {std::tuple{install::Payload::ProgramArchive, "install_temp.tzp", PAYLOAD_PROGRAM_WRITTEN_FILE},
                                      std::tuple{install::Payload::DatabaseArchive, "Data_temp.tzp", PAYLOAD_DATABASE_WRITTEN_FILE}}) {
    const std::string copy = read_file(folders.work + name);
    ASSERT_EQ(copy.size(), install::payload_length(payload)) << name;
    EXPECT_TRUE(copy == read_file(built)) << name;
  }
}

TEST_F(UnpackPayloads, UnpacksBothArchivesListingAndLoggingEveryEvent) { unpack_and_expect_every_event(nullptr); }

// The program archive decoded into memory before page 5 (the wizard starts
// it once the start-up check has passed) gives the same files, lines and
// records, whether its thread has ended by then or is still decoding; the
// worker frees the bytes.
TEST_F(UnpackPayloads, ProgramDecodedAheadUnpacksTheSame) {
  for (bool ended_before : {true, false}) {
    SCOPED_TRACE(ended_before ? "waited for before page 5" : "not waited for");
    SetUp();
    view = RecordingView();
    install::DecodedAhead ahead;
    ahead.start(install::Payload::ProgramArchive);
    if (ended_before) {
      const install::DecodedPayload* decoded = ahead.finish();
      ASSERT_NE(decoded, nullptr);
      EXPECT_TRUE(decoded->ready);
      EXPECT_EQ(decoded->size, install::payload_length(install::Payload::ProgramArchive));
    }
    unpack_and_expect_every_event(&ahead);
    EXPECT_EQ(ahead.finish(), nullptr);
    uninstall_log::CloseAllTables();
  }
}

TEST_F(UnpackPayloads, CopyThatCannotBeWrittenStopsBeforeAnythingIsUnpacked) {
  prepare();
  folders.work = blocked_folder(root);
  EXPECT_EQ(install::unpack_payloads(folders, view), install::kProgramCopyFailed);
  EXPECT_EQ(view.lines, std::vector<std::string>{"程序下在进行解压缩文件包，请稍候……"});
  EXPECT_EQ(log_records(install::new_uninstall_log_path(folders.program)),
            (std::vector<LogRecord>{{1, folders.program, 5}}));
}

// The database archive is decoded while the program archive unpacks, but its
// copy is made at the database step as before: a name taken in the work
// folder stops the installation there, after every program line and record,
// with the copy's message and the OS error of the refused write.
TEST_F(UnpackPayloads, DatabaseCopyThatCannotBeWrittenStopsAfterTheProgramIsUnpacked) {
  prepare();
  ASSERT_TRUE(platform::create_directory(folders.work + "Data_temp.tzp"));
  uint32_t os_error = 0;
  EXPECT_EQ(install::unpack_payloads(folders, view, &os_error), install::kDatabaseCopyFailed);
  EXPECT_NE(os_error, 0u);

  const std::vector<CentralEntry> program = entries_of(folders.work + "install_temp.tzp");
  ASSERT_GT(program.size(), 100u);
  // The first two lines, one per event of the program archive, then the
  // database step's first line and nothing after it.
  ASSERT_EQ(view.lines.size(), 2 + (program.size() + 1) + 1);
  EXPECT_EQ(view.lines[2], "正在复制" + installed_path(folders.program, program[0]));
  EXPECT_EQ(view.lines.back(), "文件安装完成，开始复制数据库文件到指定的目录");
  EXPECT_EQ(log_records(install::new_uninstall_log_path(folders.program)).size(), 1 + (program.size() + 1));
  expect_unpacked(program, folders.program);
  EXPECT_TRUE(platform::folder_exists(folders.work + "Data_temp.tzp"));
}

TEST_F(UnpackPayloads, DatabaseFolderThatCannotBeMadeFailsWithTheProgramKept) {
  prepare();
  folders.database = blocked_folder(root);
  EXPECT_EQ(install::unpack_payloads(folders, view), install::kDatabaseUnpackFailed);

  // The program archive is installed and logged; the failed extraction still
  // raised its closing event, with no entry: an empty name.
  const std::vector<CentralEntry> program = entries_of(folders.work + "install_temp.tzp");
  const std::vector<LogRecord> records = log_records(install::new_uninstall_log_path(folders.program));
  ASSERT_EQ(records.size(), 1 + (program.size() + 1) + 1);
  EXPECT_EQ(records.back(), (LogRecord{static_cast<int64_t>(records.size()), "", 0}));
  EXPECT_EQ(view.lines.back(), "正在复制");
  EXPECT_EQ(view.positions.back(), 0);
  EXPECT_TRUE(platform::file_exists(folders.program + "Pelmora_System.exe"));
}

}  // namespace
