#pragma once
#include <map>
#include <string>
#include <vector>

#include "session/media_port.hpp"

namespace plena::test {

// A core's media as the store sees them: units, what media_save hands out, and memories.
// Like some cores, media_save clears the unit's modified flag at once.
class FakeMediaPort : public MediaPort {
 public:
  std::vector<MediaUnitInfo> units;
  std::map<uint32_t, std::vector<uint8_t>> saved;     // media_save answer per unit
  std::map<uint32_t, std::vector<uint8_t>> memories;  // memory kind -> bytes
  int save_calls = 0;
  bool fail_save = false;
  std::string save_error = "media_save: fallo";  // what a failing media_save answers

  uint32_t add_unit(uint32_t kind, std::string name) {
    MediaUnitInfo unit;
    unit.kind = kind;
    unit.medium_name = std::move(name);
    unit.loaded = 1;
    units.push_back(unit);
    return static_cast<uint32_t>(units.size() - 1);
  }
  void modify(uint32_t unit, std::vector<uint8_t> bytes) {
    units[unit].modified = 1;
    saved[unit] = std::move(bytes);
  }

  std::expected<std::vector<MediaUnitInfo>, SessionError> media_list() override { return units; }
  std::expected<std::vector<uint8_t>, SessionError> media_save(uint32_t unit) override {
    ++save_calls;
    if (fail_save) return std::unexpected(SessionError{ErrorKind::unsupported, save_error, {}});
    units[unit].modified = 0;
    return saved[unit];
  }
  std::expected<std::span<uint8_t>, SessionError> memory(uint32_t kind) override {
    const auto it = memories.find(kind);
    if (it == memories.end()) return std::unexpected(SessionError{ErrorKind::unsupported, "sin memoria", {}});
    return std::span<uint8_t>(it->second);
  }
};

}  // namespace plena::test
