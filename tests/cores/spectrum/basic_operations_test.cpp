// Typing and BASIC program operations of the Spectrum core, on the real ROMs.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cores/spectrum/real_media.hpp"
#include "cores/spectrum/screen_text.hpp"
#include "cores/spectrum/spectrum_host.hpp"
#include "media/trdos.hpp"
#include "support/testdata.hpp"

namespace plena::cores::spectrum {
namespace {

constexpr std::uint32_t prog_at = 23635;
constexpr std::uint32_t vars_at = 23627;
constexpr std::uint32_t e_line_at = 23641;

struct Machine {
  test::SpectrumHost host;
  std::unique_ptr<test::SpectrumCore> core;
  std::vector<std::uint8_t> charset_rom;

  Machine(const char* id, std::vector<const char*> roms, const nlohmann::json* definition = nullptr) {
    for (const char* name : roms) {
      const auto file = plena::test::testdata_file(std::string("roms/") + name);
      if (!file || !host.add_rom_file(*file)) return;
    }
    charset_rom = host.roms.at(roms.back());
    core = definition != nullptr ? std::make_unique<test::SpectrumCore>(id, host, *definition)
                                 : std::make_unique<test::SpectrumCore>(id, host);
  }

  plena_instance* get() const { return core->get(); }
  const plena_core_api& api() const { return core->api(); }

  std::uint8_t peek(std::uint32_t address) const {
    std::uint8_t value = 0;
    api().peek(get(), address, &value);
    return value;
  }
  std::uint16_t word(std::uint32_t address) const {
    return static_cast<std::uint16_t>(peek(address) | peek(address + 1) << 8);
  }
  void poke_word(std::uint32_t address, std::uint16_t value) const {
    api().poke(get(), address, static_cast<std::uint8_t>(value));
    api().poke(get(), address + 1, static_cast<std::uint8_t>(value >> 8));
  }
  std::vector<std::uint8_t> ram() const {
    plena_memory_view view{};
    api().memory(get(), PLENA_MEMORY_SYSTEM_RAM, &view);
    return {view.data, view.data + view.size};
  }
  std::string screen() const {
    plena_memory_view view{};
    api().memory(get(), PLENA_MEMORY_VIDEO, &view);
    std::string all;
    // The character set is in the last 16 KB: the 48K BASIC of the two-bank ROMs.
    const std::span<const std::uint8_t> basic48(charset_rom.data() + charset_rom.size() - 0x4000, 0x4000);
    for (const auto& line : test::screen_text({view.data, view.size}, basic48)) all += line + "\n";
    return all;
  }
  nlohmann::json status() const { return nlohmann::json::parse(core->text(api().typing_status)); }
  plena_status load(const char* program, const char* options) const {
    return api().basic_load(get(), program, options);
  }
  // Runs frames until the job is no longer running, at most `limit`.
  void finish_job(int limit = 6000) const {
    for (int i = 0; i < limit && status()["outcome"] == "running"; ++i) core->run_frames(1);
  }
};

#define PLENA_REQUIRE_MACHINE(m)                                  \
  if (!(m).core) PLENA_SKIP_ABSENT() << "test data absent: ROMs"; \
  ASSERT_EQ((m).core->status(), PLENA_STATUS_OK)

TEST(SpectrumBasic, InjectedAndTypedProgramsRunAndListBack) {
  for (const char* method : {"inject", "type"}) {
    SCOPED_TRACE(method);
    Machine m("zx-spectrum-48k", {"spectrum.rom"});
    PLENA_REQUIRE_MACHINE(m);
    m.core->run_frames(150);
    const std::string options = fmt::format(R"({{"method":"{}","run":true}})", method);
    ASSERT_EQ(m.load("10 PRINT \"HOLA\"", options.c_str()), PLENA_STATUS_OK);
    m.finish_job();
    EXPECT_EQ(m.status()["outcome"], "done") << m.status().dump();
    m.core->run_frames(50);
    EXPECT_NE(m.screen().find("HOLA"), std::string::npos) << m.screen();
    EXPECT_EQ(m.core->text(m.api().basic_list), "10 PRINT \"HOLA\"\n");
  }
}

// Asked for at power-on, before the ROM has built BASIC, an injection waits for the prompt
// (past the 128K start menu, where the program is read with 128K keywords) instead of
// failing; typed text given then waits for the keyboard scan instead of being lost.
TEST(SpectrumBasic, AtPowerOnInjectionAndTypingWaitForTheMachine) {
  struct Case {
    const char* id;
    std::vector<const char*> roms;
  };
  // The +3 scans its keyboard while it looks for its drives, before its menu shows.
  for (const Case& c :
       {Case{"zx-spectrum-48k", {"spectrum.rom"}}, Case{"zx-spectrum-128k", {"zx128_0.rom", "zx128_1.rom"}},
        Case{"zx-spectrum-plus3", {"40092.ic7", "40093.ic8"}}}) {
    SCOPED_TRACE(c.id);
    Machine m(c.id, c.roms);
    PLENA_REQUIRE_MACHINE(m);
    ASSERT_EQ(m.load("10 PRINT \"HOLA\"", R"({"method":"inject","run":true})"), PLENA_STATUS_OK);
    EXPECT_EQ(m.status()["outcome"], "running") << m.status().dump();
    m.finish_job(3000);
    EXPECT_EQ(m.status()["outcome"], "done") << m.status().dump();
    m.core->run_frames(50);
    EXPECT_NE(m.screen().find("HOLA"), std::string::npos) << m.screen();
    EXPECT_EQ(m.core->text(m.api().basic_list), "10 PRINT \"HOLA\"\n");
  }
  Machine m("zx-spectrum-48k", {"spectrum.rom"});
  PLENA_REQUIRE_MACHINE(m);
  ASSERT_EQ(m.api().type_text(m.get(), "p6*7\n"), PLENA_STATUS_OK);
  m.core->run_frames(300);
  EXPECT_NE(m.screen().find("42"), std::string::npos) << m.screen();
}

// A machine that never reaches its prompt ends the waiting injection after a bounded wait,
// as an injection at a machine away from its prompt ends.
TEST(SpectrumBasic, AtPowerOnInjectionGivesUpOnAMachineThatNeverGetsThere) {
  test::SpectrumHost host;
  host.roms["spectrum.rom"] = test::looping_rom();
  test::SpectrumCore core("zx-spectrum-48k", host);
  ASSERT_EQ(core.status(), PLENA_STATUS_OK);
  ASSERT_EQ(core.api().basic_load(core.get(), "10 PRINT 1", R"({"method":"inject"})"), PLENA_STATUS_OK);
  const auto outcome = [&] { return nlohmann::json::parse(core.text(core.api().typing_status)); };
  core.run_frames(1000);
  EXPECT_EQ(outcome()["outcome"], "running");
  core.run_frames(600);
  EXPECT_EQ(outcome(), nlohmann::json::parse(R"({"outcome":"failed","program":true,"lines_done":0,"lines_total":1,
                                                 "issues":[{"line":0,"code":"not_at_prompt","detail":""}]})"));
}

// A text goes key by key only as the ROM asks for keys: a program that never does (here one
// that never even scans the keyboard) never gets it, and the text stays unfinished.
TEST(SpectrumBasic, TextWaitsForAMachineThatNeverAsksForAKey) {
  test::SpectrumHost host;
  host.roms["spectrum.rom"] = test::looping_rom();
  test::SpectrumCore core("zx-spectrum-48k", host);
  ASSERT_EQ(core.status(), PLENA_STATUS_OK);
  ASSERT_EQ(core.api().type_text(core.get(), "cls"), PLENA_STATUS_OK);
  const auto outcome = [&] { return nlohmann::json::parse(core.text(core.api().typing_status))["outcome"]; };
  core.run_frames(1000);
  EXPECT_EQ(outcome(), "running");
}

TEST(SpectrumBasic, TypedIntoThe128kEditorItRuns) {
  Machine m("zx-spectrum-128k", {"zx128_0.rom", "zx128_1.rom"});
  PLENA_REQUIRE_MACHINE(m);
  m.core->run_frames(100);
  ASSERT_EQ(m.load("10 PRINT \"HOLA\"", R"({"method":"type","run":true})"), PLENA_STATUS_OK);
  m.finish_job(10000);
  EXPECT_EQ(m.status()["outcome"], "done") << m.status().dump();
  m.core->run_frames(50);
  EXPECT_NE(m.screen().find("HOLA"), std::string::npos) << m.screen();
  EXPECT_EQ(m.core->text(m.api().basic_list), "10 PRINT \"HOLA\"\n");
}

// The ROM itself is the oracle for number forms: a line typed into it and the same line
// injected hold the same bytes. (A typed DEF FN line keeps whatever bytes the ROM moved
// into its parameters' five-byte slots; injection writes zeros there.)
TEST(SpectrumBasic, InjectedLinesEqualTheLinesTheRomBuildsFromTyping) {
  constexpr const char* program = "10 PRINT 1.5;.5;0.25;1e3;65536;BIN 101;3.14159\n20 GO TO 10";
  std::vector<std::vector<std::uint8_t>> areas;
  for (const char* options : {R"({"method":"type"})", R"({"method":"inject"})"}) {
    Machine m("zx-spectrum-48k", {"spectrum.rom"});
    PLENA_REQUIRE_MACHINE(m);
    m.core->run_frames(150);
    ASSERT_EQ(m.load(program, options), PLENA_STATUS_OK);
    m.finish_job();
    ASSERT_EQ(m.status()["outcome"], "done") << m.status().dump();
    std::vector<std::uint8_t> area;
    for (std::uint32_t a = m.word(prog_at); a < m.word(vars_at); ++a) area.push_back(m.peek(a));
    areas.push_back(area);
  }
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_GT(areas[0].size(), 60u);
  EXPECT_EQ(areas[0], areas[1]);
}

// Lines the editors used to lose keys on, typed as the ROM asks for each key, end up stored
// as the injector writes them: a REM with colons between its words (the 48K editor reads
// keywords after a colon, in a REM too), a line of fourteen statements (the 48K editor
// redraws it after every key), a 207-character REM first (the 128K editor), and lines
// numbered apart after a GO TO past them.
TEST(SpectrumBasic, LongAndColonLinesTypeAsTheyInject) {
  std::string statements = "30 LET t=0";
  for (int i = 1; i <= 13; ++i) statements += ": LET t=t+" + std::to_string(i);
  const std::string long_rem = "10 REM " + std::string(200, 'x') + "\n20 PRINT \"ok\"";
  struct Row {
    const char* machine;
    std::vector<const char*> roms;
    std::string program;
  };
  const std::vector<Row> rows = {
      {"zx-spectrum-48k",
       {"spectrum.rom"},
       "10 REM a:b:c\n20 REM PRINT \"x\": GO TO 10: LET a=1\n" + statements + "\n40 PRINT t"},
      {"zx-spectrum-128k", {"zx128_0.rom", "zx128_1.rom"}, long_rem},
      {"zx-spectrum-128k",
       {"zx128_0.rom", "zx128_1.rom"},
       "1 PRINT \"ONE\": GO TO 9999\n9000 PRINT \"A\"\n9010 PRINT \"B\"\n9020 PRINT \"C\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.machine) + ": " + row.program.substr(0, 30));
    std::vector<std::vector<std::uint8_t>> areas;
    for (const char* options : {R"({"method":"type"})", R"({"method":"inject"})"}) {
      Machine m(row.machine, row.roms);
      PLENA_REQUIRE_MACHINE(m);
      // given at power-on, so that both wait for the prompt (past the 128K menu)

      ASSERT_EQ(m.load(row.program.c_str(), options), PLENA_STATUS_OK);
      m.finish_job(40000);
      ASSERT_EQ(m.status()["outcome"], "done") << m.status().dump();
      std::vector<std::uint8_t> area;
      for (std::uint32_t a = m.word(prog_at); a < m.word(vars_at); ++a) area.push_back(m.peek(a));
      areas.push_back(area);
    }
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0], areas[1]);
  }
}

// Random lines typed as keys with type_text (the 48K's keyword keys, the 128K editor's words)
// store the same bytes as the same lines injected. A failure names its seed and its text.
TEST(SpectrumBasic, RandomTypedTextStoresWhatInjectionWrites) {
  struct Model {
    const char* machine;
    std::vector<const char*> roms;
    bool words;  // keywords typed as words
  };
  const std::vector<Model> models = {{"zx-spectrum-48k", {"spectrum.rom"}, false},
                                     {"zx-spectrum-128k", {"zx128_0.rom", "zx128_1.rom"}, true}};
  constexpr std::string_view characters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 +-*/,;.()!";
  for (const Model& model : models) {
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
      std::mt19937 random(seed);
      const auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
      };
      std::string typed;
      std::string program;
      for (int number = 10; number <= 60; number += 10) {
        std::string body;
        if (pick(2) == 0) {
          for (std::size_t length = 1 + pick(40); length > 0; --length) body += characters[pick(characters.size())];
          typed += fmt::format("{}{}\"{}\"\n", number, model.words ? " print " : "p", body);
          program += fmt::format("{} PRINT \"{}\"\n", number, body);
        } else {
          body = std::to_string(random() % 100000);
          typed += fmt::format("{}{}v={}\n", number, model.words ? " let " : "l", body);
          program += fmt::format("{} LET v={}\n", number, body);
        }
      }
      SCOPED_TRACE(fmt::format("{} seed {}: {}", model.machine, seed, typed));
      std::vector<std::vector<std::uint8_t>> areas;
      for (const bool type : {true, false}) {
        Machine m(model.machine, model.roms);
        PLENA_REQUIRE_MACHINE(m);
        // An empty program brings either machine to its BASIC prompt (past the 128K menu).
        ASSERT_EQ(m.load(type ? "" : program.c_str(), R"({"method":"inject"})"), PLENA_STATUS_OK);
        m.finish_job();
        ASSERT_EQ(m.status()["outcome"], "done") << m.status().dump();
        if (type) {
          ASSERT_EQ(m.api().type_text(m.get(), typed.c_str()), PLENA_STATUS_OK);
          m.finish_job(20000);
          ASSERT_EQ(m.status()["outcome"], "done") << m.status().dump();
          m.core->run_frames(100);
        }
        std::vector<std::uint8_t> area;
        for (std::uint32_t a = m.word(prog_at); a < m.word(vars_at); ++a) area.push_back(m.peek(a));
        areas.push_back(area);
      }
      ASSERT_EQ(areas.size(), 2u);
      EXPECT_EQ(areas[0], areas[1]);
    }
  }
}

TEST(SpectrumBasic, TheWorkedInjection) {
  Machine m("zx-spectrum-48k", {"spectrum.rom"});
  PLENA_REQUIRE_MACHINE(m);
  m.core->run_frames(150);
  ASSERT_EQ(m.word(prog_at), 23755);
  ASSERT_EQ(m.word(vars_at), 23755);
  ASSERT_EQ(m.word(e_line_at), 23756);
  std::vector<std::pair<std::uint32_t, std::uint16_t>> pointers;
  for (const std::uint32_t at : {23641u, 23643u, 23645u, 23647u, 23649u, 23651u, 23653u, 23656u, 23637u}) {
    pointers.emplace_back(at, m.word(at));
  }
  ASSERT_EQ(m.load("10 PRINT 1", R"({"method":"inject"})"), PLENA_STATUS_OK);
  EXPECT_EQ(m.status()["outcome"], "done") << m.status().dump();
  EXPECT_EQ(m.word(vars_at), 23768);
  EXPECT_EQ(m.word(23629), 23768);  // DEST
  EXPECT_EQ(m.word(23639), 23754);  // DATADD
  EXPECT_EQ(m.peek(23768), 0x80);
  for (const auto& [at, before] : pointers) {
    EXPECT_EQ(m.word(at), before >= 23756 ? before + 13 : before) << at;
  }
  const std::vector<std::uint8_t> line{0x00, 0x0A, 0x09, 0x00, 0xF5, 0x31, 0x0E, 0x00, 0x00, 0x01, 0x00, 0x00, 0x0D};
  for (std::size_t i = 0; i < line.size(); ++i) EXPECT_EQ(m.peek(23755 + static_cast<std::uint32_t>(i)), line[i]);
}

TEST(SpectrumBasic, InjectionRefusesAMachineAwayFromThePromptOrShortOfMemory) {
  Machine m("zx-spectrum-48k", {"spectrum.rom"});
  PLENA_REQUIRE_MACHINE(m);
  m.core->run_frames(150);
  // RAMTOP just above the work area: the line does not fit with 80 bytes to spare.
  const std::uint16_t ramtop = m.word(23730);
  const std::uint16_t sp_area = m.word(23653);
  m.poke_word(23730, static_cast<std::uint16_t>(sp_area + 60));
  const auto before = m.ram();
  ASSERT_EQ(m.load("10 PRINT 1", R"({"method":"inject"})"), PLENA_STATUS_OK);
  EXPECT_EQ(m.status(), nlohmann::json::parse(R"({"outcome":"failed","program":true,"lines_done":0,"lines_total":1,
                                                  "issues":[{"line":0,"code":"memory","detail":""}]})"));
  EXPECT_EQ(m.ram(), before);
  m.poke_word(23730, ramtop);
  ASSERT_EQ(m.load("10 PRINT 1", R"({"method":"inject"})"), PLENA_STATUS_OK);
  EXPECT_EQ(m.status()["outcome"], "done");
}

TEST(SpectrumBasic, InjectionNeedsTheMachineAtThePrompt) {
  // A ROM that never scans the keyboard.
  test::SpectrumHost host;
  host.roms["spectrum.rom"] = test::looping_rom();
  test::SpectrumCore core("zx-spectrum-48k", host);
  ASSERT_EQ(core.status(), PLENA_STATUS_OK);
  core.run_frames(3);
  plena_memory_view view{};
  core.api().memory(core.get(), PLENA_MEMORY_SYSTEM_RAM, &view);
  const std::vector<std::uint8_t> before(view.data, view.data + view.size);
  ASSERT_EQ(core.api().basic_load(core.get(), "10 PRINT 1", R"({"method":"inject","run":true})"), PLENA_STATUS_OK);
  EXPECT_EQ(nlohmann::json::parse(core.text(core.api().typing_status)),
            nlohmann::json::parse(R"({"outcome":"failed","program":true,"lines_done":0,"lines_total":1,
                                      "issues":[{"line":0,"code":"not_at_prompt","detail":""}]})"));
  EXPECT_EQ(std::vector<std::uint8_t>(view.data, view.data + view.size), before);
}

// TR-DOS's command line is the 48K editor called from TR-DOS, not BASIC's prompt: no program
// is written into memory there. A program given before the machine has run starts it in
// BASIC instead, the disk still in its drive.
TEST(SpectrumBasic, TrdosIsNotTheBasicPrompt) {
  const auto pentagon = [](test::SpectrumHost& host) -> std::unique_ptr<test::SpectrumCore> {
    if (!test::add_test_roms(host, {"128p-0.rom", "zx128_1.rom", "trd503.rom"})) return nullptr;
    host.roms["128p-1.rom"] = host.roms.at("zx128_1.rom");
    auto core = std::make_unique<test::SpectrumCore>("pentagon-128k", host);
    if (core->load("vacio.trd", media::new_trdos_disk()) != PLENA_STATUS_OK) return nullptr;
    return core;
  };
  test::SpectrumHost host;
  auto in_trdos = pentagon(host);
  if (!in_trdos) PLENA_SKIP_ABSENT() << "test data absent: ROMs";
  const std::vector<std::uint8_t>& charset = host.roms.at("zx128_1.rom");
  ASSERT_TRUE(test::run_until_shown(*in_trdos, charset, "A>", 600))
      << test::joined(test::core_screen(*in_trdos, charset));
  in_trdos->run_frames(10);
  ASSERT_EQ(in_trdos->api().basic_load(in_trdos->get(), "10 PRINT 1", R"({"method":"inject"})"), PLENA_STATUS_OK);
  EXPECT_EQ(nlohmann::json::parse(in_trdos->text(in_trdos->api().typing_status)),
            nlohmann::json::parse(R"({"outcome":"failed","program":true,"lines_done":0,"lines_total":1,
                                      "issues":[{"line":0,"code":"not_at_prompt","detail":""}]})"));
  EXPECT_EQ(in_trdos->text(in_trdos->api().basic_list), "");

  test::SpectrumHost fresh_host;
  auto fresh = pentagon(fresh_host);
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->machine().machine.beta->paged);
  ASSERT_EQ(fresh->api().basic_load(fresh->get(), "10 PRINT 1", R"({"method":"inject","run":true})"), PLENA_STATUS_OK);
  EXPECT_FALSE(fresh->machine().machine.beta->paged);
  for (int i = 0; i < 1000 && nlohmann::json::parse(fresh->text(fresh->api().typing_status))["outcome"] == "running";
       ++i) {
    fresh->run_frames(1);
  }
  EXPECT_EQ(fresh->text(fresh->api().basic_list), "10 PRINT 1\n");
  EXPECT_EQ(fresh->units()[1].medium, std::string("vacio.trd"));
}

TEST(SpectrumBasic, AStrayByteInADetailStillGivesAStatus) {
  test::SpectrumHost host;
  host.roms["spectrum.rom"] = test::looping_rom();
  test::SpectrumCore core("zx-spectrum-48k", host);
  ASSERT_EQ(core.status(), PLENA_STATUS_OK);
  ASSERT_EQ(core.api().basic_load(core.get(), "10 PRINT \"\xC3\"", "{}"), PLENA_STATUS_OK);
  std::size_t length = 0;
  core.api().typing_status(core.get(), nullptr, &length);
  std::string text(length, '\0');
  ASSERT_EQ(core.api().typing_status(core.get(), text.data(), &length), PLENA_STATUS_OK);
  text.resize(length - 1);
  const auto status = nlohmann::json::parse(text);
  ASSERT_EQ(status["issues"].size(), 1u);
  EXPECT_EQ(status["issues"][0]["code"], "character");
  EXPECT_EQ(status["issues"][0]["detail"], "\uFFFD");
  EXPECT_EQ(status["outcome"], "running");
}

TEST(SpectrumBasic, ArgumentAndDialectErrors) {
  test::SpectrumHost host;
  host.roms["spectrum.rom"] = test::looping_rom();
  {
    test::SpectrumCore core("zx-spectrum-48k", host);
    ASSERT_EQ(core.status(), PLENA_STATUS_OK);
    EXPECT_EQ(core.api().basic_load(core.get(), "10 CLS", "{"), PLENA_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(core.error(), "basic_load: las opciones no son JSON");
    EXPECT_EQ(core.api().basic_load(core.get(), "10 CLS", R"({"method":"TYPE"})"), PLENA_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(core.error(), "basic_load: method: valor no valido: \"TYPE\"");
    EXPECT_EQ(core.api().type_text(core.get(), "\xE2\x82\xAC"), PLENA_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(core.error(), "type_text: ningun caracter del texto se puede tipear en el Spectrum");
    // Nothing started: the status is still the empty text job's.
    EXPECT_EQ(nlohmann::json::parse(core.text(core.api().typing_status))["outcome"], "none");
    EXPECT_EQ(core.api().type_text(core.get(), "cls"), PLENA_STATUS_OK);
    EXPECT_EQ(nlohmann::json::parse(core.text(core.api().typing_status))["outcome"], "running");
    EXPECT_EQ(core.api().typing_stop(core.get()), PLENA_STATUS_OK);
    EXPECT_EQ(nlohmann::json::parse(core.text(core.api().typing_status))["outcome"], "stopped");
    EXPECT_EQ(core.text(core.api().basic_list), "");
  }
  nlohmann::json definition = test::shipped_definition("zx-spectrum-48k");
  definition.erase("basic");
  test::SpectrumCore core("zx-spectrum-48k", host, definition);
  ASSERT_EQ(core.status(), PLENA_STATUS_OK);
  EXPECT_EQ(core.api().basic_load(core.get(), "10 CLS", "{}"), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(core.error(), "la maquina no declara un dialecto BASIC");
  std::size_t length = 0;
  EXPECT_EQ(core.api().basic_list(core.get(), nullptr, &length), PLENA_STATUS_UNSUPPORTED);
}

}  // namespace
}  // namespace plena::cores::spectrum
