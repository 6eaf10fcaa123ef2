// What the demo payloads promise the wizard: the program archive's Chinese
// names stored as GBK, and four COM servers that regsvr32 really registers and
// unregisters. Skipped when a vendor's payloads are built in.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "payloads/demo/com_clsids.h"
#include "platform/zip_format.h"

namespace {

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<platform::zip::CentralEntry> central_directory(const std::string& zip) {
  namespace z = platform::zip;
  std::vector<z::CentralEntry> entries;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(zip.data());
  size_t tail = zip.size() < z::kEndRecordSearchSpan ? zip.size() : z::kEndRecordSearchSpan;
  z::EndOfCentralDirectory end;
  if (z::find_end_record(bytes + zip.size() - tail, tail, &end))
    z::parse_central_directory(bytes + end.directory_offset, end.directory_size, end.entry_count, &entries);
  return entries;
}

bool run_and_wait(const std::string& command_line) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::string line = command_line;
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code == 0;
}

std::string registered_server(const char* clsid) {
  std::string key = std::string("CLSID\\") + clsid + "\\InprocServer32";
  char value[MAX_PATH] = {};
  LONG size = sizeof value;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS) return "<none>";
  return value;
}

class DemoPayloads : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PAYLOADS_ARE_DEMO) GTEST_SKIP() << "vendor payloads are built in";
  }
};

TEST_F(DemoPayloads, ProgramArchiveHoldsChineseNamesAsGbkWithoutUtf8Flag) {
  std::vector<platform::zip::CentralEntry> entries = central_directory(read_whole(PAYLOAD_PROGRAM_ARCHIVE_FILE));
  ASSERT_GT(entries.size(), 200u);
  std::set<std::string> names;
  for (const auto& e : entries) {
    names.insert(e.name);
    EXPECT_EQ(e.flags & 0x0800, 0) << e.name;
  }
  // Literals are GBK in this program, as the names must be in the archive.
  EXPECT_TRUE(names.count("报表模板/"));
  EXPECT_TRUE(names.count("报表模板/销售日报.grf"));
  EXPECT_TRUE(names.count("使用说明.txt"));
  // Names whose GBK trail byte is 0x5C, so every reader of the archive meets
  // a "\\" byte that is no separator.
  EXPECT_TRUE(names.count("配色淺/"));
  EXPECT_TRUE(names.count("配色淺/禱告单.txt"));
  EXPECT_TRUE(names.count("配色淺/色板淺"));
  // Both methods occur: pictures are stored, text is deflated.
  std::set<uint16_t> methods;
  for (const auto& e : entries) methods.insert(e.method);
  EXPECT_EQ(methods, (std::set<uint16_t>{0, 8}));
}

TEST_F(DemoPayloads, ComServersRegisterCreateAndUnregister) {
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  std::string regsvr32 = std::string(system) + "\\regsvr32.exe";
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  for (const DemoComServer& server : kDemoComServers) {
    SCOPED_TRACE(server.file_name);
    std::string dll = std::string(DEMO_BIN_FOLDER) + "\\" + server.file_name;
    for (char& c : dll)
      if (c == '/') c = '\\';  // the form GetModuleFileNameA gives back
    ASSERT_TRUE(run_and_wait(regsvr32 + " /s \"" + dll + "\""));
    std::string registered = registered_server(server.clsid);
    EXPECT_EQ(lstrcmpiA(registered.c_str(), dll.c_str()), 0) << registered;

    wchar_t wide[64];
    MultiByteToWideChar(CP_ACP, 0, server.clsid, -1, wide, 64);
    CLSID clsid;
    ASSERT_EQ(CLSIDFromString(wide, &clsid), S_OK);
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)), S_OK);
    if (object) object->Release();

    ASSERT_TRUE(run_and_wait(regsvr32 + " /u /s \"" + dll + "\""));
    EXPECT_EQ(registered_server(server.clsid), "<none>");
  }
  CoUninitialize();
}

}  // namespace
