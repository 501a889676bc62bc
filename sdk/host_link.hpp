#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "sdk/adapter_support.hpp"
#include "sdk/plena_core.h"

namespace plena::sdk {

// The host callback and its user data, kept by a machine for its whole life. A null
// callback means that no request can be sent.
struct HostLink {
  plena_host_callback callback = nullptr;
  void* user_data = nullptr;

  // Sends one request; false when there is no callback or the host did not answer. The
  // host never throws, and nothing may pass back through the callback.
  bool send(plena_host_request request, void* payload) const noexcept {
    return callback != nullptr && callback(user_data, request, payload);
  }
};

// A log line for the host (request 1) at one of the PLENA_LOG_ levels.
inline void send_log(const HostLink& host, std::uint32_t level, std::string_view text) noexcept {
  plena_log_request request{level, text.data(), text.size()};
  host.send(PLENA_HOST_LOG, &request);
}

// The fast-loading report (request 8): sent only when the value changes, so the host's
// pacing follows the machine without a request every frame.
struct FastLoadReport {
  bool reported = false;

  // The host's answer when a request went out, else false.
  bool update(const HostLink& host, bool loading) noexcept {
    if (loading == reported) {
      return false;
    }
    reported = loading;
    plena_fast_load_request request{static_cast<std::uint8_t>(loading)};
    return host.send(PLENA_HOST_FAST_LOAD, &request);
  }
};

// The first two requests of create: XRGB8888 frames (request 3), refused with unsupported
// and "el programa no acepta el formato XRGB8888" when the host does not take them; then
// the audio format (request 4), whose answer does not matter.
Result<void> announce_formats(const HostLink& host, plena_audio_format audio);

// Asks the host (request 11) for the file name of a new blank medium of the kind and
// extension; a copy of the name, or nothing.
std::optional<std::string> request_medium_name(const HostLink& host, plena_media_kind kind,
                                               std::string_view extension) noexcept;

}  // namespace plena::sdk
