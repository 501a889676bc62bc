/*
 * Builds a ready-to-run Spectrum from a JSON definition and exports the core's entry point. The
 * definition becomes a SpectrumConfig, which decides the ROM images to request from the host. Each
 * step that can fail returns its error before the machine is made, so a failed create leaves no
 * half-built machine. After that the images are copied in, the machine is powered on and the host
 * is told the picture's size.
 */
#include "cores/spectrum/spectrum_family.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "cores/spectrum/definition_reader.hpp"
#include "cores/spectrum/spectrum_messages.hpp"
#include "sdk/core_adapter.hpp"
#include "sdk/rom_images.hpp"

namespace plena::cores::spectrum {

namespace {

constexpr std::size_t rom_page = 0x4000;
constexpr std::size_t uspeech_rom_size = 2048;

}  // namespace

sdk::Result<std::unique_ptr<SpectrumCoreMachine>> SpectrumFamily::create(std::string_view,
                                                                         const nlohmann::json& definition,
                                                                         sdk::HostLink host) {
  auto read = read_definition(definition);
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  SpectrumConfig config = std::move(*read);
  if (auto formats = sdk::announce_formats(host, {config.sample_rate, config.audio_channels}); !formats) {
    return std::unexpected(std::move(formats.error()));
  }
  // Two banks ask for 2 * 16384 = 32768 bytes; the copy loop below takes bank 1 from offset 16384.
  auto system_rom = sdk::load_bios_images(config.rom_sources, host, std::uint64_t{config.rom_banks} * rom_page);
  if (!system_rom) {
    return std::unexpected(std::move(system_rom.error()));
  }
  std::optional<RomSpan> trdos;
  if (config.beta128 && !config.trdos_rom_bank) {
    auto image = fetch_rom_sized(host, config.trdos_rom_names, rom_page);
    if (!image) {
      return std::unexpected(std::move(image.error()));
    }
    trdos = *image;
  }
  std::optional<RomSpan> mikroplus;
  if (config.mikroplus) {
    auto image = fetch_rom_sized(host, config.mikroplus_rom_names, rom_page);
    if (!image) {
      return std::unexpected(std::move(image.error()));
    }
    mikroplus = *image;
  }
  std::optional<RomSpan> uspeech_rom;
  std::optional<RomSpan> speech_rom;
  if (config.uspeech) {
    auto image = fetch_rom_sized(host, config.uspeech_rom_names, uspeech_rom_size);
    if (!image) {
      return std::unexpected(std::move(image.error()));
    }
    uspeech_rom = *image;
    auto speech = fetch_rom_sized(host, config.speech_rom_names, uspeech_rom_size);
    if (!speech) {
      return std::unexpected(std::move(speech.error()));
    }
    speech_rom = *speech;
  }
  // Read out now because config is moved into the machine below and must not be relied on
  // afterwards.
  const bool fast_load = config.tape_fast_load;
  const bool auto_play = config.tape_auto_play;
  const bool tape_sound = config.tape_sound;
  const std::uint32_t max_width = 256 + config.ula_model->max_border_left + config.ula_model->max_border_right;
  const std::uint32_t max_height = 192 + config.ula_model->max_border_top + config.ula_model->max_border_bottom;
  auto made = std::make_unique<SpectrumCoreMachine>(std::move(config), host);
  SpectrumMachine& machine = made->machine;
  for (std::uint32_t bank = 0; bank < machine.rom_banks; ++bank) {
    const std::span<std::uint8_t> page = machine.rom_bank(bank);
    std::copy_n(system_rom->begin() + static_cast<std::ptrdiff_t>(bank * rom_page), rom_page, page.begin());
  }
  if (trdos) {
    std::copy_n(trdos->data, rom_page, machine.trdos_page().begin());
  }
  machine.power_on();
  machine.fast_load = fast_load;
  // Needs both settings: with fast loading on but auto play off it stays false.
  machine.tape.stop_at_rom_blocks = fast_load && auto_play;
  machine.accel_loop = 0;
  machine.auto_play = auto_play;
  machine.ula.set_tape_sound(tape_sound, machine.cpu.tstates);
  made->apply_input();
  // Testing one image is enough, since both are set in the same branch above or neither is.
  if (uspeech_rom) {
    machine.attach_uspeech({uspeech_rom->data, uspeech_rom->size}, {speech_rom->data, speech_rom->size});
  }
  // Must follow the system ROM copy: install_mikroplus_rom fills the ROM banks with 0xFF and
  // writes the cartridge image over them, which the loop above would undo.
  if (mikroplus) {
    made->install_mikroplus_rom(*mikroplus);
  }
  const Ula& ula = machine.ula;
  // The last value is the display aspect: 320 by 240 with a pixel aspect of 1.0 gives 1.33.
  plena_video_geometry geometry{ula.width, ula.height, max_width, max_height,
                                ula.width * made->pixel_aspect / ula.height};
  host.send(PLENA_HOST_VIDEO_GEOMETRY, &geometry);
  return made;
}

}  // namespace plena::cores::spectrum

// C linkage keeps the exported name unmangled, so it can be looked up by that name.
extern "C" const plena_core_api* plena_core_entry_spectrum(void) {
  return plena::sdk::CoreAdapter<plena::cores::spectrum::SpectrumFamily>::api();
}
