#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "sdk/plena_core.h"

namespace plena::fuzz {

// What the content targets do once their machine is made: the bytes under a name through
// load_content or a unit's media_insert, of the kind `choice` picks, then some frames and
// every unit's media_blocks and media_save (size first, then the bytes). An answer past the
// known statuses aborts; the instance is destroyed.
inline void run_content(const plena_core_api& api, plena_instance* instance, const char* name, std::uint8_t choice,
                        std::span<const std::uint8_t> bytes, int frames) {
  const std::uint32_t kind = choice % 6;
  const std::uint32_t unit = (choice / 6) % 5;  // 0 load_content, else media_insert of unit - 1
  const plena_content content{static_cast<plena_media_kind>(kind), name, bytes.data(), bytes.size(), nullptr};
  const plena_status status =
      unit == 0 ? api.load_content(instance, &content) : api.media_insert(instance, unit - 1, &content);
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
