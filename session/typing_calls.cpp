#include "session/typing_calls.hpp"

#include <string>

#include "session/host_messages.hpp"
#include "session/two_call.hpp"

namespace plena {

namespace {

constexpr std::string_view not_an_object = "el estado del tipeo debe ser un objeto";

const char* action_word(TypingErrorAction action) { return action == TypingErrorAction::stop ? "stop" : "skip"; }

}  // namespace

nlohmann::json typing_options_json(const TypingOptions& options) {
  nlohmann::json json = nlohmann::json::object();
  json["method"] = options.method == TypingMethod::inject ? "inject" : "type";
  json["new"] = options.new_program;
  json["run"] = options.run;
  json["fast"] = options.fast;
  json["on_unknown_char"] = action_word(options.on_unknown_char);
  json["on_syntax_error"] = action_word(options.on_syntax_error);
  json["numbering"] = options.numbering
                          ? nlohmann::json{{"start", options.numbering->start}, {"step", options.numbering->step}}
                          : nlohmann::json(nullptr);
  return json;
}

std::expected<void, SessionError> basic_load(const CoreHost& host, std::string_view program,
                                             const TypingOptions& options) {
  if (program.find('\0') != std::string_view::npos) {
    return std::unexpected(SessionError{ErrorKind::invalid_argument, std::string(host_msg::basic_load_nul), {}});
  }
  const std::string text(program);
  const std::string options_text = typing_options_json(options).dump();
  return host.check_core_result(host.core->table->basic_load(host.instance, text.c_str(), options_text.c_str()));
}

std::expected<TypingProgress, SessionError> typing_status(const CoreHost& host) {
  auto text = fetch_core_text(
      [&](char* buffer, std::size_t* length) { return host.core->table->typing_status(host.instance, buffer, length); });
  if (!text) return std::unexpected(host.check_core_result(text.error()).error());
  TypingProgress progress = parse_core_json(*text);
  if (!progress.is_object()) {
    return std::unexpected(
        SessionError{ErrorKind::internal, std::string(host_msg::typing_status_prefix) + std::string(not_an_object), {}});
  }
  return progress;
}

}  // namespace plena
