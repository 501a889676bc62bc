#include "frontend/win32/dialog_template.hpp"

namespace plena::frontend::win32 {

namespace {
// WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_MODALFRAME | DS_SETFONT.
constexpr std::uint32_t dialog_style = 0x80C808C0;
constexpr std::uint16_t font_points = 9;
constexpr std::u16string_view font_name = u"Segoe UI";

void put_text(DialogTemplate& out, std::u16string_view text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}
}  // namespace

DialogTemplate make_dialog_template(std::u16string_view title, std::uint16_t width, std::uint16_t height) {
  DialogTemplate out;
  out.reserve(16 + title.size() + font_name.size());
  out.push_back(static_cast<std::uint16_t>(dialog_style & 0xFFFF));
  out.push_back(static_cast<std::uint16_t>(dialog_style >> 16));
  out.insert(out.end(), {0, 0});  // extended style
  out.push_back(0);               // no items
  out.insert(out.end(), {0, 0});  // x, y: DS_CENTER places it
  out.push_back(width);
  out.push_back(height);
  out.push_back(0);  // no menu
  out.push_back(0);  // the standard dialog class
  put_text(out, title);
  out.push_back(font_points);
  put_text(out, font_name);
  return out;
}

}  // namespace plena::frontend::win32
