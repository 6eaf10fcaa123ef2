#pragma once
// The digest chain that draws the work folder's name: AES-256 (ECB), SHA-256
// and MD5 from Windows CNG (bcrypt), RC4 from platform/rc4.h. Failures give an
// empty result.
#include <string>

namespace platform {

// 4 bytes: the length of data, least significant first, XORed with the first
// 4 bytes of the RC4 key stream for key; then data zero-filled to a multiple
// of 16 bytes, each 16-byte block encrypted alone (ECB, no IV) by AES-256
// keyed with SHA-256(key). Empty when key is empty or CNG fails.
std::string aes_encrypt(const std::string& data, const std::string& key);

// SHA-256 of bytes: 32 raw bytes; empty when CNG fails.
std::string sha256_digest(const std::string& bytes);

// MD5 (RFC 1321) of bytes as 32 upper-case hexadecimal digits, high digit of
// each byte first; empty when CNG fails.
std::string md5_digest(const std::string& bytes);

}  // namespace platform
