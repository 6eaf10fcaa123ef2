#include "platform/crypto.h"

#include <windows.h>
#include <bcrypt.h>

#include <vector>

#include "platform/rc4.h"
#include "platform/text.h"

namespace platform {

namespace {

bool nt_ok(NTSTATUS s) { return s >= 0; }

// Hash of bytes with the CNG algorithm alg_id (BCRYPT_SHA256_ALGORITHM,
// BCRYPT_MD5_ALGORITHM); empty on failure.
std::string cng_hash(LPCWSTR alg_id, const std::string& bytes) {
  BCRYPT_ALG_HANDLE alg = nullptr;
  if (!nt_ok(BCryptOpenAlgorithmProvider(&alg, alg_id, nullptr, 0))) return std::string();
  std::string out;
  DWORD hash_len = 0, got = 0;
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (nt_ok(BCryptGetProperty(alg, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&hash_len), sizeof hash_len, &got,
                              0)) &&
      nt_ok(BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0))) {
    std::string digest(hash_len, '\0');
    if (nt_ok(BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                             static_cast<ULONG>(bytes.size()), 0)) &&
        nt_ok(BCryptFinishHash(hash, reinterpret_cast<PUCHAR>(&digest[0]), hash_len, 0)))
      out = digest;
    BCryptDestroyHash(hash);
  }
  BCryptCloseAlgorithmProvider(alg, 0);
  return out;
}

// AES-256-ECB of data (a multiple of 16 bytes) under a 32-byte key; empty on failure.
std::string aes256_ecb(const std::string& key32, const std::string& data) {
  BCRYPT_ALG_HANDLE alg = nullptr;
  if (!nt_ok(BCryptOpenAlgorithmProvider(&alg, BCRYPT_AES_ALGORITHM, nullptr, 0))) return std::string();
  std::string out;
  BCRYPT_KEY_HANDLE key = nullptr;
  wchar_t mode[] = BCRYPT_CHAIN_MODE_ECB;
  if (nt_ok(BCryptSetProperty(alg, BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(mode), sizeof mode, 0)) &&
      nt_ok(BCryptGenerateSymmetricKey(alg, &key, nullptr, 0,
                                       reinterpret_cast<PUCHAR>(const_cast<char*>(key32.data())),
                                       static_cast<ULONG>(key32.size()), 0))) {
    if (data.empty()) {
      out = std::string();
    } else {
      std::string cipher(data.size(), '\0');
      ULONG got = 0;
      if (nt_ok(BCryptEncrypt(key, reinterpret_cast<PUCHAR>(const_cast<char*>(data.data())),
                              static_cast<ULONG>(data.size()), nullptr, nullptr, 0,
                              reinterpret_cast<PUCHAR>(&cipher[0]), static_cast<ULONG>(cipher.size()), &got, 0)) &&
          got == cipher.size())
        out = cipher;
    }
    BCryptDestroyKey(key);
  }
  BCryptCloseAlgorithmProvider(alg, 0);
  return out;
}

}  // namespace

std::string sha256_digest(const std::string& bytes) { return cng_hash(BCRYPT_SHA256_ALGORITHM, bytes); }

std::string md5_digest(const std::string& bytes) {
  std::string raw = cng_hash(BCRYPT_MD5_ALGORITHM, bytes);
  if (raw.size() != 16) return std::string();
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(32);
  for (unsigned char c : raw) {
    hex.push_back(kHex[c >> 4]);
    hex.push_back(kHex[c & 0x0F]);
  }
  return hex;
}

std::string aes_encrypt(const std::string& data, const std::string& key) {
  if (key.empty()) return std::string();
  std::string header = to_bytes(static_cast<int32_t>(data.size()));
  std::string stream = rc4_keystream(key, 4);
  for (int i = 0; i < 4; ++i) header[i] = static_cast<char>(header[i] ^ stream[i]);

  std::string aes_key = sha256_digest(key);
  if (aes_key.size() != 32) return std::string();
  std::string padded = data;
  if (padded.size() % 16) padded.append(16 - padded.size() % 16, '\0');
  std::string cipher = aes256_ecb(aes_key, padded);
  if (cipher.size() != padded.size()) return std::string();
  return header + cipher;
}

}  // namespace platform
