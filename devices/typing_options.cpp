/*
 * Converts typing options to a JSON object and back. Both directions share the word tables, so an
 * enum value and its word are tied by position alone. Reading starts from a default-constructed
 * record and overwrites only the members present, while one error holder passes through every
 * check and decides at the end whether the record is returned.
 */
#include "devices/typing_options.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "devices/devices_messages.hpp"
#include "devices/typing_words.hpp"

namespace plena {

namespace {

// Word order must follow the enum values: "inject" at index 1 is written for, and read back as,
// the method with value 1.
constexpr std::array<std::string_view, 2> method_words{"type", "inject"};
constexpr std::array<std::string_view, 2> action_words{"skip", "stop"};
constexpr std::uint64_t largest_numbering_value = 65535;

// An empty result has two meanings, told apart by `ok`: null gives no numbering with `ok` true, a
// malformed value gives none with `ok` false. Start 10 with step 5 is accepted; a step of 0 or a
// start of 65536 is not.
std::optional<LineNumbering> read_numbering(const nlohmann::json& value, bool& ok) {
  ok = false;
  if (value.is_null()) {
    ok = true;
    return std::nullopt;
  }
  if (!value.is_object() || !value.contains("start") || !value.contains("step")) return std::nullopt;
  const auto part = [](const nlohmann::json& number) -> std::optional<std::uint32_t> {
    const auto n = unsigned_value(number);
    if (!n || *n < 1 || *n > largest_numbering_value) return std::nullopt;
    return static_cast<std::uint32_t>(*n);
  };
  // Both dereferences rely on the `contains` checks above, since find_member gives null for a
  // missing key.
  const auto start = part(*find_member(value, "start"));
  const auto step = part(*find_member(value, "step"));
  if (!start || !step) return std::nullopt;
  ok = true;
  return LineNumbering{*start, *step};
}

}  // namespace

nlohmann::json write_typing_options(const TypingOptions& options) {
  nlohmann::json json = nlohmann::json::object();
  // The remainder keeps the index inside the table: a method value of 2 would be written as
  // "type".
  json["method"] = method_words[static_cast<std::size_t>(options.method) % method_words.size()];
  json["new"] = options.new_program;
  json["run"] = options.run;
  json["fast"] = options.fast;
  json["on_unknown_char"] = action_words[static_cast<std::size_t>(options.on_unknown_char) % action_words.size()];
  json["on_syntax_error"] = action_words[static_cast<std::size_t>(options.on_syntax_error) % action_words.size()];
  json["numbering"] = options.numbering
                          ? nlohmann::json{{"start", options.numbering->start}, {"step", options.numbering->step}}
                          : nlohmann::json(nullptr);
  return json;
}

std::expected<TypingOptions, std::string> read_typing_options(const nlohmann::json& value) {
  if (!value.is_object()) return std::unexpected(std::string(devices_msg::options_not_object));
  TypingOptions options;
  FirstBadMember bad;
  if (const auto* member = find_member(value, "method")) {
    if (const auto word = word_index(*member, method_words)) {
      options.method = static_cast<TypingMethod>(*word);
    } else {
      bad.note("method", *member);
    }
  }
  read_flag(value, "new", options.new_program, bad);
  read_flag(value, "run", options.run, bad);
  read_flag(value, "fast", options.fast, bad);
  for (const auto& [key, field] : {std::pair{"on_unknown_char", &options.on_unknown_char},
                                   std::pair{"on_syntax_error", &options.on_syntax_error}}) {
    if (const auto* member = find_member(value, key)) {
      if (const auto word = word_index(*member, action_words)) {
        *field = static_cast<TypingErrorAction>(*word);
      } else {
        bad.note(key, *member);
      }
    }
  }
  if (const auto* member = find_member(value, "numbering")) {
    bool ok = false;
    options.numbering = read_numbering(*member, ok);
    if (!ok) bad.note("numbering", *member);
  }
  // Checked only after every member was read, so a partly filled record never reaches the caller.
  if (bad.error) return std::unexpected(std::move(*bad.error));
  return options;
}

}  // namespace plena
