/*
 * Finds the first place where a text stops being a JSON object and words it as a line, a column,
 * what was wanted and what stands there. SyntaxWalk keeps an offset, the kind of token due next
 * and a stack of open containers; each step takes one token and moves them on, so nesting costs no
 * recursion. Steps that fail store the error and return false, and run then hands the error back.
 * text_place turns the offset into a place, and placed_json_fault adds the result to another
 * message.
 */
#include "util/json_syntax.hpp"

#include <vector>

#include <fmt/format.h>

#include "util/util_messages.hpp"

namespace plena {
namespace {

namespace text_of = util_msg;

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
// A word shown in a message is cut here: enough to recognise it.
constexpr std::size_t max_word = 16;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Signs and dots are included so that a wrong number such as -1.5e+3x is shown whole.
bool is_word(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '+' || c == '-' ||
         c == '.';
}
// char may be signed, and then a byte such as 0xEF would compare as negative.
std::uint8_t byte_at(std::string_view text, std::size_t at) { return static_cast<std::uint8_t>(text[at]); }

// The length of the well-formed UTF-8 sequence at `at` (RFC 3629: no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const std::uint8_t lead = byte_at(text, at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    // Only the second byte's range narrows: ED A0 80 would spell the surrogate U+D800, and its A0
    // lies above the 9F allowed here.
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is malformed; `at` lies inside the text, so the
  // subtraction cannot wrap.
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint8_t next = byte_at(text, at + i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

// What stands at `at`, as the second half of "se esperaba …, pero …".
std::string found_at(std::string_view text, std::size_t at) {
  if (at >= text.size()) return std::string(text_of::json_found_end);
  const char c = text[at];
  const std::uint8_t byte = byte_at(text, at);
  if (c == '\0') return std::string(text_of::json_found_nul);
  if (c == '\n' || c == '\r') return std::string(text_of::json_found_line_end);
  if (byte < 0x20 || byte == 0x7F) return fmt::format(fmt::runtime(text_of::json_found_control), byte);
  if (c == '/' && at + 1 < text.size() && (text[at + 1] == '/' || text[at + 1] == '*')) {
    return fmt::format(fmt::runtime(text_of::json_found_comment), text.substr(at, 2));
  }
  if (byte >= 0x80) {
    // Shows the whole character, since one byte of it would make the message itself malformed.
    const std::size_t length = utf8_length(text, at);
    if (length == 0) return fmt::format(fmt::runtime(text_of::json_found_byte), byte);
    return fmt::format(fmt::runtime(text_of::json_found_text), text.substr(at, length));
  }
  std::size_t end = at + 1;
  if (is_word(c)) {
    while (end < text.size() && end - at < max_word && is_word(text[end])) ++end;
  }
  return fmt::format(fmt::runtime(text_of::json_found_text), text.substr(at, end - at));
}

std::size_t hex_value(char c) {
  if (is_digit(c)) return static_cast<std::size_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::size_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::size_t>(c - 'A' + 10);
  // One past the largest digit, so it can stand for no digit at all.
  return 16;
}

class SyntaxWalk {
 public:
  explicit SyntaxWalk(std::string_view text_in) : text(text_in) {}

  std::optional<JsonSyntaxError> run() {
    if (text.starts_with(byte_order_mark)) at = byte_order_mark.size();
    skip_blanks();
    if (at >= text.size() || text[at] != '{') return expected(text_of::json_want_object);
    // Each step that succeeds moves `at` forward, so the loop ends. Running out of text is right
    // only once the outermost object has closed.
    while (true) {
      skip_blanks();
      if (at >= text.size()) {
        if (next == Next::end) return std::nullopt;
        return expected(wanted());
      }
      if (!step()) return error;
    }
  }

 private:
  // The _or_close kinds for a name or value follow an opening bracket only. After a comma a plain
  // name or value is due, which is how [1,] and {"a":1,} are refused.
  enum class Next { value, value_or_close, name_or_close, name, colon, comma_or_close, end };

  std::string_view text;
  std::size_t at = 0;
  Next next = Next::value;
  // One entry per open container: true for an object.
  std::vector<bool> open;
  std::optional<JsonSyntaxError> error;

  void skip_blanks() {
    while (at < text.size() && is_blank(text[at])) ++at;
  }

  std::string_view wanted() const {
    switch (next) {
      case Next::value:
      case Next::value_or_close: return text_of::json_want_value;
      case Next::name_or_close: return text_of::json_want_name_or_close;
      case Next::name: return text_of::json_want_name;
      case Next::colon: return text_of::json_want_colon;
      case Next::comma_or_close: return open.back() ? text_of::json_want_object_next : text_of::json_want_array_next;
      case Next::end: return text_of::json_want_end;
    }
    return text_of::json_want_value;
  }

  std::optional<JsonSyntaxError> fail_at(std::size_t where, std::string what) {
    error = JsonSyntaxError{text_place(text, where), std::move(what)};
    return error;
  }
  std::optional<JsonSyntaxError> expected(std::string_view what) {
    return fail_at(at, fmt::format(fmt::runtime(text_of::json_expected), what, found_at(text, at)));
  }
  bool refuse(std::string_view what) {
    expected(what);
    return false;
  }

  void value_done() { next = open.empty() ? Next::end : Next::comma_or_close; }

  bool step() {
    const char c = text[at];
    switch (next) {
      case Next::value_or_close:
        if (c == ']') return close();
        [[fallthrough]];
      case Next::value: return value();
      case Next::name_or_close:
        if (c == '}') return close();
        [[fallthrough]];
      case Next::name:
        if (c != '"') return refuse(wanted());
        if (!string()) return false;
        next = Next::colon;
        return true;
      case Next::colon:
        if (c != ':') return refuse(wanted());
        ++at;
        next = Next::value;
        return true;
      case Next::comma_or_close:
        if (c == ',') {
          ++at;
          next = open.back() ? Next::name : Next::value;
          return true;
        }
        // The closer has to match the innermost container: in [1} the stack's top is an array, so
        // } is refused.
        if (c == (open.back() ? '}' : ']')) return close();
        return refuse(wanted());
      case Next::end: return refuse(wanted());
    }
    return false;
  }

  bool close() {
    ++at;
    open.pop_back();
    value_done();
    return true;
  }

  bool value() {
    const char c = text[at];
    if (c == '{' || c == '[') {
      ++at;
      open.push_back(c == '{');
      next = c == '{' ? Next::name_or_close : Next::value_or_close;
      return true;
    }
    if (c == '"') {
      if (!string()) return false;
    } else if (c == '-' || is_digit(c)) {
      if (!number()) return false;
    } else if (!literal()) {
      return refuse(wanted());
    }
    value_done();
    return true;
  }

  bool literal() {
    for (const std::string_view word : {"true", "false", "null"}) {
      // Only the start is compared: truex passes as true, and the x is refused in the next step,
      // where a comma or closer is due.
      if (text.substr(at).starts_with(word)) {
        at += word.size();
        return true;
      }
    }
    return false;
  }

  bool digits() {
    if (at >= text.size() || !is_digit(text[at])) return refuse(text_of::json_want_digit);
    while (at < text.size() && is_digit(text[at])) ++at;
    return true;
  }

  bool number() {
    if (text[at] == '-') ++at;
    // A leading zero stands alone: in 012 the number ends after 0, and the next step refuses the
    // 1.
    if (at < text.size() && text[at] == '0') {
      ++at;
    } else if (!digits()) {
      return false;
    }
    if (at < text.size() && text[at] == '.') {
      ++at;
      if (!digits()) return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
      ++at;
      if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
      if (!digits()) return false;
    }
    return true;
  }

  // Four hex digits after "\u" at `at`, or 0x10000 when they are not there.
  std::size_t escape_unit() {
    std::size_t unit = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      // The end of the text counts as a wrong digit. Since `at` passes each good one, the error
      // lands on the digit at fault; 00e9 adds up to 14 * 16 + 9 = 233.
      const std::size_t digit = at < text.size() ? hex_value(text[at]) : 16;
      if (digit == 16) {
        refuse(text_of::json_want_hex);
        return 0x10000;
      }
      unit = unit * 16 + digit;
      ++at;
    }
    return unit;
  }

  bool escape() {
    // `at` is just past the backslash; start points back at it, so that a lone low surrogate is
    // reported at the beginning of its escape.
    const std::size_t start = at - 1;
    if (at >= text.size()) return refuse(text_of::json_want_escape);
    const char c = text[at];
    if (c != 'u') {
      if (std::string_view("\"\\/bfnrt").find(c) == std::string_view::npos) return refuse(text_of::json_want_escape);
      ++at;
      return true;
    }
    ++at;
    const std::size_t unit = escape_unit();
    if (unit == 0x10000) return false;
    // A low half may only follow a high one, which the code below consumes together with its
    // partner; met here, it stands alone.
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      fail_at(start, fmt::format(fmt::runtime(text_of::json_lone_low_surrogate), unit));
      return false;
    }
    if (unit < 0xD800 || unit > 0xDBFF) return true;
    const std::string want = fmt::format(fmt::runtime(text_of::json_want_low_surrogate), unit);
    if (!text.substr(at).starts_with("\\u")) return refuse(want);
    const std::size_t low_start = at;
    at += 2;
    const std::size_t low = escape_unit();
    if (low == 0x10000) return false;
    if (low < 0xDC00 || low > 0xDFFF) {
      // Goes back to the second backslash, so that the error points at the escape that should have
      // been the low half.
      at = low_start;
      return refuse(want);
    }
    return true;
  }

  bool string() {
    ++at;
    while (at < text.size()) {
      const std::uint8_t byte = byte_at(text, at);
      if (byte == '"') {
        ++at;
        return true;
      }
      // Control characters must be escaped, so a raw line end shows up as a missing closing quote
      // on the same line.
      if (byte < 0x20) return refuse(text_of::json_want_string_end);
      if (byte == '\\') {
        ++at;
        if (!escape()) return false;
        continue;
      }
      const std::size_t length = utf8_length(text, at);
      if (length == 0) {
        fail_at(at, fmt::format(fmt::runtime(text_of::json_bad_utf8), byte));
        return false;
      }
      at += length;
    }
    return refuse(text_of::json_want_string_end);
  }
};

}  // namespace

TextPlace text_place(std::string_view text, std::size_t offset) noexcept {
  TextPlace place;
  std::size_t start = text.starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
  if (offset > text.size()) offset = text.size();
  for (std::size_t i = start; i < offset; ++i) {
    const std::uint8_t byte = byte_at(text, i);
    if (byte == '\n') {
      ++place.line;
      place.column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      // Continuation bytes, 10xxxxxx in binary, are passed over, so a character of two or more
      // bytes still counts as one column.
      ++place.column;
    }
  }
  return place;
}

std::optional<JsonSyntaxError> json_object_syntax_error(std::string_view text) { return SyntaxWalk(text).run(); }

std::string json_syntax_text(const JsonSyntaxError& error) {
  return fmt::format(fmt::runtime(util_msg::json_place), error.place.line, error.place.column, error.what);
}

std::string placed_json_fault(std::string_view what, std::string_view text) {
  // The text is read again from its start; when this check finds nothing wrong in it, the message
  // stays without a place.
  const auto error = json_object_syntax_error(text);
  if (!error) return std::string(what);
  return fmt::format("{}: {}", what, json_syntax_text(*error));
}

}  // namespace plena
