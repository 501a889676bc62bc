#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace plena {

enum class TypingMethod : std::uint8_t { type = 0, inject = 1 };
enum class TypingErrorAction : std::uint8_t { skip = 0, stop = 1 };

struct LineNumbering {
  std::uint32_t start = 0;
  std::uint32_t step = 0;
  bool operator==(const LineNumbering&) const = default;
};

// How a typing or BASIC-load job runs; its JSON form crosses the core interface.
struct TypingOptions {
  TypingMethod method = TypingMethod::type;
  bool new_program = false;  // "new": clear the machine's program first
  bool run = false;
  std::optional<LineNumbering> numbering;
  bool fast = false;
  TypingErrorAction on_unknown_char = TypingErrorAction::skip;
  TypingErrorAction on_syntax_error = TypingErrorAction::skip;
  bool operator==(const TypingOptions&) const = default;
};

// Every member written, numbering null when absent; the host sends it compact.
nlohmann::json write_typing_options(const TypingOptions& options);

// Missing members keep their defaults; the first bad member, in the order method, new,
// run, fast, on_unknown_char, on_syntax_error, numbering, is the error.
std::expected<TypingOptions, std::string> read_typing_options(const nlohmann::json& value);

}  // namespace plena
