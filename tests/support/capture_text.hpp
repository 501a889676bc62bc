#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace plena::test {

// Where the text screen lies in a headless capture and how its cells are drawn.
struct TextScreen {
  unsigned left = 0;  // first pixel of column 0
  unsigned top = 0;   // first pixel of row 0
  unsigned columns = 32;
  unsigned rows = 24;
  unsigned x_scale = 1;  // capture pixels per character-set pixel across
};

// The text rows of a headless capture (.bmp, 24-bit, as the program writes it): each 8x8
// cell, read as ink wherever a pixel differs from the screen's most common colour, matched
// against the character set `glyphs` (8 bytes a character from code 0x20 up), plain or
// inverted. A cell that matches nothing reads '?'; trailing blanks are dropped. Empty when
// the file is not such a capture.
std::vector<std::string> capture_text(const std::filesystem::path& bmp, const TextScreen& screen,
                                      std::span<const std::uint8_t> glyphs);

// True when one of the rows contains `text`.
bool shows(const std::vector<std::string>& rows, const std::string& text);

// The rows one to a line, for a failure message.
std::string joined(const std::vector<std::string>& rows);

}  // namespace plena::test
