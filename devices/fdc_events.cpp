#include "devices/fdc_events.hpp"

#include <algorithm>

namespace plena::devices {

void FdcEventList::pull_up(std::uint64_t time, std::uint64_t span) {
  for (Event& event : slots) {
    if (event.at < time && time - event.at > span) {
      event.at = time;
    }
  }
}

void FdcEventList::add(std::uint64_t at, std::uint8_t kind) {
  if (count < capacity) {
    slots[count++] = {at, kind};
  } else {
    slots[capacity - 1] = {at, kind};
  }
}

void FdcEventList::remove(std::uint8_t kind) {
  std::uint8_t kept = 0;
  for (std::uint8_t i = 0; i < std::min(count, capacity); ++i) {
    if (slots[i].kind != kind) {
      slots[kept++] = slots[i];
    }
  }
  count = kept;
}

int FdcEventList::earliest_due(std::uint64_t time) const {
  int due = -1;
  for (std::uint8_t i = 0; i < std::min(count, capacity); ++i) {
    if (slots[i].at <= time && (due < 0 || slots[i].at < slots[due].at)) {
      due = i;
    }
  }
  return due;
}

FdcEventList::Event FdcEventList::take(int index) {
  const Event event = slots[index];
  std::copy(slots.begin() + index + 1, slots.begin() + count, slots.begin() + index);
  --count;
  return event;
}

FloppyDrive* earliest_drive_event(std::span<FloppyDrive* const, 4> units, const FloppyDrive* empty_slot,
                                  std::uint64_t time, std::uint64_t& at) {
  FloppyDrive* due = nullptr;
  for (FloppyDrive* unit : units) {
    if (unit == empty_slot) {
      continue;
    }
    const auto next = unit->next_event();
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
  if (from >= track_length) {
    from = 0;
  }
  return to > from ? std::uint64_t{to - from} * 200 / track_length : 0;
}

}  // namespace plena::devices
