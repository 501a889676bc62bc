/*
 * Turns a requested scale into a change of preferences, and composes the window's title from the
 * current content, session and pause state.
 */
#include <utility>

#include "defs/display_name.hpp"
#include "defs/ui_language.hpp"
#include "frontend/media_drives.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {

void WindowApp::change_scale(int requested) {
  const int scale = host_window_.allowed_scale(requested);
  // Compared after limiting: if 6 is requested, only 4 is allowed and 4 is already set, no
  // preferences are applied.
  if (scale == window_settings.preferences().scale) return;
  config::UiPreferences next = window_settings.preferences();
  next.scale = scale;
  apply_preferences(std::move(next));
}

std::string WindowApp::title_text() const {
  std::string title = options.product_name;
  if (content_run.current().definition) title += " - " + machine_display_name(*content_run.current().definition);
  if (const std::string content = shown_content_name(content_run.current(), session.get()); !content.empty())
    title += " - " + content;
  if (pace_.paused()) {
    title += ' ';
    title += current_ui_text(UiText::status_paused_title);
  }
  return title;
}

}  // namespace plena::frontend
