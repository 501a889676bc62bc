/*
 * Composes the window's title anew on each call, from the product name, the machine, the content
 * and the pause state.
 */
#include "defs/display_name.hpp"
#include "defs/ui_language.hpp"
#include "frontend/media_drives.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {

std::string WindowApp::title_text() const {
  std::string title = options.product_name;
  if (content_run.current().definition) title += " - " + machine_display_name(*content_run.current().definition);
  // Content without a name adds nothing, so no separator is left dangling.
  if (const std::string content = shown_content_name(content_run.current(), session.get()); !content.empty())
    title += " - " + content;
  if (pace_.paused()) {
    title += ' ';
    title += current_ui_text(UiText::status_paused_title);
  }
  return title;
}

}  // namespace plena::frontend
