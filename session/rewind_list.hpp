#pragma once
#include <cstdint>

#include "session/video_frame.hpp"

namespace plena {

// One rewind point as the interface sees it.
struct RewindListEntry {
  uint64_t id = 0;
  uint64_t age = 0;  // in rewind periods, rounded to nearest
  Thumbnail thumbnail;
};

}  // namespace plena
