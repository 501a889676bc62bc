#include "frontend/terminate_request.hpp"

#include <SDL3/SDL.h>

#include <atomic>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#endif

namespace plena::frontend {

namespace {

// A signal handler may touch nothing but lock-free atomics: these are the process's, as
// the handlers themselves are.
std::atomic<bool> terminate_requested{false};

#ifndef _WIN32
std::atomic<pid_t> owner_process{0};
// The thread that shows a box, 0 while none is shown.
std::atomic<pid_t> box_thread{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

constexpr int handled_signals[] = {SIGTERM, SIGINT};
struct sigaction previous_actions[std::size(handled_signals)];
bool held = false;

#ifdef __linux__
char* put_decimal(char* out, unsigned long value) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

// A box runs in a child process of the thread that shows it: SDL forks one for its X11
// box and starts a desktop's dialog tool for others. Ending the child ends the box. Only
// calls a signal handler may make; a number the read cut short is left alone.
void end_box_processes(pid_t thread) {
  char path[64] = "/proc/self/task/";
  char* end = put_decimal(path + 16, static_cast<unsigned long>(thread));
  for (const char c : "/children") *end++ = c;
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return;
  char text[512];
  std::size_t size = 0;
  while (size < sizeof text) {
    const ssize_t got = read(file, text + size, sizeof text - size);
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
  }
  close(file);
  unsigned long pid = 0;
  bool digits = false;
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      pid = pid * 10 + static_cast<unsigned long>(text[i] - '0');
      digits = true;
      continue;
    }
    if (digits && pid > 0) kill(static_cast<pid_t>(pid), SIGTERM);
    pid = 0;
    digits = false;
  }
}
#endif

void on_terminate(int signal_number) {
  const int saved_errno = errno;
  // A box's process forked from this one keeps the handler: there the request ends it.
  if (getpid() != owner_process.load()) _exit(128 + signal_number);
  terminate_requested.store(true);
#ifdef __linux__
  if (const pid_t thread = box_thread.load(); thread != 0) end_box_processes(thread);
#endif
  errno = saved_errno;
}
#endif

}  // namespace

TerminateRequests::TerminateRequests() {
#ifndef _WIN32
  if (held) return;
  held = true;
  installed_ = true;
  terminate_requested.store(false);
  owner_process.store(getpid());
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = on_terminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(handled_signals); ++i) {
    sigaction(handled_signals[i], &action, &previous_actions[i]);
  }
#endif
}

TerminateRequests::~TerminateRequests() {
#ifndef _WIN32
  if (!installed_) return;
  for (std::size_t i = 0; i < std::size(handled_signals); ++i) {
    sigaction(handled_signals[i], &previous_actions[i], nullptr);
  }
  SDL_ResetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
  held = false;
#endif
}

bool TerminateRequests::requested() noexcept { return terminate_requested.load(); }

ModalBoxScope::ModalBoxScope() noexcept {
#ifdef __linux__
  box_thread.store(gettid());
#endif
}

ModalBoxScope::~ModalBoxScope() {
#ifdef __linux__
  box_thread.store(0);
#endif
}

}  // namespace plena::frontend
