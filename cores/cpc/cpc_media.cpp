/*
 * Refuses content loading and the media operations that return a result with a
 * PLENA_STATUS_UNSUPPORTED error, built by one helper that puts the operation's name into the
 * text. The arguments go unread and no machine state changes.
 */
#include <fmt/format.h>

#include "cores/cpc/cpc_core_machine.hpp"
#include "cores/cpc/cpc_messages.hpp"

namespace plena::cores::cpc {

namespace {

sdk::CoreError not_built(std::string_view operation) {
  return sdk::CoreError{PLENA_STATUS_UNSUPPORTED, fmt::format(msg::media_not_built, operation)};
}

}  // namespace

sdk::Result<void> CpcCoreMachine::load_content(const sdk::ContentView&) {
  return std::unexpected(not_built("load_content"));
}
// The result has no error channel, so the refusal shows as an empty span: a caller that walks it
// finds no unit to pass to the other operations.
std::span<const plena_media_unit> CpcCoreMachine::media_list() { return {}; }
sdk::Result<void> CpcCoreMachine::media_insert(std::uint32_t, const sdk::ContentView&) {
  return std::unexpected(not_built("media_insert"));
}
sdk::Result<void> CpcCoreMachine::media_eject(std::uint32_t) { return std::unexpected(not_built("media_eject")); }
sdk::Result<plena_media_position> CpcCoreMachine::media_position(std::uint32_t) const {
  return std::unexpected(not_built("media_position"));
}
sdk::Result<void> CpcCoreMachine::media_control(std::uint32_t, std::uint32_t) {
  return std::unexpected(not_built("media_control"));
}
sdk::Result<std::vector<std::uint8_t>> CpcCoreMachine::media_save(std::uint32_t) {
  return std::unexpected(not_built("media_save"));
}

}  // namespace plena::cores::cpc
