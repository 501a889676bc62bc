#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <SDL3/SDL.h>

#include "session/rewind_list.hpp"

namespace plena::frontend {

// The step-back window's points and one texture per point (null where a point has no
// picture), owned here and released when the window has closed.
struct RewindWindowState {
  std::vector<RewindListEntry> points;   // newest first
  std::vector<SDL_Texture*> thumbnails;  // as many as points
  std::uint64_t selected = 0;
  bool open = false;

  RewindWindowState() = default;
  ~RewindWindowState();
  RewindWindowState(const RewindWindowState&) = delete;
  RewindWindowState& operator=(const RewindWindowState&) = delete;

  // Opens the window on `list`, each thumbnail uploaded into a texture of `renderer`.
  void show(SDL_Renderer* renderer, std::vector<RewindListEntry> list);
  // Destroys the textures and empties both lists.
  void release();
};

// What the step-back window hands back: `closed` in the frame it closes, with the chosen
// point's sequence id when the user picked one.
struct RewindWindowResult {
  std::optional<std::uint64_t> point;
  bool closed = false;

  bool operator==(const RewindWindowResult&) const = default;
};

}  // namespace plena::frontend
