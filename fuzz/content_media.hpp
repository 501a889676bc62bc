#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "sdk/plena_core.h"

namespace plena::fuzz {

// Where a content target's choice byte sends the bytes: the kind they are given, and
// load_content (unit 0) or media_insert into unit - 1.
struct ContentRoute {
  plena_media_kind kind;
  std::uint32_t unit;
};

inline ContentRoute content_route(std::uint8_t choice) {
  return {static_cast<plena_media_kind>(choice % 6), static_cast<std::uint32_t>((choice / 6) % 5)};
}

// What the content targets do with their machine: the bytes under a name where `choice`
// routes them, then some frames and every unit's media_blocks and media_save (size first,
// then the bytes). An answer past the known statuses aborts.
inline void use_content(const plena_core_api& api, plena_instance* instance, const char* name, std::uint8_t choice,
                        std::span<const std::uint8_t> bytes, int frames) {
  const ContentRoute route = content_route(choice);
  const plena_content content{route.kind, name, bytes.data(), bytes.size(), nullptr};
  const plena_status status =
      route.unit == 0 ? api.load_content(instance, &content) : api.media_insert(instance, route.unit - 1, &content);
  if (status > PLENA_STATUS_WRONG_MACHINE) std::abort();
  for (int frame = 0; frame < frames; ++frame) api.run_frame(instance);
  std::uint32_t count = 0;
  api.media_list(instance, nullptr, &count);
  for (std::uint32_t u = 0; u < count; ++u) {
    std::size_t length = 0;
    api.media_blocks(instance, u, nullptr, &length);
    std::string blocks(length, '\0');
    api.media_blocks(instance, u, blocks.data(), &length);
    std::size_t saved = 0;
    api.media_save(instance, u, nullptr, &saved);
    std::vector<std::uint8_t> file(saved);
    api.media_save(instance, u, file.data(), &saved);
  }
}

// use_content on a machine made for this input alone, destroyed after.
inline void run_content(const plena_core_api& api, plena_instance* instance, const char* name, std::uint8_t choice,
                        std::span<const std::uint8_t> bytes, int frames) {
  use_content(api, instance, name, choice, bytes, frames);
  api.destroy(instance);
}

// The state of an instance saved into `buffer`, which grows only when the state outgrows it:
// a target that saves on every input reuses one allocation. Any failure aborts.
inline void save_into(const plena_core_api& api, plena_instance* instance, std::vector<std::uint8_t>& buffer) {
  std::size_t length = 0;
  plena_status status = api.save_state(instance, buffer.data(), buffer.size(), &length);
  if (status == PLENA_STATUS_BUFFER_TOO_SMALL) {
    buffer.resize(length);
    status = api.save_state(instance, buffer.data(), buffer.size(), &length);
  }
  if (status != PLENA_STATUS_OK) std::abort();
  buffer.resize(length);
}

// A machine built once and given back its first state after every input, so that an input
// costs its own work rather than building a machine: the ROMs, picture buffers and
// definitions are made once. The units that were empty when it was kept are emptied and
// any typing stopped before the state is read back, since media and typing are not part of
// a state (what the machine records onto a tape stays with the deck).
struct KeptInstance {
  plena_instance* instance = nullptr;
  std::vector<std::uint8_t> fresh;
  std::vector<std::uint8_t> scratch;
  std::vector<std::uint32_t> empty_units;

  void keep(const plena_core_api& api, plena_instance* made) {
    if (made == nullptr) std::abort();
    instance = made;
    save_into(api, instance, fresh);
    scratch.reserve(fresh.size());
    std::uint32_t count = 0;
    api.media_list(instance, nullptr, &count);
    std::vector<plena_media_unit> units(count);
    api.media_list(instance, units.data(), &count);
    for (std::uint32_t unit = 0; unit < count; ++unit) {
      if (units[unit].loaded == 0) empty_units.push_back(unit);
    }
  }

  void restore(const plena_core_api& api) {
    for (std::uint32_t unit : empty_units) (void)api.media_eject(instance, unit);
    (void)api.typing_stop(instance);
    if (api.load_state(instance, fresh.data(), fresh.size()) != PLENA_STATUS_OK) std::abort();
  }
};

// Which of the kept machines takes a state: the one whose own state is nearest in size. A
// state fits only a machine of its own shape and the shapes save at different sizes, so a
// state and its small mutations reach the machine they fit, while cut or grown ones still
// meet a refusal; one machine per input spares three refusals, each of which saves and
// reads back a whole machine.
template <class Machines>
auto& nearest_in_size(Machines& kept, std::size_t size) {
  auto* best = &kept.front();
  for (auto& k : kept) {
    const auto distance = [size](std::size_t other) { return other > size ? other - size : size - other; };
    if (distance(k.fresh.size()) < distance(best->fresh.size())) best = &k;
  }
  return *best;
}

}  // namespace plena::fuzz
