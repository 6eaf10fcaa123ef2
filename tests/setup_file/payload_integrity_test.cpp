// The start-up check's pure parts (CRC-32, the stored table, the comparison)
// and the table the build embedded in this test program, which links
// payload_resources like the setup does.
#include "install/payload_integrity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "install/payload_ids.h"
#include "platform/resources.h"

namespace {

using install::PayloadBytes;
using install::PayloadChecksum;

const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(Crc32, MatchesTheStandardCheckValues) {
  struct Case { std::string in; uint32_t crc; } cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},  // the catalogued check value of CRC-32/ISO-HDLC
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(1000000, 'a'), 0xDC25BFBCu},
  };
  for (const auto& c : cases) EXPECT_EQ(install::crc32_of(bytes_of(c.in), c.in.size()), c.crc) << c.in.size();
}

TEST(ChecksumTable, RowsAreTwelveLittleEndianBytes) {
  const std::string table = install::encode_checksum_table(
      {{IDR_PROGRAM_ARCHIVE, 0x01020304u, 0xCBF43926u}, {IDR_DRIVER_PACKAGE, 7u, 0x80000001u}});
  const unsigned char expected[] = {0x29, 0x23, 0, 0, 0x04, 0x03, 0x02, 0x01, 0x26, 0x39, 0xF4, 0xCB,
                                    0x2B, 0x23, 0, 0, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x80};
  ASSERT_EQ(table.size(), sizeof expected);
  EXPECT_EQ(std::memcmp(table.data(), expected, sizeof expected), 0);

  std::vector<PayloadChecksum> rows;
  ASSERT_TRUE(install::decode_checksum_table(bytes_of(table), table.size(), &rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].id, static_cast<uint32_t>(IDR_DRIVER_PACKAGE));
  EXPECT_EQ(rows[1].length, 7u);
  EXPECT_EQ(rows[1].crc32, 0x80000001u);

  for (size_t size : {size_t{0}, size_t{11}, size_t{13}, size_t{23}}) {
    EXPECT_FALSE(install::decode_checksum_table(bytes_of(table), size, &rows)) << size;
    EXPECT_TRUE(rows.empty()) << size;
  }
}

// Three small payloads, their table, and the ways a setup file gets damaged.
class PayloadsMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    payloads_[IDR_PROGRAM_ARCHIVE] = "PK\x03\x04 program archive bytes";
    payloads_[IDR_DATABASE_ARCHIVE] = "PK\x03\x04 database archive, somewhat longer than the first";
    static const char kDriver[] = "\xD0\xCF\x11\xE0 driver\0package";  // a zero byte inside
    payloads_[IDR_DRIVER_PACKAGE] = std::string(kDriver, sizeof kDriver - 1);
    for (uint32_t id : {IDR_PROGRAM_ARCHIVE, IDR_DATABASE_ARCHIVE, IDR_DRIVER_PACKAGE})
      rows_.push_back(install::checksum_of(id, bytes_of(payloads_[id]), payloads_[id].size()));
  }

  bool match(const std::string& table) const {
    return install::payloads_match(bytes_of(table), table.size(), [this](uint32_t id) {
      auto it = payloads_.find(id);
      return it == payloads_.end() ? PayloadBytes{} : PayloadBytes{bytes_of(it->second),
                                                                    static_cast<uint32_t>(it->second.size())};
    });
  }
  bool match() const { return match(install::encode_checksum_table(rows_)); }

  std::map<uint32_t, std::string> payloads_;
  std::vector<PayloadChecksum> rows_;
};

TEST_F(PayloadsMatch, IntactPayloadsPass) { EXPECT_TRUE(match()); }

TEST_F(PayloadsMatch, EveryFlippedByteOfEveryPayloadFails) {
  for (auto& [id, bytes] : payloads_) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<char>(bytes[i] ^ 0xFF);
      EXPECT_FALSE(match()) << id << " byte " << i;
      bytes[i] = static_cast<char>(bytes[i] ^ 0xFF);
    }
  }
  EXPECT_TRUE(match());
}

TEST_F(PayloadsMatch, MissingOrCutShortPayloadsFail) {
  payloads_[IDR_DATABASE_ARCHIVE].pop_back();
  EXPECT_FALSE(match());
  SetUp();
  payloads_[IDR_DRIVER_PACKAGE] += '\0';
  EXPECT_FALSE(match());
  SetUp();
  payloads_.erase(IDR_PROGRAM_ARCHIVE);
  EXPECT_FALSE(match());
}

TEST_F(PayloadsMatch, DamagedOrIncompleteTablesFail) {
  const std::string table = install::encode_checksum_table(rows_);
  EXPECT_FALSE(match(""));
  EXPECT_FALSE(match(table.substr(0, table.size() - 1)));
  EXPECT_FALSE(match(table.substr(0, 24)));                      // two rows
  EXPECT_FALSE(match(table + table.substr(0, 12)));              // four rows
  EXPECT_FALSE(match(install::encode_checksum_table({rows_[1], rows_[0], rows_[2]})));  // another order
  for (size_t i = 0; i < table.size(); ++i) {
    std::string damaged = table;
    damaged[i] = static_cast<char>(damaged[i] ^ 0x01);
    EXPECT_FALSE(match(damaged)) << "table byte " << i;
  }
}

std::string read_whole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The build's table holds the lengths and CRC-32s of the files it embedded,
// computed here again from those files, and the embedded payloads pass.
TEST(EmbeddedChecksums, DescribeTheBuiltFilesAndThePayloadsPass) {
  const platform::ResourceBytes table = platform::find_rcdata(IDR_PAYLOAD_CHECKSUMS);
  std::vector<PayloadChecksum> rows;
  ASSERT_TRUE(install::decode_checksum_table(table.data, table.size, &rows));
  ASSERT_EQ(rows.size(), 3u);
  const struct { uint32_t id; const char* file; } built[] = {
      {IDR_PROGRAM_ARCHIVE, PAYLOAD_PROGRAM_ARCHIVE_FILE},
      {IDR_DATABASE_ARCHIVE, PAYLOAD_DATABASE_ARCHIVE_FILE},
      {IDR_DRIVER_PACKAGE, PAYLOAD_DRIVER_PACKAGE_FILE},
  };
  for (size_t i = 0; i < 3; ++i) {
    const std::string file = read_whole(built[i].file);
    ASSERT_FALSE(file.empty()) << built[i].file;
    EXPECT_EQ(rows[i].id, built[i].id);
    EXPECT_EQ(rows[i].length, file.size()) << built[i].file;
    EXPECT_EQ(rows[i].crc32, install::crc32_of(bytes_of(file), file.size())) << built[i].file;
  }
  EXPECT_TRUE(install::embedded_payloads_intact());
}

}  // namespace
