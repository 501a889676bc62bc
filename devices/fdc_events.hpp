#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <type_traits>

#include "devices/floppy_drive.hpp"
#include "sdk/state_fields.hpp"

namespace plena::devices {

// The pending events of a floppy controller, of the controller's own kinds: at most eight,
// in the order they were added; adding to a full list replaces its last entry, as the
// controllers' state blocks store it.
template <class Kind>
requires std::is_enum_v<Kind>
struct FdcEventList {
  struct Event {
    std::uint64_t at = 0;
    Kind kind{};
  };
  static constexpr std::uint8_t capacity = 8;

  std::array<Event, capacity> slots{};
  std::uint8_t count = 0;

  void add(std::uint64_t at, Kind kind) {
    if (count < capacity) {
      slots[count++] = {at, kind};
    } else {
      slots[capacity - 1] = {at, kind};
    }
  }
  // Keeps the other entries in their order.
  void remove(Kind kind) {
    std::uint8_t kept = 0;
    for (std::uint8_t i = 0; i < std::min(count, capacity); ++i) {
      if (slots[i].kind != kind) {
        slots[kept++] = slots[i];
      }
    }
    count = kept;
  }
  void clear() { count = 0; }
  // Entries due more than `span` before `time` become due at `time`: a loaded list whose
  // times lie far behind the clock would otherwise be worked through step after step.
  void pull_up(std::uint64_t time, std::uint64_t span) {
    for (Event& event : slots) {
      if (event.at < time && time - event.at > span) {
        event.at = time;
      }
    }
  }
  // The earliest entry due at or before time (the earlier entry on equal times), or -1.
  int earliest_due(std::uint64_t time) const {
    int due = -1;
    for (std::uint8_t i = 0; i < std::min(count, capacity); ++i) {
      if (slots[i].at <= time && (due < 0 || slots[i].at < slots[due].at)) {
        due = i;
      }
    }
    return due;
  }
  Event take(int index) {
    const Event event = slots[index];
    std::copy(slots.begin() + index + 1, slots.begin() + count, slots.begin() + index);
    --count;
    return event;
  }
  // Every slot, used or not, holds a kind up to `last`: a loaded list with another kind
  // would hold an event that no controller could dispatch.
  bool kinds_up_to(Kind last) const {
    return std::all_of(slots.begin(), slots.end(), [last](const Event& event) { return event.kind <= last; });
  }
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
template <class Kind, class DriveRan, class Handle>
void run_fdc_to(std::uint64_t time, std::span<FloppyDrive* const, 4> units, const FloppyDrive* empty_slot,
                FdcEventList<Kind>& events, std::uint64_t& now, DriveRan&& drive_ran, Handle&& handle) {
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
    const auto event = events.take(controller_due);
    now = std::max(now, event.at);
    handle(event.kind);
  }
}

// Milliseconds the disk took to turn while a search read from cell `from` to cell `to`; a
// track of no cells counts as a whole revolution.
std::uint64_t rotation_ms(std::uint32_t from, std::uint32_t to, std::uint32_t track_length);

}  // namespace plena::devices
