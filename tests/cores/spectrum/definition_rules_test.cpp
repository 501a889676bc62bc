/*
 * Checks check_definition, which applies the machine rules to a finished SpectrumConfig, with no
 * JSON involved. Cases start from valid_48k, change it in code and compare the returned text,
 * where an empty optional means a valid config. One message comes back even if several rules are
 * broken, so a case must satisfy the rules that run before the one it aims at.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cores/spectrum/definition_reader.hpp"
#include "cores/spectrum/ula.hpp"

namespace plena::cores::spectrum {
namespace {

// The remaining defaults describe an unpaged machine with one ROM bank. Both pointers are needed,
// as the rows that null them show.
SpectrumConfig valid_48k() {
  SpectrumConfig config;
  config.ula_model = Ula::find_model("48k");
  config.keyboard = find_keyboard_layout("zx-spectrum");
  return config;
}

// Five ROM banks also break the limit of one without paging, yet the range message is expected, so
// the range rules must run before the paging ones.
TEST(SpectrumDefinitionRules, RulesInTheirOrder) {
  struct Row {
    const char* name;
    std::function<void(SpectrumConfig&)> change;
    std::string message;
  };
  const std::vector<Row> rows = {
      {"valid", [](SpectrumConfig&) {}, ""},
      {"no ula model", [](SpectrumConfig& c) { c.ula_model = nullptr; }, "modelo de ULA desconocido"},
      {"five rom banks", [](SpectrumConfig& c) { c.rom_banks = 5; }, "entre 1 y 4 bancos de ROM"},
      {"no ram", [](SpectrumConfig& c) { c.ram_banks = 0; }, "entre 1 y 16 bancos de RAM"},
      {"128k paging with 16 banks",
       [](SpectrumConfig& c) {
         c.paging = PagingScheme::spectrum128;
         c.rom_banks = 2;
         // Within the general limit of 16, so the scheme's own count of 8 is what refuses it.
         c.ram_banks = 16;
       },
       "paginacion del 128K: 2 ROM y 8 bancos de RAM"},
      {"plus3 paging with two roms",
       [](SpectrumConfig& c) {
         c.paging = PagingScheme::plus3;
         c.rom_banks = 2;
         c.ram_banks = 8;
       },
       "paginacion del +2A: 4 ROM y 8 bancos de RAM"},
      {"scorpion with 8 banks",
       [](SpectrumConfig& c) {
         c.paging = PagingScheme::scorpion;
         c.rom_banks = 4;
         c.ram_banks = 8;
       },
       "paginacion del Scorpion: 4 ROM y 16 bancos de RAM"},
      {"tape rom beyond", [](SpectrumConfig& c) { c.tape_rom = 1; }, "la ROM de la cinta no existe"},
      {"no keyboard", [](SpectrumConfig& c) { c.keyboard = nullptr; }, "falta la distribucion de teclado"},
      {"ay step zero",
       [](SpectrumConfig& c) {
         c.ay = AyConfig{0, 0xFF, 0};
       },
       "AY: estados T por paso mayor que 0"},
      {"fdc without plus3 paging", [](SpectrumConfig& c) { c.fdc = FdcConfig{}; },
       "la disquetera solo va con la paginacion del +3"},
      {"beta 128 on a flat machine", [](SpectrumConfig& c) { c.beta128 = true; },
       "la interfaz Beta solo va con la paginacion del 128K o del Scorpion y sin disquetera"},
      {"trdos bank without a beta 128", [](SpectrumConfig& c) { c.trdos_rom_bank = 0; },
       "la ROM de TR-DOS en la del sistema: con la interfaz Beta, en un banco que existe y no es el de la cinta"},
      {"drive b of three sides",
       [](SpectrumConfig& c) {
         // Paging and bank counts are made valid for the controller first, leaving the three sides
         // as the one broken rule.
         c.paging = PagingScheme::plus3;
         c.rom_banks = 4;
         c.ram_banks = 8;
         c.fdc = FdcConfig{true, 3, 80, true};
       },
       "unidad B: 1 o 2 caras y 40 u 80 cilindros"},
      {"absent drive b of any shape",
       [](SpectrumConfig& c) {
         c.paging = PagingScheme::plus3;
         c.rom_banks = 4;
         c.ram_banks = 8;
         // The last flag marks drive B as absent, so its 0 sides and 0 cylinders are not checked.
         c.fdc = FdcConfig{true, 0, 0, false};
       },
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SpectrumConfig config = valid_48k();
    row.change(config);
    EXPECT_EQ(check_definition(config).value_or(""), row.message);
  }
}

TEST(SpectrumDefinitionRules, TrdosBankOnTheScorpion) {
  const std::string trdos_text =
      "la ROM de TR-DOS en la del sistema: con la interfaz Beta, en un banco que existe y no es el de la cinta";
  // Banks run from 0 to 3 and the tape ROM is 1: 3 and 0 pass, 1 clashes and 4 does not exist. The
  // first pair is spelled out because the list's type is deduced from it.
  for (auto [bank, message] :
       {std::pair<std::uint32_t, std::string>{3, ""}, {0, ""}, {1, trdos_text}, {4, trdos_text}}) {
    SpectrumConfig config = valid_48k();
    config.paging = PagingScheme::scorpion;
    config.rom_banks = 4;
    config.ram_banks = 16;
    config.tape_rom = 1;
    config.beta128 = true;
    config.trdos_rom_bank = bank;
    EXPECT_EQ(check_definition(config).value_or(""), message) << bank;
  }
}

}  // namespace
}  // namespace plena::cores::spectrum
