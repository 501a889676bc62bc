/*
 * Picks the drive event a controller must run next and turns a distance in cells into milliseconds
 * of rotation.
 */
#include "devices/fdc_events.hpp"

#include <algorithm>

namespace plena::devices {

FloppyDrive* earliest_drive_event(std::span<FloppyDrive* const, 4> units, const FloppyDrive* empty_slot,
                                  std::uint64_t time, std::uint64_t& at) {
  FloppyDrive* due = nullptr;
  for (FloppyDrive* unit : units) {
    if (unit == empty_slot) {
      continue;
    }
    const auto next = unit->next_event();
    // `at` is compared once a drive has been found, so the caller's starting value plays no part.
    if (next && *next <= time && (due == nullptr || *next < at)) {
      due = unit;
      at = *next;
    }
  }
  return due;
}

std::uint64_t rotation_ms(std::uint32_t from, std::uint32_t to, std::uint32_t track_length) {
  // A revolution takes 200 ms at 300 rpm.
  if (track_length == 0) {
    return 200;
  }
  // From 6250 to 3125 on 6250 cells starts at 0 and gives 100 ms.
  if (from >= track_length) {
    from = 0;
  }
  return to > from ? std::uint64_t{to - from} * 200 / track_length : 0;
}

}  // namespace plena::devices
