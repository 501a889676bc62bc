#pragma once
// The picture settings window's own decisions: how slider moves, the Normal and Reset
// buttons, closing and values from outside become the requests the window application
// takes. The dialog feeds it Win32 notifications and shows what it holds.
#include <cstdint>

#include "ui/tool_window_records.hpp"

namespace plena::frontend::win32 {

class PictureSliders {
 public:
  const PictureSettings& values() const noexcept { return values_; }
  bool dragging() const noexcept { return dragging_; }

  // Opening the window: the values as given, no drag in progress.
  void open(const PictureSettings& values);
  // A WM_HSCROLL of row `row` (0..3): the slider's position, and whether its scroll code was
  // SB_THUMBTRACK (the thumb is still held).
  void scroll(std::size_t row, std::int64_t position, bool thumb_track);
  // The row's Normal button.
  void normal(std::size_t row);
  void reset();
  // Close, Esc or the close box: a drag in progress ends as an adjustment.
  void close();
  // Values changed elsewhere; false when ignored (during a drag, or nothing differs).
  bool set_from_outside(const PictureSettings& values);
  // Hands the pending requests out and clears their flags; the values stay.
  PictureRequests take();

  // Whether the row's Normal button, and the Reset button, have anything to put back.
  bool normal_enabled(std::size_t row) const;
  bool reset_enabled() const;

 private:
  void changed();
  void finished();

  PictureSettings values_;
  bool dragging_ = false;
  PictureRequests pending_;
};

}  // namespace plena::frontend::win32
