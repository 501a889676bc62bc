#pragma once
// The step-back and about dialogs' own decisions: the thumbnail cell and where a picture
// lands in it, which thumbnails can be trusted, the point a choice stands for, and when the
// banner can be copied as it is.
#include <cstdint>
#include <optional>
#include <span>

#include "session/rewind_list.hpp"

namespace plena::frontend::win32 {

inline constexpr int step_back_list_id = 400;
inline constexpr int about_banner_id = 100;
inline constexpr int about_link_id = 101;

// The image list's cell: the largest thumbnail, at least 1 × 1. A size past the signed
// range Windows takes counts as 1, as a negative one would.
struct ThumbnailCell {
  int width = 1;
  int height = 1;

  bool operator==(const ThumbnailCell&) const = default;
};
ThumbnailCell thumbnail_cell(std::span<const RewindListEntry> entries);

// A thumbnail is drawn only when it has a size and exactly its pixels, counted in 64 bits.
bool thumbnail_usable(const Thumbnail& picture);

// Writes the cell for one entry into `cell_pixels` (row by row from the top, cell.width ×
// cell.height values): black, with a usable thumbnail centred and cut to the cell. Pixels
// are copied unchanged. Nothing is written when the span is smaller than the cell.
void draw_thumbnail_cell(const Thumbnail& picture, const ThumbnailCell& cell, std::span<std::uint32_t> cell_pixels);

// The point "Go back here" stands for: the selected row's, when it is one of the entries.
std::optional<std::uint64_t> step_back_answer(std::span<const RewindListEntry> entries, std::int64_t selected_row);

// The banner is copied as a device-independent bitmap only when its rows are packed (a
// pitch of 4 × width) and it has a size; otherwise its area is filled.
bool banner_copyable(int width, int height, int pitch);

}  // namespace plena::frontend::win32
