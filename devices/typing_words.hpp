#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Member readers shared by the two typing records: each reports a bad member once, as
// "{}: valor no valido: {}" with its value as compact JSON, and keeps only the first.
namespace plena {

struct FirstBadMember {
  std::optional<std::string> error;
  void note(std::string_view key, const nlohmann::json& value);
};

// The member, or null when the object lacks it.
const nlohmann::json* find_member(const nlohmann::json& object, std::string_view key);

// The index of the string among the words (exact case), or none.
std::optional<std::size_t> word_index(const nlohmann::json& value, std::span<const std::string_view> words);

// A non-negative JSON integer; negative and fractional numbers are not.
std::optional<std::uint64_t> unsigned_value(const nlohmann::json& value);

// An optional boolean member.
void read_flag(const nlohmann::json& object, std::string_view key, bool& out, FirstBadMember& bad);

}  // namespace plena
