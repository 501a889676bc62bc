#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace plena {

enum class LogLevel : std::int32_t { debug = 0, info = 1, warn = 2, error = 3 };

// The prefix a log line carries for its level: "debug: ", none, "aviso: ", "error: ".
std::string_view log_prefix(LogLevel level) noexcept;

// Writes one line (prefix, text, line feed) to the standard error stream under the
// process-wide log mutex, so lines from different threads never interleave.
void stderr_log_sink(LogLevel level, std::string_view text);

// A plain value: copies share nothing but what the sink itself shares. Messages below
// min_level cost one comparison; nothing is formatted for them.
struct Logger {
  std::function<void(LogLevel, std::string_view)> sink;
  LogLevel min_level = LogLevel::info;

  bool passes(LogLevel level) const noexcept {
    return sink && static_cast<std::int32_t>(level) >= static_cast<std::int32_t>(min_level);
  }

  template <typename... Args>
  void log(LogLevel level, fmt::format_string<Args...> format, Args&&... args) const noexcept {
    if (!passes(level)) return;
    std::string text;
    try {
      text = fmt::format(format, std::forward<Args>(args)...);
    } catch (...) {
      return;  // a message that cannot be formatted is dropped, never a substitute text
    }
    deliver(level, text);
  }

  // The format text is the message itself, so a literal brace is written doubled.
  void log_text(LogLevel level, fmt::format_string<> text) const noexcept { log(level, text); }

  template <typename... Args>
  void info(fmt::format_string<Args...> format, Args&&... args) const noexcept {
    log(LogLevel::info, format, std::forward<Args>(args)...);
  }
  template <typename... Args>
  void warn(fmt::format_string<Args...> format, Args&&... args) const noexcept {
    log(LogLevel::warn, format, std::forward<Args>(args)...);
  }
  template <typename... Args>
  void error(fmt::format_string<Args...> format, Args&&... args) const noexcept {
    log(LogLevel::error, format, std::forward<Args>(args)...);
  }

 private:
  void deliver(LogLevel level, std::string_view text) const noexcept;
};

}  // namespace plena
