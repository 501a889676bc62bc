/*
 * Writes UTF-8 text to windows as wide strings and reads window text back.
 */
#include "frontend/win32/toolkit.hpp"

#include "ui/ui_text.hpp"

namespace plena::frontend::win32 {

void set_text(HWND window, std::string_view text) { SetWindowTextW(window, to_wide(text).c_str()); }

std::wstring get_text(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  // The extra character takes the terminator; the count GetWindowTextW returns leaves it out, so
  // the resize drops it.
  std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
  const int read = GetWindowTextW(window, buffer.data(), length + 1);
  buffer.resize(static_cast<std::size_t>(read > 0 ? read : 0));
  return buffer;
}

std::wstring ui_text_wide(UiText id) { return to_wide(ui_text(id)); }

}  // namespace plena::frontend::win32
