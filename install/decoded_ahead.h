#pragma once
// A payload decoded into memory on a thread of its own (decode_payload),
// while the thread that will write it does something else. Only memory is
// filled there: the payload's file is written later by write_payload, at the
// point it always is, so every file, line and message comes when it would
// without it. Used by one thread at a time: the one that starts it, or one
// that thread started afterwards (creating a thread orders the two), finishes
// and releases it; the decoding thread touches nothing but its own job.
#include <cstdint>

#include "install/payloads.h"

namespace install {

class DecodedAhead {
 public:
  DecodedAhead() = default;
  DecodedAhead(const DecodedAhead&) = delete;
  DecodedAhead& operator=(const DecodedAhead&) = delete;
  ~DecodedAhead() { release(); }

  // Starts decoding the payload, unless this one was started already and not
  // released. Without a thread (or the memory for its job) nothing is
  // decoded ahead; the payload is then decoded on its way into the file.
  void start(Payload payload);

  // Waits until the decoding has ended; what it made (ready or not), or
  // nullptr when nothing was started. For write_payload.
  const DecodedPayload* finish();

  // Waits as finish does, then frees the decoded bytes; start may follow.
  void release();

 private:
  struct Job {
    Payload payload;
    DecodedPayload decoded;
  };
  static void decode(void* job);

  Job* job_ = nullptr;
  intptr_t thread_ = 0;
};

}  // namespace install
