#pragma once
#include <cstdint>
#include <optional>

namespace plena {

enum class TypingMethod : std::uint8_t { type = 0, inject = 1 };
enum class TypingErrorAction : std::uint8_t { skip = 0, stop = 1 };

struct LineNumbering {
  std::uint32_t start = 0;
  std::uint32_t step = 0;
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
};

}  // namespace plena
