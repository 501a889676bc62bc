#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "devices/floppy_drive.hpp"
#include "sdk/state_fields.hpp"

namespace plena::devices {

// The pending events of a floppy controller: at most eight, in the order they were added;
// adding to a full list replaces its last entry, as the controllers' state blocks store it.
struct FdcEventList {
  struct Event {
    std::uint64_t at = 0;
    std::uint8_t kind = 0;
  };
  static constexpr std::uint8_t capacity = 8;

  std::array<Event, capacity> slots{};
  std::uint8_t count = 0;

  void add(std::uint64_t at, std::uint8_t kind);
  // Keeps the other entries in their order.
  void remove(std::uint8_t kind);
  void clear() { count = 0; }
  // Entries due more than `span` before `time` become due at `time`: a loaded list whose
  // times lie far behind the clock would otherwise be worked through step after step.
  void pull_up(std::uint64_t time, std::uint64_t span);
  // The earliest entry due at or before time (the earlier entry on equal times), or -1.
  int earliest_due(std::uint64_t time) const;
  Event take(int index);
};

// The count, then every slot (used or not), as both controllers' state blocks hold them.
inline constexpr auto fdc_event_fields = [](auto& io, auto& events) {
  io.field("event_count", events.count);
  for (auto& event : events.slots) {
    io.field("event_at", event.at);
    io.field("event_kind", event.kind);
  }
};

// The drive whose next event is the earliest at or before time (the lower unit on equal
// times), skipping the controller's empty slot; null when none is due.
FloppyDrive* earliest_drive_event(std::span<FloppyDrive* const, 4> units, const FloppyDrive* empty_slot,
                                  std::uint64_t time, std::uint64_t& at);

// Catches a controller up to `time`: its drives' events and its own, in time order, a drive
// event first on equal times. `drive_ran(at)` follows each drive event; `handle(kind)` takes
// each controller event with `now` at the event's time. `now` ends at `time`.
template <class DriveRan, class Handle>
void run_fdc_to(std::uint64_t time, std::span<FloppyDrive* const, 4> units, const FloppyDrive* empty_slot,
                FdcEventList& events, std::uint64_t& now, DriveRan&& drive_ran, Handle&& handle) {
  for (;;) {
    std::uint64_t drive_at = 0;
    FloppyDrive* drive_due = earliest_drive_event(units, empty_slot, time, drive_at);
    const int controller_due = events.earliest_due(time);
    if (drive_due == nullptr && controller_due < 0) {
      now = std::max(now, time);
      return;
    }
    if (drive_due != nullptr && (controller_due < 0 || drive_at <= events.slots[controller_due].at)) {
      drive_due->run_to(drive_at);
      drive_ran(drive_at);
      continue;
    }
    const FdcEventList::Event event = events.take(controller_due);
    now = std::max(now, event.at);
    handle(event.kind);
  }
}

// Milliseconds the disk took to turn while a search read from cell `from` to cell `to`; a
// track of no cells counts as a whole revolution.
std::uint64_t rotation_ms(std::uint32_t from, std::uint32_t to, std::uint32_t track_length);

}  // namespace plena::devices
