#pragma once
// A program that hands its work to a copy of itself and waits for the copy's
// answer: the first process starts the second with two inherited handles (the
// write end of a pipe for the answer, and the first process itself, for the
// second to wait on), reads the answer and ends; the second carries on after
// the first has ended. Handles travel as numbers on the command line.
#include <cstdint>
#include <string>

namespace platform {

// The first process's side.
class Handoff {
 public:
  Handoff() = default;
  ~Handoff();
  Handoff(const Handoff&) = delete;
  Handoff& operator=(const Handoff&) = delete;

  // Makes the pipe and an inheritable handle of this process. The two
  // numbers to pass on the command line: *answer_handle (the pipe's write end)
  // and *waiter_handle (this process). False on failure.
  bool prepare(uintptr_t* answer_handle, uintptr_t* waiter_handle);

  // Starts command_line (CreateProcessW, only the two prepared handles
  // inherited, window shown as normal) with current_folder as its current
  // folder (this process's when empty), then closes this side's copies of
  // them. False when the program cannot be started.
  bool start(const std::string& command_line, const std::string& current_folder);

  // Waits for the answer: a code and a text. False when the second process
  // ended or closed the pipe without answering.
  bool wait_for_answer(int32_t* code, std::string* text);

 private:
  void* read_end_ = nullptr;
  void* write_end_ = nullptr;
  void* self_ = nullptr;
};

// The second process's side: writes the code and text to the answer handle
// and closes it. False when the handle is not a pipe or the write fails.
bool send_handoff_answer(uintptr_t answer_handle, int32_t code, const std::string& text);

// Waits until the process behind waiter_handle has ended (at most timeout_ms),
// then closes the handle. True when it has ended.
bool wait_for_first_process(uintptr_t waiter_handle, unsigned timeout_ms);

}  // namespace platform
