#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace plena::frontend::win32 {

// An in-memory dialog template: the frame of a dialog only (title, size, font), with no
// items; the controls are made on WM_INITDIALOG. Words as Windows reads them.
using DialogTemplate = std::vector<std::uint16_t>;

// A control's rectangle in dialog units of its dialog's font.
struct DialogRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  bool operator==(const DialogRect&) const = default;
};

// A centred, captioned popup with a system menu and a modal frame, in 9-point Segoe UI.
DialogTemplate make_dialog_template(std::u16string_view title, std::uint16_t width, std::uint16_t height);

}  // namespace plena::frontend::win32
