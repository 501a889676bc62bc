#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "defs/definition_issue.hpp"

namespace plena {

// Reporting context of one definition document. Only the first issue is kept,
// so a refused definition is reported by the first fault met in reading order.
class FieldReader {
 public:
  explicit FieldReader(std::filesystem::path file);

  const std::filesystem::path& file() const { return file_; }
  bool failed() const { return issue_.has_value(); }

  void fail(std::string pointer, std::string_view message);
  // The recorded issue, or one with three empty members when none was recorded.
  DefinitionIssue take_issue();

  // The member `key` of `object`, or nullptr. A non-object has no members.
  // A missing required member records "campo obligatorio ausente".
  const nlohmann::json* find(const nlohmann::json& object, std::string_view base, std::string_view key, bool required);

 private:
  std::filesystem::path file_;
  std::optional<DefinitionIssue> issue_;
};

// Pointers are joined without escaping '/' or '~' in keys.
std::string join_pointer(std::string_view base, std::string_view key);
std::string join_pointer(std::string_view base, std::size_t index);

// `value` as compact JSON for messages: a text keeps its quotes, non-ASCII
// characters stay as they are, and invalid UTF-8 is replaced instead of throwing.
std::string compact_json(const nlohmann::json& value);

// A non-negative JSON integer, or a text of decimal digits or "0x"/"0X" and
// hexadecimal digits, within 64 bits. Floats, signs and blanks are refused.
std::optional<std::uint64_t> parse_unsigned(const nlohmann::json& value);

// A text of exactly eight hexadecimal digits (either case), most significant
// first. JSON numbers and every other form give nothing.
std::optional<std::uint32_t> parse_crc32_text(const nlohmann::json& value);

// Typed readers: missing or mistyped members record an issue and give an empty
// result; they never throw for bad data.
std::optional<std::string> read_string(FieldReader& reader, const nlohmann::json& object, std::string_view base,
                                       std::string_view key, bool required);
std::optional<bool> read_bool(FieldReader& reader, const nlohmann::json& object, std::string_view base,
                              std::string_view key);
const nlohmann::json* read_object(FieldReader& reader, const nlohmann::json& object, std::string_view base,
                                  std::string_view key, bool required);
const nlohmann::json* read_array(FieldReader& reader, const nlohmann::json& object, std::string_view base,
                                 std::string_view key, bool required);
std::optional<std::uint64_t> read_unsigned(FieldReader& reader, const nlohmann::json& object, std::string_view base,
                                           std::string_view key, bool required);
std::optional<double> read_number(FieldReader& reader, const nlohmann::json& object, std::string_view base,
                                  std::string_view key, bool required);

}  // namespace plena
