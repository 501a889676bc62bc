/*
 * Reads text back out of a picture: the most common colour is taken as paper, each 8 by 8 cell
 * becomes a bit pattern, and the pattern is looked up among the glyphs. The other two functions
 * search the resulting rows or join them for a message.
 */
#include "support/capture_text.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include "support/picture.hpp"

namespace plena::test {

std::vector<std::string> capture_text(const std::filesystem::path& bmp, const TextScreen& screen,
                                      std::span<const std::uint8_t> glyphs) {
  const std::optional<Picture> picture = read_bmp_picture(bmp);
  if (!picture) return {};
  const unsigned right = screen.left + screen.columns * 8 * screen.x_scale;
  const unsigned bottom = screen.top + screen.rows * 8;
  // This check keeps the loops below, and so `colour`, inside the pixels. For example, 32 columns
  // at x_scale 2 from left 0 need a width of 512.
  if (right > picture->width || bottom > picture->height) return {};
  const auto colour = [&](unsigned x, unsigned y) { return picture->pixels[std::size_t{y} * picture->width + x]; };
  std::map<std::uint32_t, std::size_t> counts;
  for (unsigned y = screen.top; y < bottom; ++y) {
    for (unsigned x = screen.left; x < right; x += screen.x_scale) ++counts[colour(x, y)];
  }
  // On a tie the lowest colour value wins, as the map is in order and max_element keeps the first.
  const std::uint32_t paper = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                return a.second < b.second;
                              })->first;
  std::vector<std::string> rows;
  for (unsigned row = 0; row < screen.rows; ++row) {
    std::string line;
    for (unsigned column = 0; column < screen.columns; ++column) {
      std::uint8_t cell[8] = {};
      for (unsigned y = 0; y < 8; ++y) {
        for (unsigned x = 0; x < 8; ++x) {
          const unsigned px = screen.left + (column * 8 + x) * screen.x_scale;
          // The leftmost pixel goes to the top bit, as in the glyphs: x 0 sets 0x80 and x 7 sets
          // 0x01.
          if (colour(px, screen.top + row * 8 + y) != paper) cell[y] |= static_cast<std::uint8_t>(0x80 >> x);
        }
      }
      char found = '?';
      // Bytes left over at the end that do not fill a glyph are not tried.
      for (std::size_t code = 0; code * 8 + 8 <= glyphs.size(); ++code) {
        bool plain = true;
        bool inverted = true;
        for (unsigned y = 0; y < 8; ++y) {
          plain = plain && glyphs[code * 8 + y] == cell[y];
          // `~` works on an int, so without the cast back to 8 bits the inverse of 0x00 would be
          // -1 and not 0xFF.
          inverted = inverted && static_cast<std::uint8_t>(~glyphs[code * 8 + y]) == cell[y];
        }
        if (plain || inverted) {
          found = static_cast<char>(0x20 + code);
          break;
        }
      }
      line += found;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows.push_back(line);
  }
  return rows;
}

std::string joined(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& row : rows) all += row + "\n";
  return all;
}

bool shows(const std::vector<std::string>& rows, const std::string& text) {
  return std::any_of(rows.begin(), rows.end(),
                     [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

}  // namespace plena::test
