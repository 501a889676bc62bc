/*
 * Carries out a change of the user's preferences on the running window and sends commands to the
 * session. apply_preferences swaps in the new set, compares it field by field with the old one and
 * passes on what differs. Commands go out through post, where a hook may answer in the session's
 * place.
 */
#include <utility>

#include <fmt/format.h>

#include "defs/ui_language.hpp"
#include "frontend/frontend_messages.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {

bool WindowApp::post(SessionCommand command, std::int64_t wait_ms) {
  if (hooks.command_sink) {
    // An answer from the hook is final, true or false; an empty one lets the command go on to the
    // session. Without a session the result is then false.
    if (const std::optional<bool> taken = hooks.command_sink(command, wait_ms)) return *taken;
  }
  return session && session->send(std::move(command), wait_ms);
}

void WindowApp::apply_preferences(config::UiPreferences next) {
  const config::UiPreferences old = window_settings.exchange_preferences(std::move(next));
  const config::UiPreferences& now = window_settings.preferences();
  if (audio.stream_open) audio.apply_gain(now.volume, now.muted);
  if (now.scale != old.scale || now.toolbar != old.toolbar || now.status_bar != old.status_bar ||
      now.border != old.border || now.aspect != old.aspect) {
    host_window_.fit_window(window_settings.preferences());
  }
  if (now.scanlines != old.scanlines) host_window_.set_crt_mode(now.scanlines ? 1 : 0);
  if (now.vsync != old.vsync) host_window_.set_vsync(now.vsync);
  if (now.language != old.language) {
    window_settings.pick_ui_language();
    if (host_window_.window()) host_window_.update_title(title_text());
  }
  if (now.rewind != old.rewind && session) post(commands::SetRewind{now.rewind});
  if (now.smoothing != old.smoothing) {
    host_window_.set_smoothing(now.smoothing);
  }
  if (now.frame_blend != old.frame_blend) host_window_.set_frame_blend(now.frame_blend);
  if (now.brightness != old.brightness || now.contrast != old.contrast || now.saturation != old.saturation ||
      now.gamma != old.gamma) {
    host_window_.adjust_colour(now);
  }
  // Compares the whole sets, since a preference with no branch above, such as tape_autoload, has
  // to reach the file as well.
  if (!(now == old)) window_settings.save_preferences();
}

std::vector<MediaUnitInfo> WindowApp::media_units() const {
  return session ? session->media_snapshot() : std::vector<MediaUnitInfo>{};
}

}  // namespace plena::frontend
