// Writes the 24 icons as one review sheet: a .bmp of 6 x 4 cells, each icon scaled 8
// times, transparent cells in the image list's mask colour (255, 0, 255).
#include <cstdio>
#include <string_view>

#include "sdk/plena_core.h"
#include "session/frame_image.hpp"
#include "ui/icons.hpp"
#include "util/file_io.hpp"

// Draws the icons by working back from each pixel of the sheet to the icon, row and letter it
// shows, then encodes the picture as BMP and writes it to the path given as the argument. A wrong
// argument count, a failed encoding or a failed write puts a message on stderr and returns 1.
int main(int argc, char** argv) {
  using namespace plena::frontend;
  if (argc != 2) {
    std::fputs("uso: icon_sheet <archivo.bmp>\n", stderr);
    return 1;
  }
  constexpr std::uint32_t zoom = 8;
  constexpr std::uint32_t columns = 6;
  constexpr std::uint32_t cell = icon_side * zoom;
  plena::VideoFrame sheet;
  sheet.width = columns * cell;
  sheet.height = (icon_count / columns) * cell;
  sheet.pitch = sheet.width * 4;
  sheet.pixel_format = PLENA_PIXEL_XRGB8888;
  sheet.pixels.resize(std::size_t{sheet.pitch} * sheet.height);
  for (std::uint32_t y = 0; y < sheet.height; ++y) {
    for (std::uint32_t x = 0; x < sheet.width; ++x) {
      // With 16-pixel icons a cell is 128 pixels wide, so x = 300, y = 130 lies in column 2 of row
      // 1: icon 1 * 6 + 2 = 8, at its row 0 and letter 5.
      const auto id = static_cast<std::uint8_t>((y / cell) * columns + x / cell);
      const auto color = icon_color(icon_rows(id)[(y % cell) / zoom][(x % cell) / zoom]);
      auto* pixel = &sheet.pixels[std::size_t{y} * sheet.pitch + std::size_t{x} * 4];
      // XRGB8888 is stored here as blue, green, red and an unused byte.
      pixel[0] = color.opaque ? color.blue : 255;
      pixel[1] = color.opaque ? color.green : 0;
      pixel[2] = color.opaque ? color.red : 255;
      pixel[3] = 0;
    }
  }
  const auto bmp = plena::encode_bmp(sheet);
  if (!bmp) {
    std::fprintf(stderr, "%s\n", bmp.error().c_str());
    return 1;
  }
  if (const auto written = plena::write_file(argv[1], *bmp); !written) {
    std::fprintf(stderr, "%s\n", written.error().message.c_str());
    return 1;
  }
  return 0;
}
