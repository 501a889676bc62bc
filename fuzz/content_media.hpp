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

// What the content targets do once their machine is made: the bytes under a name where
// `choice` routes them, then some frames and every unit's media_blocks and media_save (size
// first, then the bytes). An answer past the known statuses aborts; the instance is
// destroyed.
inline void run_content(const plena_core_api& api, plena_instance* instance, const char* name, std::uint8_t choice,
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
  api.destroy(instance);
}

}  // namespace plena::fuzz
