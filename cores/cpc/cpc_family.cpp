/*
 * Builds a ready machine from a definition. The definition is read, the sound format agreed with
 * the host and the ROM images fetched before the instance is made, so a failure in any of them
 * returns its error with nothing to undo. The ROMs then go in, the machine is powered on, and the
 * host is told the picture's size. The C entry at the end hands out the operation table that leads
 * here.
 */
#include "cores/cpc/cpc_family.hpp"

#include <fmt/format.h>

#include "cores/cpc/cpc_messages.hpp"
#include "cores/cpc/definition_reader.hpp"
#include "sdk/core_adapter.hpp"
#include "sdk/rom_images.hpp"

namespace plena::cores::cpc {

namespace {

constexpr std::uint64_t system_rom_size = 0x8000;
constexpr std::uint64_t disk_rom_size = 0x4000;
constexpr std::size_t rom_bank = 0x4000;

struct Images {
  std::vector<std::uint8_t> system;
  std::vector<std::uint8_t> disk;
  std::vector<std::uint8_t> cartridge;
  std::string cartridge_name;
};

// A Plus takes one cartridge image and the other models a 32 KiB system ROM, with a 16 KiB disk
// ROM when there is a disk controller. Missing system or disk ROMs are errors; a missing Plus
// cartridge is only a warning.
sdk::Result<Images> fetch_images(const CpcConfig& config, const sdk::HostLink& host) {
  Images images;
  if (config.has_asic) {
    if (config.cartridge_rom_sources.empty()) {
      return images;
    }
    const auto& first = config.cartridge_rom_sources.front();
    // The first source listed for the first bank serves as the name in messages, kept even when
    // loading fails so that later errors can say what is missing.
    images.cartridge_name = first.empty() ? std::string() : first.front();
    auto cartridge = sdk::load_bios_images(config.cartridge_rom_sources, host, config.cartridge_size);
    if (cartridge) {
      images.cartridge = std::move(*cartridge);
    } else {
      // The machine still starts game cartridges without its firmware.
      const std::string warning = fmt::format(msg::no_system_cartridge, images.cartridge_name);
      plena_log_request request{PLENA_LOG_WARN, warning.c_str(), warning.size()};
      host.send(PLENA_HOST_LOG, &request);
    }
    return images;
  }
  auto system = sdk::load_bios_images(config.system_rom_sources, host, system_rom_size);
  if (!system) {
    return std::unexpected(std::move(system.error()));
  }
  images.system = std::move(*system);
  if (config.has_fdc) {
    auto disk = sdk::load_bios_images(config.amsdos_rom_sources, host, disk_rom_size);
    if (!disk) {
      return std::unexpected(std::move(disk.error()));
    }
    images.disk = std::move(*disk);
  }
  return images;
}

}  // namespace

sdk::Result<std::unique_ptr<CpcCoreMachine>> CpcFamily::create(std::string_view machine_id,
                                                               const nlohmann::json& definition, sdk::HostLink host) {
  auto read = read_definition(definition);
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  // A stereo setting of 0 means one channel; any other value means two.
  const std::uint32_t channels = read->ay_stereo != 0 ? 2 : 1;
  if (auto formats = sdk::announce_formats(host, {sample_rate, channels}); !formats) {
    return std::unexpected(std::move(formats.error()));
  }
  auto images = fetch_images(*read, host);
  if (!images) {
    return std::unexpected(std::move(images.error()));
  }
  auto made = std::make_unique<CpcCoreMachine>(std::move(*read), host);
  made->machine_id = std::string(machine_id);
  made->system_cartridge = std::move(images->cartridge);
  // The instance's cartridge_name stays empty here, which marks the system cartridge as the one in
  // the machine.
  made->system_cartridge_name = std::move(images->cartridge_name);
  CpcMachine& machine = *made->machine;
  if (machine.has_asic) {
    machine.load_rom(made->system_cartridge);
  } else {
    const std::span<const std::uint8_t> system(images->system);
    // The 0x8000 bytes are split in two: the first 0x4000 are the lower ROM, the next 0x4000
    // BASIC. The disk image is empty on a machine without a disk controller.
    machine.load_rom(system.first(rom_bank), system.subspan(rom_bank, rom_bank), images->disk);
  }
  // The constructor powered the machine on before any ROM was loaded, so it is started again now
  // that they are in.
  machine.power_on();
  machine.fast_load = made->config.tape_fast_load;
  machine.tape_auto_play = made->config.tape_auto_play;
  machine.tape_sound_on = made->config.tape_sound;
  machine.sync_tape(machine.cpu.tstates);
  made->apply_input();
  const plena_video_frame frame = made->video();
  plena_video_geometry geometry{frame.width, frame.height, frame.width, frame.height, frame.aspect};
  host.send(PLENA_HOST_VIDEO_GEOMETRY, &geometry);
  return made;
}

}  // namespace plena::cores::cpc

extern "C" const plena_core_api* plena_core_entry_cpc(void) {
  return plena::sdk::CoreAdapter<plena::cores::cpc::CpcFamily>::api();
}
