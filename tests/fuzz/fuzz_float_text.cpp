// libFuzzer target over the programs' number text: every 9 bytes of input are
// a double (8 bytes, least significant first) and a further precision (the
// 9th byte, 0 to 39), each double checked at 13 and 17 digits (the precisions
// the programs use) and at that one against the host's printf. Built natively
// (no Windows), see run.sh.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/float_text_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t at = 0; at + 8 <= size; at += 9) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(data[at + i]) << (8 * i);
    const int further = at + 8 < size ? data[at + 8] % 40 : 1;
    for (int significant : {13, 17, further}) float_text_oracle::check(bits, significant);
  }
  return 0;
}
