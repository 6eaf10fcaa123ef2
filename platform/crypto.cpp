#include "platform/crypto.h"

#include <windows.h>
#include <wincrypt.h>

#include <atomic>

#include "platform/os_error.h"
#include "platform/text.h"

namespace platform {

namespace {

// The process's one verify-only context (no key container) of the default
// PROV_RSA_AES provider, acquired on first use and kept until the process
// ends; 0 when none can be had (tried again on the next call). Acquiring sets
// the provider up afresh each time, tens of milliseconds under load, and one
// work-folder name takes four digests. A verify context holds no keys, so
// there is nothing to release early, and the Microsoft providers allow one
// provider handle to be used from several threads (only CRYPT_NEWKEYSET and
// CRYPT_DELETEKEYSET acquisitions are not thread-safe); each digest keeps its
// own hash and key handles.
HCRYPTPROV provider() {
  static std::atomic<HCRYPTPROV> shared{0};
  HCRYPTPROV handle = shared.load();
  if (handle) return handle;
  if (!CryptAcquireContextA(&handle, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) {
    trace_os_failure("CryptAcquireContextA", "PROV_RSA_AES", GetLastError());
    return 0;
  }
  HCRYPTPROV first = 0;
  if (shared.compare_exchange_strong(first, handle)) return handle;
  CryptReleaseContext(handle, 0);  // another thread got there first
  return first;
}

// Hash of bytes with alg (CALG_SHA_256, CALG_MD5); empty on failure.
std::string hash(ALG_ID alg, const std::string& bytes) {
  const HCRYPTPROV context = provider();
  HCRYPTHASH h = 0;
  if (!context) return std::string();
  if (!CryptCreateHash(context, alg, 0, 0, &h)) {
    trace_os_failure("CryptCreateHash", "ALG_ID " + std::to_string(alg), GetLastError());
    return std::string();
  }
  std::string out;
  DWORD size = 0, size_len = sizeof size;
  if (CryptHashData(h, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0) &&
      CryptGetHashParam(h, HP_HASHSIZE, reinterpret_cast<BYTE*>(&size), &size_len, 0)) {
    std::string digest(size, '\0');
    if (CryptGetHashParam(h, HP_HASHVAL, reinterpret_cast<BYTE*>(&digest[0]), &size, 0)) out = digest;
  }
  CryptDestroyHash(h);
  return out;
}

// data encrypted in place under the raw key with alg (CALG_AES_256 in ECB
// mode, or CALG_RC4), without the final-block padding: for AES data must be
// a multiple of 16 bytes. Empty on failure.
std::string encrypt(ALG_ID alg, const std::string& key, std::string data) {
  struct {
    BLOBHEADER header;
    DWORD key_size;
    BYTE key[32];
  } blob = {};
  if (key.empty() || key.size() > sizeof blob.key) return std::string();
  blob.header.bType = PLAINTEXTKEYBLOB;
  blob.header.bVersion = CUR_BLOB_VERSION;
  blob.header.aiKeyAlg = alg;
  blob.key_size = static_cast<DWORD>(key.size());
  key.copy(reinterpret_cast<char*>(blob.key), key.size());

  const HCRYPTPROV context = provider();
  HCRYPTKEY k = 0;
  if (!context) return std::string();
  if (!CryptImportKey(context, reinterpret_cast<const BYTE*>(&blob),
                      static_cast<DWORD>(sizeof blob.header + sizeof blob.key_size + key.size()), 0, 0, &k)) {
    trace_os_failure("CryptImportKey", "ALG_ID " + std::to_string(alg), GetLastError());
    return std::string();
  }
  DWORD mode = CRYPT_MODE_ECB;
  DWORD length = static_cast<DWORD>(data.size());
  const bool ok = (alg == CALG_RC4 || CryptSetKeyParam(k, KP_MODE, reinterpret_cast<const BYTE*>(&mode), 0)) &&
                  (data.empty() || CryptEncrypt(k, 0, FALSE, 0, reinterpret_cast<BYTE*>(&data[0]), &length,
                                                static_cast<DWORD>(data.size()))) &&
                  length == data.size();
  CryptDestroyKey(k);
  return ok ? data : std::string();
}

}  // namespace

std::string sha256_digest(const std::string& bytes) { return hash(CALG_SHA_256, bytes); }

std::string md5_digest(const std::string& bytes) {
  std::string raw = hash(CALG_MD5, bytes);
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

std::string rc4_keystream(const std::string& key, size_t count) {
  if (key.size() < 6 || key.size() > 16) return std::string();
  // Encrypting zeros gives the key stream itself.
  return encrypt(CALG_RC4, key, std::string(count, '\0'));
}

std::string aes_encrypt(const std::string& data, const std::string& key) {
  std::string stream = rc4_keystream(key, 4);
  if (stream.size() != 4) return std::string();
  std::string header = to_bytes(static_cast<int32_t>(data.size()));
  for (int i = 0; i < 4; ++i) header[i] = static_cast<char>(header[i] ^ stream[i]);

  std::string aes_key = sha256_digest(key);
  if (aes_key.size() != 32) return std::string();
  std::string padded = data;
  if (padded.size() % 16) padded.append(16 - padded.size() % 16, '\0');
  std::string cipher = encrypt(CALG_AES_256, aes_key, padded);
  if (cipher.size() != padded.size()) return std::string();
  return header + cipher;
}

}  // namespace platform
