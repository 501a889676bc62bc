#pragma once
#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "cores/spectrum/definition_fixture.hpp"
#include "cores/spectrum/definition_reader.hpp"
#include "cores/spectrum/spectrum_machine.hpp"

namespace plena::cores::spectrum::test {

// A machine of a shipped model with its ROM left blank (0xFF) for the test to fill.
// With `uspeech`, the definition also has the Currah uSpeech, fitted with blank ROMs unless
// the test attaches its own.
inline std::unique_ptr<SpectrumMachine> make_machine(std::string_view id, bool uspeech = false) {
  nlohmann::json document = shipped_definition(id);
  if (uspeech) {
    document["chips"].push_back(
        {{"type", "uspeech"}, {"params", {{"rom", "currah.rom"}, {"speech_rom", "sp0256.rom"}}}});
  }
  // The disk interface is not part of these tests.
  if (document.contains("chips")) {
    auto& chips = document["chips"];
    for (std::size_t i = chips.size(); i-- > 0;) {
      if (chips[i].is_object() && chips[i].value("type", "") == "beta128") chips.erase(i);
    }
    document["boot"].erase("disk");
    document["media"].erase("disk");
  }
  auto config = read_definition(document);
  EXPECT_TRUE(config.has_value()) << (config ? "" : config.error().message);
  auto machine = std::make_unique<SpectrumMachine>(*config);
  if (uspeech) {
    machine->attach_uspeech({}, {});
  }
  return machine;
}

// The RAM bank mapped at a slot, or -1 for ROM and the empty page.
inline int ram_bank_at(const SpectrumMachine& machine, unsigned slot) {
  if (!machine.page_writable[slot]) return -1;
  return static_cast<int>((machine.page_offset[slot] - machine.ram_offset) / 0x4000);
}

}  // namespace plena::cores::spectrum::test
