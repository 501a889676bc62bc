#include <fmt/format.h>

#include "cores/spectrum/definition_reader.hpp"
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
    return std::nullopt;
  }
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

}  // namespace plena::cores::spectrum
