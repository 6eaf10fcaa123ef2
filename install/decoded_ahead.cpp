/*
 * Runs decode_payload for one payload on a thread, filling a heap job that finish hands out and
 * release frees; a nonzero thread_ marks a thread still to be waited for and closed.
 */
#include "install/decoded_ahead.h"

#include <new>

#include "platform/process.h"
#include "platform/step_times.h"

namespace install {

void DecodedAhead::start(Payload payload) {
  if (job_) return;
  // With nothrow a failed allocation leaves job_ null, so nothing is decoded ahead.
  job_ = new (std::nothrow) Job{payload, DecodedPayload()};
  if (job_ && !platform::start_thread(decode, job_, &thread_)) {
    delete job_;
    job_ = nullptr;
  }
}

const DecodedPayload* DecodedAhead::finish() {
  if (thread_) {
    // A thread that cannot be waited for may still write into the job: it
    // is left to it.
    if (!platform::wait_for_thread(thread_)) job_ = nullptr;
    platform::close_thread_handle(thread_);
    thread_ = 0;
  }
  return job_ ? &job_->decoded : nullptr;
}

void DecodedAhead::release() {
  // A failed wait has already set job_ to null in finish, so only a job no thread still writes to
  // is deleted.
  finish();
  delete job_;
  job_ = nullptr;
}

void DecodedAhead::decode(void* job) {
  Job* j = static_cast<Job*>(job);
  // The step marks tell the program archive apart from the other payloads.
  const bool program = j->payload == Payload::ProgramArchive;
  platform::mark_step(program ? "program_decode_begin" : "payload_decode_begin");
  decode_payload(j->payload, &j->decoded);
  platform::mark_step(program ? "program_decode_end" : "payload_decode_end");
}

}  // namespace install
