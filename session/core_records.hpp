#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace plena {

// What a core announced through the host callback.
struct AudioFormat {
  uint32_t sample_rate = 0;
  uint32_t channels = 0;
};

struct VideoGeometry {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t max_width = 0;
  uint32_t max_height = 0;
  double aspect = 0.0;
};

// Host copy of one media unit and its position (position fields stay zero when the
// core could not report them).
struct MediaUnitInfo {
  uint32_t kind = 0;
  std::string label;
  std::string medium_name;
  uint8_t loaded = 0;
  uint8_t modified = 0;
  uint32_t sides = 0;
  uint32_t side = 0;
  uint8_t write_protected = 0;
  uint64_t position = 0;
  uint64_t length = 0;
  uint8_t active = 0;
};

enum class MediaBlockKind : uint8_t {
  data = 0,
  header = 1,
  turbo = 2,
  pure_data = 3,
  tone = 4,
  pulses = 5,
  direct = 6,
  general = 7,
  pause = 8,
  stop = 9,
  level = 10,
  other = 11,
};

struct MediaBlockInfo {
  MediaBlockKind kind = MediaBlockKind::other;
  std::optional<uint8_t> header_type;
  std::string name;
  uint64_t bytes = 0;
  uint64_t ms = 0;
};

struct InputDeviceInfo {
  uint32_t kind = 0;
  std::string id;
  std::string label;
};

}  // namespace plena
