#pragma once
// The digest chain that draws the work folder's name: AES-256 (ECB), SHA-256,
// MD5 and RC4, all from the Windows CryptoAPI's Microsoft Enhanced RSA and AES
// provider (advapi32, present from Windows XP SP3 on, and under Wine).
// Failures give an empty result.
#include <cstddef>
#include <string>

namespace platform {

// 4 bytes: the length of data, least significant first, XORed with the first
// 4 bytes of the RC4 key stream for key; then data zero-filled to a multiple
// of 16 bytes, each 16-byte block encrypted alone (ECB, no IV) by AES-256
// keyed with SHA-256(key). Empty when key is not 6 to 16 bytes long (see
// rc4_keystream) or the provider fails.
std::string aes_encrypt(const std::string& data, const std::string& key);

// The first `count` bytes of the RC4 key stream for key, used as given. Empty
// when key is not 6 to 16 bytes long (the provider takes at most 128 bits, and
// may salt a 40-bit key with 11 zero bytes) or the provider fails.
std::string rc4_keystream(const std::string& key, size_t count);

// SHA-256 of bytes: 32 raw bytes; empty when the provider fails.
std::string sha256_digest(const std::string& bytes);

// MD5 (RFC 1321) of bytes as 32 upper-case hexadecimal digits, high digit of
// each byte first; empty when the provider fails.
std::string md5_digest(const std::string& bytes);

}  // namespace platform
