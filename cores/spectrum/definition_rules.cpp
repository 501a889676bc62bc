/*
 * Judges whether settings that have already been read fit together, and separately whether two
 * joystick ports hold light guns on the same connection. Both checks stop at the first conflict
 * and return its message text, and an empty optional means no conflict was found. The
 * configuration check runs from general to specific: ULA parameters, bank ranges, the exact counts
 * of the paging scheme, then the devices that depend on that scheme. Neither check changes what it
 * is given.
 */
#include <fmt/format.h>

#include "cores/spectrum/definition_reader.hpp"
#include "cores/spectrum/spectrum_machine.hpp"
#include "cores/spectrum/spectrum_messages.hpp"
#include "cores/spectrum/ula.hpp"

namespace plena::cores::spectrum {

SpectrumConfig::SpectrumConfig() : ula_model(Ula::find_model("48k")) {}

std::optional<std::string> check_definition(const SpectrumConfig& config) {
  if (auto refused = Ula::check_params(config)) {
    return refused;
  }
  if (config.rom_banks < 1 || config.rom_banks > 4) {
    return fmt::format(msg::rom_bank_count, 4);
  }
  if (config.ram_banks < 1 || config.ram_banks > 16) {
    return fmt::format(msg::ram_bank_count, 16);
  }
  const std::uint32_t rom = config.rom_banks;
  const std::uint32_t ram = config.ram_banks;
  // The range checks above are only outer bounds; here each scheme narrows them. Three ROM banks
  // pass the range but fit no scheme, and 16 RAM banks fit only scorpion.
  switch (config.paging) {
    case PagingScheme::none:
      if (rom != 1 || ram > 3) {
        return std::string(msg::paging_none_banks);
      }
      break;
    case PagingScheme::spectrum128:
      if (rom != 2 || ram != 8) {
        return std::string(msg::paging_128k_banks);
      }
      break;
    case PagingScheme::plus3:
      if (rom != 4 || ram != 8) {
        return std::string(msg::paging_plus3_banks);
      }
      break;
    case PagingScheme::scorpion:
      if (rom != 4 || ram != 16) {
        return std::string(msg::paging_scorpion_banks);
      }
      break;
  }
  // Banks count from 0, so with two ROM banks tape_rom may be 0 or 1, and 2 is refused.
  if (config.tape_rom >= rom) {
    return std::string(msg::tape_rom_missing);
  }
  if (config.keyboard == nullptr) {
    return std::string(msg::keyboard_missing);
  }
  if (config.ay && config.ay->tstates_per_step == 0) {
    return std::string(msg::ay_step_zero);
  }
  if (config.fdc && config.paging != PagingScheme::plus3) {
    return std::string(msg::fdc_needs_plus3);
  }
  // Dereferences the optional, so test that trdos_rom_bank is set before calling. With four ROM
  // banks and tape_rom 3, banks 0 to 2 fit; 3 is taken and 4 does not exist.
  const auto trdos_bank_fits = [&] {
    return *config.trdos_rom_bank < rom && *config.trdos_rom_bank != config.tape_rom;
  };
  if (config.beta128) {
    const bool paging_fits = config.paging == PagingScheme::spectrum128 || config.paging == PagingScheme::scorpion;
    if (!paging_fits || config.fdc) {
      return std::string(msg::beta_placement);
    }
    if (config.trdos_rom_bank && !trdos_bank_fits()) {
      return std::string(msg::trdos_bank_invalid);
    }
    // Leaving here skips no drive B check, because a config with both beta128 and fdc was refused
    // just above.
    return std::nullopt;
  }
  // Reached only without a Beta 128, where naming a TR-DOS bank at all is refused, whatever its
  // number.
  if (config.trdos_rom_bank) {
    return std::string(msg::trdos_bank_invalid);
  }
  if (config.fdc && config.fdc->drive_b_present) {
    const bool sides = config.fdc->drive_b_sides == 1 || config.fdc->drive_b_sides == 2;
    const bool cylinders = config.fdc->drive_b_cylinders == 40 || config.fdc->drive_b_cylinders == 80;
    if (!sides || !cylinders) {
      return std::string(msg::drive_b_geometry);
    }
  }
  return std::nullopt;
}

namespace {

// The lines a gun is read on: the Kempston port (the Defender decodes it too), one of the
// Interface 2 sockets, the EAR input or the 128's AUX socket.
std::string_view gun_connection(LightGunKind kind) {
  switch (kind) {
    case LightGunKind::gunstick:
    case LightGunKind::defender: return msg::connection_kempston;
    case LightGunKind::gunstick_sinclair1: return msg::connection_sinclair1;
    case LightGunKind::gunstick_sinclair2: return msg::connection_sinclair2;
    case LightGunKind::magnum: return msg::connection_ear;
    case LightGunKind::magnum_aux: return msg::connection_aux;
  }
  return msg::connection_kempston;
}

}  // namespace

std::optional<std::string> light_gun_clash(const sdk::InputMap& input, std::optional<std::size_t> port) {
  const auto& ports = input.joysticks;
  // Empty for a port with no device or with one that is not a light gun.
  const auto connection = [&](std::size_t at) -> std::optional<std::string_view> {
    if (ports[at] == nullptr) return std::nullopt;
    const auto kind = light_gun_kind_of(ports[at]->id);
    if (!kind) return std::nullopt;
    return gun_connection(*kind);
  };
  for (std::size_t later = 1; later < ports.size(); ++later) {
    const auto shared = connection(later);
    if (!shared) continue;
    for (std::size_t earlier = 0; earlier < later; ++earlier) {
      // An empty connection never equals shared, which holds a value here, so ports without guns
      // drop out.
      if (connection(earlier) != shared) continue;
      // The port just set is the one refused; the other keeps its gun.
      const bool swap = port && *port == earlier;
      // Messages number ports from 1. With clashing guns at indexes 0 and 2, port 0 gives refused
      // 1 and kept 3; otherwise it is refused 3 and kept 1.
      const std::size_t refused = swap ? earlier : later;
      const std::size_t kept = swap ? later : earlier;
      return fmt::format(msg::light_guns_share, refused + 1, ports[refused]->label, ports[kept]->label, kept + 1,
                         *shared);
    }
  }
  return std::nullopt;
}

}  // namespace plena::cores::spectrum
