/*
 * Checks the crypto functions against fixed vectors: the RC4 key stream at several offsets, MD5 as
 * upper-case hex, SHA-256, and aes_encrypt's chain of an RC4-masked length header followed by AES
 * blocks. hex and unhex turn raw byte strings into lower-case hex text and back, so every expected
 * value can be written as a literal.
 */
#include "platform/crypto.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

// High nibble first, lower case, so results compare with the lower-case vectors; md5_digest is
// compared directly because it already returns upper-case hex.
std::string hex(const std::string& bytes) {
  static const char k[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(k[c >> 4]);
    out.push_back(k[c & 15]);
  }
  return out;
}

// Reads two digits at a time; a lone trailing digit is ignored, and "" gives an empty key.
std::string unhex(const std::string& h) {
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
  return out;
}

// RFC 6229 test vectors: key stream bytes at offsets 0, 16, 240 and 4096.
TEST(Rc4, MatchesRfc6229Vectors) {
  struct Case { const char* key; size_t offset; const char* stream; } cases[] = {
      {"01020304050607", 0, "293f02d47f37c9b633f2af5285feb46b"},
      {"01020304050607", 16, "e620f1390d19bd84e2e0fd752031afc1"},
      {"01020304050607", 240, "914f02531c9218810df60f67e338154c"},
      {"01020304050607", 4096, "e74b0b9731227fd37c0ec08a47ddd8b8"},
      {"0102030405060708", 0, "97ab8a1bf0afb96132f2f67258da15a8"},
      {"0102030405060708090a", 0, "ede3b04643e586cc907dc21851709902"},
      {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
      {"0102030405060708090a0b0c0d0e0f10", 4096, "a36a4c301ae8ac13610ccbc12256cacc"},
  };
  for (const auto& c : cases) {
    // Asks for offset + 16 bytes so the 16 at the offset can be compared; the size is checked
    // first so that substr never works on a short stream.
    std::string stream = platform::rc4_keystream(unhex(c.key), c.offset + 16);
    ASSERT_EQ(stream.size(), c.offset + 16) << c.key;
    EXPECT_EQ(hex(stream.substr(c.offset)), c.stream) << c.key << " @" << c.offset;
  }
  // 40-bit keys (which providers salt) and keys beyond 128 bits: no stream
  // rather than another one.
  for (const char* key : {"", "0102030405", "0102030405060708090a0b0c0d0e0f1011"})
    EXPECT_EQ(platform::rc4_keystream(unhex(key), 4), "") << key;
}

TEST(Md5Digest, Rfc1321SuiteInUpperCaseHex) {
  struct Case { std::string in; const char* out; } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::md5_digest(c.in), c.out) << c.in;
}

TEST(Sha256Digest, FipsVector) {
  EXPECT_EQ(hex(platform::sha256_digest("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Expected values computed independently with Python's 'cryptography' package
// (AES-256-ECB, SHA-256, MD5) and a separate RC4 (cross-checked against the
// package's ARC4): header = len(data) LE ^ RC4(key)[0:4], then
// AES-256-ECB(SHA-256(key), data zero-padded to 16).
TEST(AesEncrypt, MatchesIndependentlyComputedChain) {
  // Fourteen characters, used as the RC4 key for the header and hashed for the AES key.
  const std::string key = "OP7K2M9QX4R8TZ";
  struct Case { std::string data, key; const char* cipher; const char* md5; } cases[] = {
      {platform::to_bytes(12345678), key, "0c471612a137ee3afbe51f7d96fe199ddff4ebec",
       "81C433D4D3F909118E19D9F8CD537420"},
      {platform::to_bytes(99999999), key, "0c471612fd4300be26269de1ae3ba6dbb6a1a9c7",
       "7C8358F3726E9F4CEAFE062B5886BE2F"},
      {platform::to_bytes(10000000), "ABCDEFGHIJKLMN", "708556f5e069ae2b107c1dad6a19eb21ae730c6c",
       "6F5E61AC8591C7CFA411E321CE5E12D3"},
      // 20 bytes: two blocks, the second zero-filled.
      {unhex("000102030405060708090a0b0c0d0e0f10111213"), key,
       "1c471612f3f2ce23496cb827ae48a37a9cde9dc669ed63133d119e89fba20f5361b455a8", nullptr},
      {"", key, "08471612", nullptr},
  };
  // The first four cipher bytes are the little-endian length XOR the key stream, so the 4-byte
  // cases under this key share "0c471612": 04 XOR 08 gives 0c, the empty data gives 00 XOR 08 =
  // 08, and the 20-byte data gives 14 XOR 08 = 1c. Each 4-byte case is then 20 bytes (header plus
  // one block), the 20-byte case 36.
  for (const auto& c : cases) {
    std::string cipher = platform::aes_encrypt(c.data, c.key);
    EXPECT_EQ(hex(cipher), c.cipher) << hex(c.data);
    if (c.md5) {
      EXPECT_EQ(platform::md5_digest(cipher), c.md5) << hex(c.data);
    }
  }
  // An empty key gives no output at all.
  EXPECT_EQ(platform::aes_encrypt("data", ""), "");
}

}  // namespace
