#pragma once
#include <optional>
#include <string>
#include <string_view>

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

// Asks the host (request 11) for the file name of a new blank medium of the kind and
// extension; a copy of the name, or nothing.
std::optional<std::string> request_medium_name(const HostLink& host, plena_media_kind kind,
                                               std::string_view extension) noexcept;

}  // namespace plena::sdk
