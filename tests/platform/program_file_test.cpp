// Reading a file by offsets and ranges (the program's own file carries the
// payloads after its image), wide and extended-length paths.
#include "platform/program_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/scratch.h"

namespace {

using namespace testing_support;

std::wstring text(const std::vector<wchar_t>& zero_terminated) {
  return zero_terminated.empty() ? L"<empty>" : std::wstring(zero_terminated.data());
}

bool write_wide(const std::wstring& path, const std::string& bytes) {
  HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  const bool ok = WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
  return CloseHandle(out) && ok;
}

TEST(ExtendedLengthPath, PrefixesOnlyPathsOfMaxPathOrMore) {
  const std::wstring long_tail(MAX_PATH, L'a');
  const std::wstring drive_259 = L"C:\\" + std::wstring(MAX_PATH - 4, L'b');
  const std::wstring drive_260 = drive_259 + L"c";
  struct Case {
    std::wstring in, out;
  } cases[] = {
      {L"C:\\x\\setup.exe", L"C:\\x\\setup.exe"},
      {drive_259, drive_259},  // 259 characters: CreateFileW takes it as it is
      {drive_260, L"\\\\?\\" + drive_260},
      {L"\\\\server\\share\\" + long_tail, L"\\\\?\\UNC\\server\\share\\" + long_tail},
      {L"\\\\?\\C:\\" + long_tail, L"\\\\?\\C:\\" + long_tail},
      {L"\\\\.\\C:\\" + long_tail, L"\\\\.\\C:\\" + long_tail},
      {L"", L""},
  };
  for (const Case& c : cases) {
    const std::vector<wchar_t> got = platform::extended_length_path(c.in.c_str());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), L'\0');
    EXPECT_EQ(got.size(), c.out.size() + 1) << c.in.size();
    EXPECT_EQ(text(got), c.out) << c.in.size();
  }
}

// 200,000 bytes of a pattern that tells every offset apart.
std::string pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

TEST(ReadOnlyFile, ReadsAtOffsetsAndInPiecesInOrder) {
  ScratchFolder dir;
  const std::string bytes = pattern(200000);
  const std::wstring path = wide(dir.path()) + L"\uD55C\uAE00.bin";  // a name outside the ANSI code page
  ASSERT_TRUE(write_wide(path, bytes));
  platform::ReadOnlyFile file;
  ASSERT_TRUE(file.open(path.c_str()));
  EXPECT_EQ(file.size(), bytes.size());

  char some[10];
  ASSERT_TRUE(file.read_at(123457, some, sizeof some));
  EXPECT_EQ(std::string(some, sizeof some), bytes.substr(123457, sizeof some));
  EXPECT_FALSE(file.read_at(bytes.size() - 5, some, sizeof some));  // past the end
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));

  std::string got;
  std::vector<uint32_t> pieces;
  ASSERT_TRUE(file.read_range(1000, 198000, [&](const uint8_t* data, uint32_t size) {
    got.append(reinterpret_cast<const char*>(data), size);
    pieces.push_back(size);
    return true;
  }));
  EXPECT_TRUE(got == bytes.substr(1000, 198000));
  EXPECT_EQ(pieces, (std::vector<uint32_t>{65536, 65536, 65536, 1392}));

  int calls = 0;
  EXPECT_FALSE(file.read_range(0, bytes.size(), [&](const uint8_t*, uint32_t) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);  // stopped when take said so
  EXPECT_FALSE(file.read_range(bytes.size() - 100, 101, [](const uint8_t*, uint32_t) { return true; }));
}

// The copy is a new file: a file laid out in advance under the copy's name
// (a user's, in a temporary folder every user writes into) or a link there
// is neither written through nor replaced, and the copy fails.
TEST(ReadOnlyFile, CopiesARangeIntoANewFileOnly) {
  ScratchFolder dir;
  const std::string bytes = pattern(200000);
  ASSERT_TRUE(write_wide(wide(dir.path()) + L"source.bin", bytes));
  platform::ReadOnlyFile file;
  ASSERT_TRUE(file.open((wide(dir.path()) + L"source.bin").c_str()));

  const std::string target = dir.path() + "目标.bin";
  ASSERT_TRUE(file.copy_range_to_file(70000, 100000, target));
  EXPECT_TRUE(read_file(target) == bytes.substr(70000, 100000));

  const std::string planted = dir.path() + "planted.msi";
  ASSERT_TRUE(write_wide(wide(planted), "the user's own"));
  EXPECT_FALSE(file.copy_range_to_file(0, 100, planted));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(read_file(planted), "the user's own");

  // A link in the copy's place, to a folder elsewhere.
  ScratchFolder elsewhere;
  const std::string link = dir.path() + "install_temp.tzp";
  ASSERT_TRUE(testing_support::make_folder_link(link, elsewhere.path()));
  EXPECT_FALSE(file.copy_range_to_file(0, 100, link));
  EXPECT_FALSE(testing_support::is_file(elsewhere.path() + "install_temp.tzp"));
}

// A file whose path is longer than MAX_PATH opens through its extended-length
// form (Windows before 10, and 10 without long-path awareness, need it).
TEST(ReadOnlyFile, OpensAPathLongerThanMaxPath) {
  ScratchFolder dir;
  std::wstring folder = L"\\\\?\\" + wide(dir.path());
  while (folder.size() < MAX_PATH + 20) {
    folder += std::wstring(40, L'd') + L"\\";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  }
  const std::wstring path = folder + L"long.bin";
  ASSERT_TRUE(write_wide(path, "long path bytes"));
  const std::wstring plain = path.substr(4);
  ASSERT_GT(plain.size(), static_cast<size_t>(MAX_PATH));
  platform::ReadOnlyFile file;
  ASSERT_TRUE(file.open(platform::extended_length_path(plain.c_str()).data()));
  char got[15];
  ASSERT_TRUE(file.read_at(0, got, sizeof got));
  EXPECT_EQ(std::string(got, sizeof got), "long path bytes");
  // Remove the deep folders (the scratch folder's own removal takes ANSI paths).
  DeleteFileW(path.c_str());
  while (folder.size() > 4 + wide(dir.path()).size()) {
    RemoveDirectoryW(folder.c_str());
    folder.resize(folder.size() - 41);
  }
}

TEST(OwnProgramFile, IsThisProgramsFileOpenedOnce) {
  const platform::ReadOnlyFile* own = platform::own_program_file();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(platform::own_program_file(), own);
  char name[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, name, MAX_PATH), 0u);
  const std::string bytes = read_file(name);
  ASSERT_EQ(own->size(), bytes.size());
  std::string head(64, '\0');
  ASSERT_TRUE(own->read_at(0, &head[0], 64));
  EXPECT_TRUE(head == bytes.substr(0, 64));
}

}  // namespace
