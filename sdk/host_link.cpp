#include "sdk/host_link.hpp"

namespace plena::sdk {

std::optional<std::string> request_medium_name(const HostLink& host, plena_media_kind kind,
                                               std::string_view extension) noexcept {
  if (host.callback == nullptr) {
    return std::nullopt;
  }
  const std::string terminated(extension);
  plena_medium_name_request request{kind, terminated.c_str(), nullptr};
  if (!host.send(PLENA_HOST_MEDIUM_NAME, &request) || request.name == nullptr) {
    return std::nullopt;
  }
  return std::string(request.name);
}

}  // namespace plena::sdk
