#include "cores/msx/msx_family.hpp"

#include <fmt/format.h>

#include "cores/msx/definition_reader.hpp"
#include "cores/msx/msx_messages.hpp"
#include "sdk/core_adapter.hpp"
#include "sdk/messages.hpp"
#include "sdk/rom_images.hpp"

namespace plena::cores::msx {

namespace {

constexpr std::uint64_t disk_rom_size = 0x4000;

struct Images {
  std::vector<std::vector<std::uint8_t>> regions;  // empty for ram and mapper
  std::vector<std::uint8_t> kanji;
};

sdk::Result<Images> fetch_images(const MsxConfig& config, const sdk::HostLink& host) {
  Images images;
  images.regions.resize(config.regions.size());
  for (std::size_t i = 0; i < config.regions.size(); ++i) {
    const MsxMemoryRegion& region = config.regions[i];
    std::uint64_t size = 0;
    if (region.kind == MsxRegionKind::rom) {
      size = region.rom_size != 0 ? region.rom_size : region.size;
    } else if (region.kind == MsxRegionKind::disk) {
      size = disk_rom_size;
    } else {
      continue;
    }
    auto image = sdk::load_bios_images(config.region_sources[i], host, size);
    if (!image) {
      return std::unexpected(std::move(image.error()));
    }
    images.regions[i] = std::move(*image);
  }
  if (!config.kanji_sources.empty()) {
    auto image = sdk::load_bios_images(config.kanji_sources, host, config.kanji_size);
    if (!image) {
      return std::unexpected(std::move(image.error()));
    }
    images.kanji = std::move(*image);
  }
  return images;
}

}  // namespace

sdk::Result<std::unique_ptr<MsxCoreMachine>> MsxFamily::create(std::string_view, const nlohmann::json& definition,
                                                               sdk::HostLink host) {
  auto read = read_definition(definition);
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  plena_pixel_format_request format{PLENA_PIXEL_XRGB8888};
  if (!host.send(PLENA_HOST_PIXEL_FORMAT, &format)) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_UNSUPPORTED, std::string(sdk::msg::xrgb8888_refused)});
  }
  plena_audio_format audio{MsxMachine::sample_rate, 1};
  host.send(PLENA_HOST_AUDIO_FORMAT, &audio);
  auto images = fetch_images(*read, host);
  if (!images) {
    return std::unexpected(std::move(images.error()));
  }
  auto made = std::make_unique<MsxCoreMachine>(std::move(*read), host);
  MsxMachine& machine = *made->machine;
  for (std::size_t i = 0; i < images->regions.size(); ++i) {
    if (!images->regions[i].empty()) {
      machine.load_rom(i, images->regions[i]);
    }
  }
  if (!images->kanji.empty()) {
    machine.load_kanji(images->kanji);
  }
  machine.power_on();
  machine.tape_fast_load = made->config.tape_fast_load;
  machine.tape_auto_play = made->config.tape_auto_play;
  machine.tape_sound = made->config.tape_sound;
  machine.update_sound_level(0);
  const plena_video_frame frame = made->video();
  plena_video_geometry geometry{frame.width, frame.height, frame.width, frame.height, frame.aspect};
  host.send(PLENA_HOST_VIDEO_GEOMETRY, &geometry);
  return made;
}

}  // namespace plena::cores::msx

extern "C" const plena_core_api* plena_core_entry_msx(void) {
  return plena::sdk::CoreAdapter<plena::cores::msx::MsxFamily>::api();
}
