#include "frontend/screen_image.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {

void WindowApp::draw_picture(bool capture) {
  const VideoFrame* frame = session ? &session->frame_buffers.front_frame() : nullptr;
  if (!host_window_.draw_picture(frame, window_settings.preferences(), capture)) return;
  const bool wanted = machine_input_.light_gun_aimed() && !ui_wants_mouse(ui.get());
  machine_input_.hide_cursor(wanted && host_window_.draw_crosshair_at_mouse());
}

void WindowApp::redraw() {
  if (in_ui_frame || !session || !ui || !host_window_.renderer()) return;
  in_ui_frame = true;
  session->frame_buffers.take_newest();
  draw_picture(false);
  answers.park_requests(ui->frame(build_ui_model(), host_window_.menu_mode()));
  host_window_.present();
  in_ui_frame = false;
}

}  // namespace plena::frontend
