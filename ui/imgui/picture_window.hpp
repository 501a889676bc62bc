#pragma once

#include "ui/picture_settings.hpp"

namespace plena::frontend {

// The drawn picture settings window. The owner copies its settings in while no edit is
// pending, so a change made elsewhere shows.
struct PictureWindowState {
  PictureSettings values;
  bool open = false;
  bool edit_pending = false;  // a slider moved and has not been let go yet
  bool focus_request = false;
};

// What the window asks for: apply `values` at once when `changed`; save when `commit`.
struct PictureSettingsRequests {
  PictureSettings values;
  bool changed = false;
  bool commit = false;

  // The newer values replace older ones; the commit flag adds up.
  void merge(const PictureSettingsRequests& newer);
  bool operator==(const PictureSettingsRequests&) const = default;
};

}  // namespace plena::frontend
