#include "util/log.hpp"

#include <iostream>
#include <mutex>

namespace plena {

namespace {
// The one lock shared by every Logger copy of the process: constructed before main runs.
std::mutex log_mutex;
}  // namespace

std::string_view log_prefix(LogLevel level) noexcept {
  switch (level) {
    case LogLevel::debug: return "debug: ";
    case LogLevel::warn: return "aviso: ";
    case LogLevel::error: return "error: ";
    default: return {};
  }
}

void stderr_log_sink(LogLevel level, std::string_view text) {
  std::lock_guard lock(log_mutex);
  // std::cerr is unbuffered and tied to std::cout: pending command output is flushed
  // first, so log lines and output keep their order on a shared console.
  std::cerr << log_prefix(level) << text << '\n';
}

void Logger::deliver(LogLevel level, std::string_view text) const noexcept {
  try {
    if (passes(level)) sink(level, text);
  } catch (...) {
  }
}

}  // namespace plena
