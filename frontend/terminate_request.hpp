#pragma once

// A request from outside to end the program (SIGTERM, or SIGINT from a terminal) ends a
// window run the way closing the window does, with what a close saves, also while a modal
// box is open. SDL turns these signals into its quit event only inside its own event loop,
// and a message box runs a loop of its own (in a process of its own on X11) that never
// looks at them.
namespace plena::frontend {

// Held for the life of a window run: the requests are noted here in place of SDL, and the
// handling the process had before comes back when it ends. Signal handlers belong to the
// whole process, so a run holds at most one at a time.
class TerminateRequests {
 public:
  TerminateRequests();
  ~TerminateRequests();
  TerminateRequests(const TerminateRequests&) = delete;
  TerminateRequests& operator=(const TerminateRequests&) = delete;

  // Whether a request came while one was held.
  static bool requested() noexcept;

 private:
  bool installed_ = false;
};

// Held while the calling thread shows a blocking box: a terminate request then ends the
// box, which answers as if it had been cancelled.
class ModalBoxScope {
 public:
  ModalBoxScope() noexcept;
  ~ModalBoxScope();
  ModalBoxScope(const ModalBoxScope&) = delete;
  ModalBoxScope& operator=(const ModalBoxScope&) = delete;
};

}  // namespace plena::frontend
