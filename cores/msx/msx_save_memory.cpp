#include "cores/msx/msx_core_machine.hpp"
#include "cores/msx/msx_messages.hpp"

// The memory views the host keeps in files or searches: the clock's registers, the RAM and
// each cartridge's save RAM. Views point into the live machine; a state load overwrites
// the areas in place.
namespace plena::cores::msx {

namespace {

constexpr std::uint32_t kind_clock = 1;
constexpr std::uint32_t kind_ram = 2;
constexpr std::uint32_t kind_first_unit = 256;

sdk::Result<plena_memory_view> refuse(std::string_view text) {
  return std::unexpected(sdk::CoreError{PLENA_STATUS_UNSUPPORTED, std::string(text)});
}

}  // namespace

sdk::Result<plena_memory_view> MsxCoreMachine::memory(std::uint32_t kind) {
  if (kind == kind_ram) {
    return plena_memory_view{machine->memory.data(), static_cast<std::size_t>(machine->ram_bytes)};
  }
  if (kind == kind_clock) {
    if (machine->has_rp5c01 == 0) {
      return refuse(msg::no_clock_memory);
    }
    return plena_memory_view{machine->rtc.memory.data(), machine->rtc.memory.size()};
  }
  if (kind < kind_first_unit) {
    return refuse(msg::memory_kind_unknown);
  }
  const MediaTable table = media_table();
  const auto* unit = table.find(kind - kind_first_unit);
  if (unit != nullptr && unit->kind == sdk::UnitKind::cartridge) {
    std::vector<std::uint8_t>& sram = machine->cartridges[unit->index].sram;
    if (!sram.empty()) {
      return plena_memory_view{sram.data(), sram.size()};
    }
  }
  return refuse(msg::unit_without_memory);
}

}  // namespace plena::cores::msx
