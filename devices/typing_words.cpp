/*
 * Small readers for JSON members that may be absent or of the wrong type. They return null or an
 * empty optional, or note the problem in a shared holder, instead of throwing on a type mismatch.
 */
#include "devices/typing_words.hpp"

#include <fmt/format.h>

#include "devices/devices_messages.hpp"

namespace plena {

void FirstBadMember::note(std::string_view key, const nlohmann::json& value) {
  if (error) return;
  // Strings built in memory may hold broken UTF-8; the message must still be made.
  error = fmt::format(fmt::runtime(devices_msg::invalid_value), key,
                      value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The pointer refers into `object` and lasts only as long as that member does.
const nlohmann::json* find_member(const nlohmann::json& object, std::string_view key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::size_t> word_index(const nlohmann::json& value, std::span<const std::string_view> words) {
  if (!value.is_string()) return std::nullopt;
  // Taken by reference to avoid a copy; the string check above is needed because get_ref throws on
  // another type.
  const auto& text = value.get_ref<const std::string&>();
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (text == words[i]) return i;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> unsigned_value(const nlohmann::json& value) {
  // Tested first so that values above the signed 64-bit maximum survive. A 5 stored as signed
  // passes below; -1 and 5.0 do not.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  return std::nullopt;
}

void read_flag(const nlohmann::json& object, std::string_view key, bool& out, FirstBadMember& bad) {
  const nlohmann::json* member = find_member(object, key);
  if (member == nullptr) return;
  if (member->is_boolean()) {
    out = member->get<bool>();
  } else {
    bad.note(key, *member);
  }
}

}  // namespace plena
