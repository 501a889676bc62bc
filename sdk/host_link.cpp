/*
 * Carries out two exchanges over the host callback: one whose refusal is an error for the caller,
 * and one that simply yields nothing.
 */
#include "sdk/host_link.hpp"

#include "sdk/messages.hpp"

namespace plena::sdk {

Result<void> announce_formats(const HostLink& host, plena_audio_format audio) {
  plena_pixel_format_request format{PLENA_PIXEL_XRGB8888};
  if (!host.send(PLENA_HOST_PIXEL_FORMAT, &format)) {
    return std::unexpected(CoreError{PLENA_STATUS_UNSUPPORTED, std::string(msg::xrgb8888_refused)});
  }
  // Reached only after the pixel format is accepted, so a refusing host gets no audio request.
  host.send(PLENA_HOST_AUDIO_FORMAT, &audio);
  return {};
}

std::optional<std::string> request_medium_name(const HostLink& host, plena_media_kind kind,
                                               std::string_view extension) noexcept {
  if (host.callback == nullptr) {
    return std::nullopt;
  }
  // A string_view need not end in a null character, so the request points into this copy, which
  // must outlive the send.
  const std::string terminated(extension);
  plena_medium_name_request request{kind, terminated.c_str(), nullptr};
  if (!host.send(PLENA_HOST_MEDIUM_NAME, &request) || request.name == nullptr) {
    return std::nullopt;
  }
  return std::string(request.name);
}

}  // namespace plena::sdk
