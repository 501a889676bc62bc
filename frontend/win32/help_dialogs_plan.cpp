/*
 * Sizes one image list cell for a whole set of thumbnails, paints a picture into such a cell, and
 * turns a selected row back into a rewind point's id. The cell from thumbnail_cell is the one
 * draw_thumbnail_cell expects, so it must be computed over the same entries first. Nothing here
 * calls Windows or keeps state between calls.
 */
#include "frontend/win32/help_dialogs_plan.hpp"

#include <algorithm>
#include <limits>

namespace plena::frontend::win32 {

namespace {
int cell_side(std::uint32_t size) {
  if (size > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return 1;
  return std::max(1, static_cast<int>(size));
}
}  // namespace

// Width and height grow separately: thumbnails of 160 × 120 and 200 × 100 give a cell of 200 ×
// 120. No entries leave it at 1 × 1.
ThumbnailCell thumbnail_cell(std::span<const RewindListEntry> entries) {
  ThumbnailCell cell;
  for (const RewindListEntry& entry : entries) {
    cell.width = std::max(cell.width, cell_side(entry.thumbnail.width));
    cell.height = std::max(cell.height, cell_side(entry.thumbnail.height));
  }
  return cell;
}

bool thumbnail_usable(const Thumbnail& picture) {
  const std::uint64_t width = picture.width;
  const std::uint64_t height = picture.height;
  return width > 0 && height > 0 && picture.pixels.size() == width * height;
}

void draw_thumbnail_cell(const Thumbnail& picture, const ThumbnailCell& cell, std::span<std::uint32_t> cell_pixels) {
  const auto cell_width = static_cast<std::uint64_t>(cell.width);
  const auto cell_height = static_cast<std::uint64_t>(cell.height);
  if (cell.width < 1 || cell.height < 1 || cell_pixels.size() < cell_width * cell_height) return;
  std::fill_n(cell_pixels.begin(), cell_width * cell_height, 0u);
  if (!thumbnail_usable(picture)) return;
  const std::uint64_t rows = std::min<std::uint64_t>(picture.height, cell_height);
  const std::uint64_t columns = std::min<std::uint64_t>(picture.width, cell_width);
  // A 2 × 2 picture in a 5 × 4 cell lands at left 1, top 1; a larger one starts at 0 and loses its
  // right and bottom.
  const std::uint64_t top = (cell_height - rows) / 2;
  const std::uint64_t left = (cell_width - columns) / 2;
  for (std::uint64_t y = 0; y < rows; ++y) {
    const auto from = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y * picture.width);
    std::copy_n(from, columns, cell_pixels.begin() + static_cast<std::ptrdiff_t>((top + y) * cell_width + left));
  }
}

std::optional<std::uint64_t> step_back_answer(std::span<const RewindListEntry> entries, std::int64_t selected_row) {
  if (selected_row < 0 || static_cast<std::uint64_t>(selected_row) >= entries.size()) return std::nullopt;
  return entries[static_cast<std::size_t>(selected_row)].id;
}

// The product is taken in 64 bits so a huge width cannot overflow.
bool banner_copyable(int width, int height, int pitch) {
  return width > 0 && height > 0 && static_cast<std::int64_t>(pitch) == std::int64_t{4} * width;
}

}  // namespace plena::frontend::win32
