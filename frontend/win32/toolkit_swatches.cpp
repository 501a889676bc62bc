/*
 * Draws the swatch icons one by one into bitmaps and gathers them in a masked image list, where an
 * icon's number is also its image index.
 */
#include "frontend/win32/toolkit.hpp"

#include "frontend/win32/swatch_pixels.hpp"
#include "ui/icons.hpp"

namespace plena::frontend::win32 {

HIMAGELIST make_swatch_images(int scale) {
  const int side = static_cast<int>(icon_side) * (scale < 1 ? 1 : scale);
  HIMAGELIST list = ImageList_Create(side, side, ILC_COLOR24 | ILC_MASK, static_cast<int>(icon_count), 0);
  if (list == nullptr) return nullptr;
  HDC screen = GetDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = side;
  info.bmiHeader.biHeight = -side;  // rows from the top, as swatch_pixels gives them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  for (std::size_t icon = 0; icon < icon_count; ++icon) {
    const std::vector<std::uint32_t> pixels = swatch_pixels(static_cast<std::uint8_t>(icon), scale);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, side, side);
    // Converts the 32-bit pixels to the screen's format; the bitmap must not be selected into a
    // device context meanwhile.
    SetDIBits(screen, bitmap, 0, static_cast<UINT>(side), pixels.data(), &info, DIB_RGB_COLORS);
    // The list copies the picture, so the bitmap can be deleted right after.
    ImageList_AddMasked(list, bitmap, RGB(255, 0, 255));
    DeleteObject(bitmap);
  }
  ReleaseDC(nullptr, screen);
  return list;
}

}  // namespace plena::frontend::win32
