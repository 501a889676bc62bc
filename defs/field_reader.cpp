/*
 * Reads typed members out of JSON and records what is wrong with them. The typed readers fetch a
 * member with FieldReader::find, check its type, and on a mismatch call fail with the joined
 * pointer and return an empty result. The first recorded issue wins, so a caller can read many
 * fields in a row and ask failed() once at the end. The parsing of numbers from text is kept apart
 * from the reporting and only returns an empty result.
 */
#include "defs/field_reader.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "defs/definition_messages.hpp"

namespace plena {

namespace {

namespace msg = definition_message;

// Letters beyond 'f' also get a value, 'g' being 16, so callers must compare the result with their
// base. The 99 lies above every base used here.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

std::optional<std::uint64_t> parse_unsigned_text(std::string_view text) {
  unsigned base = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  // Tested after the prefix is removed, so a bare "0x" is refused like an empty text.
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    const auto digit = static_cast<unsigned>(digit_value(c));
    if (digit >= base) return std::nullopt;
    // Tests for overflow before multiplying. In base 10, after 1844674407370955161 a digit 5 still
    // fits and gives the 64-bit maximum, while a 6 lowers the bound by one and is refused.
    if (value > (UINT64_MAX - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

}  // namespace

std::string DefinitionIssue::text() const {
  std::string out = file.string();
  // Gives paths the same forward slashes in messages on every platform.
  std::replace(out.begin(), out.end(), '\\', '/');
  if (!pointer.empty()) {
    out += ": ";
    out += pointer;
  }
  out += ": ";
  out += message;
  return out;
}

FieldReader::FieldReader(std::filesystem::path file) : file_(std::move(file)) {}

void FieldReader::fail(std::string pointer, std::string_view message) {
  // Later failures are often consequences of the first one, such as a default value failing a
  // range check.
  if (issue_) return;
  issue_ = DefinitionIssue{file_, std::move(pointer), std::string(message)};
}

DefinitionIssue FieldReader::take_issue() {
  DefinitionIssue out;
  if (issue_) {
    out = std::move(*issue_);
    // Clears the record, so failed() is false afterwards; callers must test it before taking the
    // issue.
    issue_.reset();
  }
  return out;
}

const nlohmann::json* FieldReader::find(const nlohmann::json& object, std::string_view base, std::string_view key,
                                        bool required) {
  if (object.is_object()) {
    const auto it = object.find(std::string(key));
    // The pointer leads into the caller's document and is valid only while that object is neither
    // changed nor destroyed. A member holding null counts as present, and the typed readers then
    // refuse it by type.
    if (it != object.end()) return &*it;
  }
  if (required) fail(join_pointer(base, key), msg::missing);
  return nullptr;
}

std::string join_pointer(std::string_view base, std::string_view key) {
  std::string out;
  out.reserve(base.size() + 1 + key.size());
  out += base;
  out += '/';
  out += key;
  return out;
}

std::string join_pointer(std::string_view base, std::size_t index) { return fmt::format("{}/{}", base, index); }

std::string compact_json(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::uint64_t> parse_unsigned(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::number_unsigned: return value.get_ref<const nlohmann::json::number_unsigned_t&>();
    // Signed storage does not mean negative: a number built in code from a signed value is kept
    // this way too.
    case nlohmann::json::value_t::number_integer: {
      const auto v = value.get_ref<const nlohmann::json::number_integer_t&>();
      if (v < 0) return std::nullopt;
      return static_cast<std::uint64_t>(v);
    }
    case nlohmann::json::value_t::string: return parse_unsigned_text(value.get_ref<const std::string&>());
    default: return std::nullopt;
  }
}

std::optional<std::uint32_t> parse_crc32_text(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (text.size() != 8) return std::nullopt;
  std::uint32_t out = 0;
  for (char c : text) {
    const int digit = digit_value(c);
    if (digit >= 16) return std::nullopt;
    // Each digit moves the earlier ones up four bits, so "1A2B3C4D" becomes 0x1A2B3C4D. With
    // exactly eight digits nothing is shifted out.
    out = (out << 4) | static_cast<std::uint32_t>(digit);
  }
  return out;
}

// An empty result means either absent or mistyped; for an optional member only failed() tells the
// two apart.
std::optional<std::string> read_string(FieldReader& reader, const nlohmann::json& object, std::string_view base,
                                       std::string_view key, bool required) {
  const auto* member = reader.find(object, base, key, required);
  if (!member) return std::nullopt;
  if (!member->is_string()) {
    reader.fail(join_pointer(base, key), msg::not_text);
    return std::nullopt;
  }
  return member->get_ref<const std::string&>();
}

std::optional<bool> read_bool(FieldReader& reader, const nlohmann::json& object, std::string_view base,
                              std::string_view key) {
  const auto* member = reader.find(object, base, key, false);
  if (!member) return std::nullopt;
  if (!member->is_boolean()) {
    reader.fail(join_pointer(base, key), msg::not_bool);
    return std::nullopt;
  }
  return member->get_ref<const nlohmann::json::boolean_t&>();
}

const nlohmann::json* read_object(FieldReader& reader, const nlohmann::json& object, std::string_view base,
                                  std::string_view key, bool required) {
  const auto* member = reader.find(object, base, key, required);
  if (!member) return nullptr;
  if (!member->is_object()) {
    reader.fail(join_pointer(base, key), msg::not_object);
    return nullptr;
  }
  return member;
}

const nlohmann::json* read_array(FieldReader& reader, const nlohmann::json& object, std::string_view base,
                                 std::string_view key, bool required) {
  const auto* member = reader.find(object, base, key, required);
  if (!member) return nullptr;
  if (!member->is_array()) {
    reader.fail(join_pointer(base, key), msg::not_list);
    return nullptr;
  }
  return member;
}

std::optional<std::uint64_t> read_unsigned(FieldReader& reader, const nlohmann::json& object, std::string_view base,
                                           std::string_view key, bool required) {
  const auto* member = reader.find(object, base, key, required);
  if (!member) return std::nullopt;
  auto value = parse_unsigned(*member);
  if (!value) {
    reader.fail(join_pointer(base, key), msg::not_unsigned);
  }
  return value;
}

// Takes integers as well as floats, so 50 and 50.0 read alike, but unlike read_unsigned it refuses
// numbers written as text. Integers beyond 2^53 may be rounded.
std::optional<double> read_number(FieldReader& reader, const nlohmann::json& object, std::string_view base,
                                  std::string_view key, bool required) {
  const auto* member = reader.find(object, base, key, required);
  if (!member) return std::nullopt;
  switch (member->type()) {
    case nlohmann::json::value_t::number_unsigned:
      return static_cast<double>(member->get_ref<const nlohmann::json::number_unsigned_t&>());
    case nlohmann::json::value_t::number_integer:
      return static_cast<double>(member->get_ref<const nlohmann::json::number_integer_t&>());
    case nlohmann::json::value_t::number_float: return member->get_ref<const nlohmann::json::number_float_t&>();
    default: reader.fail(join_pointer(base, key), msg::not_number); return std::nullopt;
  }
}

}  // namespace plena
