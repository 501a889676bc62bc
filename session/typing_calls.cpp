/*
 * Passes a program to the core as C strings, its options as JSON text, and reads the typing state
 * back from JSON text; failing core statuses become SessionErrors through the host.
 */
#include "session/typing_calls.hpp"

#include <string>
#include <utility>

#include "session/host_messages.hpp"
#include "session/two_call.hpp"

namespace plena {

std::expected<void, SessionError> basic_load(const CoreHost& host, std::string_view program,
                                             const TypingOptions& options) {
  // The core gets no length, so "AB\0CD" would reach it as "AB".
  if (program.find('\0') != std::string_view::npos) {
    return std::unexpected(SessionError{ErrorKind::invalid_argument, std::string(host_msg::basic_load_nul), {}});
  }
  // A string_view need not end in a NUL; this copy does.
  const std::string text(program);
  const std::string options_text = write_typing_options(options).dump();
  return host.check_core_result(host.core->table->basic_load(host.instance, text.c_str(), options_text.c_str()));
}

std::expected<TypingStatus, SessionError> typing_status(const CoreHost& host) {
  auto text = fetch_core_text([&](char* buffer, std::size_t* length) {
    return host.core->table->typing_status(host.instance, buffer, length);
  });
  // fetch_core_text never fails with PLENA_STATUS_OK; error() needs a result that holds an error.
  if (!text) return std::unexpected(host.check_core_result(text.error()).error());
  auto status = read_typing_status(parse_core_json(*text));
  if (!status) {
    return std::unexpected(
        SessionError{ErrorKind::internal, std::string(host_msg::typing_status_prefix) + status.error(), {}});
  }
  return std::move(*status);
}

}  // namespace plena
