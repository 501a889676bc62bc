#pragma once
// A zx81-ace session over a stand-in ROM whose main loop keeps calling the routines the
// machines trap (tape start and stop, byte loading, key waits, the Ace's load and save),
// so that fuzzed media meet the traps.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cores/zx81_ace/zx81_ace_family.hpp"
#include "data/embedded_data.hpp"
#include "defs/definition_catalogue.hpp"

namespace plena::fuzz {

inline void put(std::vector<std::uint8_t>& rom, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) rom[at++] = b;
}

// ld sp,0x7F00 / ld hl,0 / call each address / jr back to the calls.
inline std::vector<std::uint8_t> trap_loop_rom(std::initializer_list<std::uint16_t> calls) {
  std::vector<std::uint8_t> rom(0x2000, 0xC9);  // RET everywhere
  put(rom, 0, {0x31, 0x00, 0x7F, 0x21, 0x00, 0x00});
  std::size_t at = 6;
  for (std::uint16_t address : calls) {
    put(rom, at, {0xCD, static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8)});
    at += 3;
  }
  put(rom, at, {0x18, static_cast<std::uint8_t>(6 - static_cast<int>(at) - 2)});
  return rom;
}

inline std::vector<std::uint8_t> zx81_trap_rom() {
  auto rom = trap_loop_rom({0x0207, 0x034C, 0x04CF});
  put(rom, 0x0207, {0x21, 0x00, 0x00, 0xC9});
  put(rom, 0x034C, {0x0E, 0x01, 0x00, 0x00, 0x00, 0x00, 0xDB, 0xFE, 0xD3, 0xFF, 0x1F, 0xC9});
  // HL points at the ROM's first byte, whose bit 0 is set, so the key wait falls through.
  put(rom, 0x04CF, {0xCB, 0x46, 0x28, 0xFC, 0xC9});
  return rom;
}

inline std::vector<std::uint8_t> ace_trap_rom() {
  auto rom = trap_loop_rom({0x059B, 0x18A7, 0x1820});
  put(rom, 0x059B, {0xCB, 0x6E, 0x28, 0xFC, 0xC9});
  put(rom, 0x1820, {0xFD, 0xE5, 0xE5, 0xFD, 0xE1, 0x21, 0x92, 0x18, 0xE1, 0xC9});
  put(rom, 0x1892, {0xFD, 0xE1, 0x08, 0xC9});
  put(rom, 0x18A7, {0xF3, 0xFD, 0xE5, 0xE5, 0xFD, 0xE1, 0x21, 0x92, 0x18, 0xE1, 0xFB, 0xC9});
  return rom;
}

struct RomHost {
  std::vector<std::uint8_t> zx81 = zx81_trap_rom();
  std::vector<std::uint8_t> ace = ace_trap_rom();

  static bool callback(void* user, std::uint32_t request, void* payload) {
    auto& self = *static_cast<RomHost*>(user);
    if (request == PLENA_HOST_PIXEL_FORMAT) return true;
    if (request != PLENA_HOST_ROM) return false;
    auto& ask = *static_cast<plena_rom_request*>(payload);
    const std::string_view name = ask.name;
    if (name == "zx81.rom") {
      ask.data = self.zx81.data();
      ask.size = self.zx81.size();
    } else if (name == "rom-a.z1" || name == "rom-b.z2") {
      ask.data = self.ace.data() + (name == "rom-b.z2" ? 0x1000 : 0);
      ask.size = 0x1000;
    } else {
      return false;
    }
    return true;
  }
};

// A session of the model with the RAM size of the definition's "ram" region replaced.
inline std::unique_ptr<cores::zx81_ace::Session> make_session(RomHost& host, std::string_view id,
                                                              const char* ram_size) {
  static const LoadedDefinitions catalogue = load_definition_catalogue(load_embedded_data_files().definitions);
  const MachineDefinition* definition = find_definition(catalogue.definitions, id);
  if (definition == nullptr) return nullptr;
  nlohmann::json document = definition->document;
  document["memory"][1]["size"] = ram_size;
  auto made = cores::zx81_ace::Zx81AceFamily::create(id, document, sdk::HostLink{&RomHost::callback, &host});
  return made ? std::move(*made) : nullptr;
}

// A session built once and given back its first state after every input, with its tape
// unit emptied and any typing stopped first, since neither is part of a state.
struct KeptSession {
  std::unique_ptr<cores::zx81_ace::Session> session;
  std::vector<std::uint8_t> fresh;

  void keep(std::unique_ptr<cores::zx81_ace::Session> made) {
    if (!made) std::abort();
    session = std::move(made);
    sdk::StateWriter writer;
    session->save_state(writer);
    auto state = writer.finish();
    if (!state) std::abort();
    fresh = std::move(*state);
  }

  void restore() {
    (void)session->media_eject(0);
    session->typing_stop();
    sdk::StateReader reader(fresh);
    session->load_state(reader);
    if (!reader.finish()) std::abort();
    session->after_load_state();
  }
};

// What the content target's two selector bytes pick: the extension of the name and the
// kind from the first, the model (with the RAM it is given) from the second.
struct Zx81AceChoice {
  const char* id;
  const char* ram;
  std::string name;
  plena_media_kind kind;
};

inline Zx81AceChoice zx81_ace_choice(std::uint8_t selector, std::uint8_t model) {
  static const char* const extensions[] = {"p", "81", "p81", "tzx", "tap", "ace", "bin"};
  const bool ace = (model & 1) != 0;
  return {ace ? "jupiter-ace" : "zx81", ace ? "0x4400" : "0x4000", std::string("fuzz.") + extensions[selector % 7],
          static_cast<plena_media_kind>((selector >> 3) % 5)};
}

}  // namespace plena::fuzz
