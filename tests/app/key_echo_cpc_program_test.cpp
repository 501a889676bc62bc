// Keys typed with -ab on the CPCs reach a program that reads the keyboard itself: BASIC's
// INKEY(n), which tests the keys the firmware's scan leaves in its key map and takes nothing
// from its key buffer, INKEY$, and machine code reading the rows through the PPI with the
// interrupts off. The programs print what they read; the final capture's screen is read
// back and compared with what was typed. Skipped without the shared test data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "cores/cpc/key_echo.hpp"
#include "cores/cpc/tape_record.hpp"
#include "media/dsk_fixture.hpp"
#include "media/tzx_file.hpp"
#include "support/capture_text.hpp"
#include "support/run_executable.hpp"
#include "support/screen_run.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"
#include "support/typing_seeds.hpp"
#include "support/z80_assembler.hpp"

namespace {

using plena::cores::cpc::test::EchoModel;

const EchoModel& cpc_464 = plena::cores::cpc::test::cpc_464;
const EchoModel& cpc_6128 = plena::cores::cpc::test::cpc_6128;
const EchoModel& cpc_6128_plus = plena::cores::cpc::test::cpc_6128_plus;

using Run = plena::test::ScreenRun;

// `plenumbra <model> -ab <text> -headless -frames <frames>` on a data root holding the
// model's ROMs; none when a ROM is absent from the test data.
std::optional<Run> run_typed(const plena::test::TempDir& root, const EchoModel& model, const std::string& text,
                             int frames) {
  return plena::test::screen_run(
      root, model.roms, {model.id, "-ab", text}, frames, plena::cores::cpc::test::mode_1_capture,
      [&](const std::filesystem::path& bios) { return plena::cores::cpc::test::echo_glyphs(model, bios); });
}

// A program that waits for one key gets the one typed after RUN and goes on, on every model.
TEST(CpcKeyEchoProgram, AProgramWaitingForAKeyGetsTheOneTyped) {
  struct Case {
    const char* name;
    const EchoModel* model;
    std::string text;
  };
  const std::string inkey_69 = "10 IF INKEY(69)<>0 THEN 10\\n20 PRINT \"GOT\"\\nRUN\\na";
  const std::string inkey_string = "10 IF INKEY$=\"\" THEN 10\\n20 PRINT \"GOT\"\\nRUN\\nq";
  const std::vector<Case> cases = {
      {"464 INKEY(69)", &cpc_464, inkey_69},
      {"6128 INKEY(69)", &cpc_6128, inkey_69},
      {"6128 Plus INKEY(69)", &cpc_6128_plus, inkey_69},
      {"464 INKEY$", &cpc_464, inkey_string},
      {"6128 INKEY$", &cpc_6128, inkey_string},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plena::test::TempDir root;
    const auto result = run_typed(root, *c.model, c.text, 900);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the " << c.model->id << " ROMs";
    EXPECT_EQ(result->code, 0) << result->err;
    EXPECT_NE(std::find(result->screen.begin(), result->screen.end(), "GOT"), result->screen.end())
        << plena::test::joined(result->screen);
  }
}

// Generated texts typed into each echo program come out whole, in order, each key once; each
// seed picks the model. A failure names its seed and text; PLENUMBRA_TYPING_SEEDS=<n> runs n
// more seeds.
TEST(CpcKeyEchoProgram, EchoProgramsPrintEveryKeyTypedInOrder) {
  namespace echo = plena::cores::cpc::test;
  // Beside the programs the window's tests share, BASIC loops testing keys with INKEY(n),
  // which see a key only when they ask for it.
  std::vector<echo::EchoProgram> programs = echo::echo_programs();
  programs.push_back({"BASIC INKEY(n) over 16 keys", [](std::size_t) { return echo::inkey_loop_program(16); },
                      "abcdefghijklmnopABCDEFGHIJKLMNOP", 40});
  // A pass over 40 keys takes longer than a person's press and release: a key pressed again
  // at once, or the next, would fall in the pass that found the last.
  programs.push_back({"BASIC INKEY(n) over 40 keys", [](std::size_t) { return echo::inkey_loop_program(40); },
                      "abcdefghijklmnopqrstuvwxyz0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ", 70, 20});
  for (const echo::EchoProgram& program : programs) {
    for (const std::uint32_t seed : plena::test::typing_seeds({1, 2})) {
      const echo::EchoCase c = echo::echo_case(program, seed);
      SCOPED_TRACE(fmt::format("{} on {}, seed {}: {}", program.name, c.model->id, seed, c.text));
      const std::string typed = program.program(c.text.size());
      if (typed.empty()) PLENA_SKIP_ABSENT() << "pasmo is not installed";
      plena::test::TempDir root;
      const auto result =
          run_typed(root, *c.model, typed + c.text, 1500 + static_cast<int>(c.text.size()) * program.frames_per_key);
      if (!result) PLENA_SKIP_ABSENT() << "test data absent: the " << c.model->id << " ROMs";
      EXPECT_EQ(result->code, 0) << result->err;
      EXPECT_EQ(echo::printed_after(result->screen, "RUN", c.text.size()), c.text)
          << plena::test::joined(result->screen);
    }
  }
}

// A generated text of `alphabet`: each seed gives its length and characters, about one in
// three typed twice in a row, a key pressed again at once.
std::string doubled_text(std::uint32_t seed, std::string_view alphabet, std::size_t longest) {
  std::mt19937 random(seed);
  const std::size_t length = 8 + random() % (longest - 7);
  std::string text;
  while (text.size() < length) {
    const char character = alphabet[random() % alphabet.size()];
    text += character;
    if (random() % 3 == 0) text += character;
  }
  return text;
}

// The echo's printed text against the typed one, and the run's count of keys nothing read
// against the keys the echo missed.
void expect_echoed(const Run& run, const std::string& command, const std::string& text) {
  namespace echo = plena::cores::cpc::test;
  EXPECT_EQ(run.code, 0) << run.err;
  const std::string printed = echo::printed_after(run.screen, command, text.size());
  EXPECT_EQ(printed, text) << plena::test::joined(run.screen);
  EXPECT_EQ(plena::test::keys_reported_unread(run.err), plena::test::keys_missed(text, printed)) << run.err;
}

// A program run from disk that loads a file of its own and then echoes the keys INKEY$
// takes: the text typed after RUN"ECHO comes while the disk still reads ECHO, then BIG, and
// a key pressed again at once must come up where the firmware's scan sees it up. The 464
// has no drive.
TEST(CpcKeyEchoProgram, AProgramRunFromDiskThatLoadsAFileEchoesEveryKey) {
  std::string big(16000, '\0');
  for (std::size_t at = 0; at < big.size(); ++at) big[at] = static_cast<char>(at * 7);
  const auto disk = plena::media::test::cpc_data_disk(
      {{"ECHO    BAS",
        "10 MEMORY &3FFF:LOAD \"BIG\",&4000\r\n20 k$=INKEY$:IF k$=\"\" THEN 20\r\n30 PRINT k$;:GOTO 20\r\n"},
       {"BIG     BIN", plena::media::test::cpc_binary_file("BIG     BIN", 0x4000, big)}});
  const std::string_view alphabet = "abcxyzABCXYZ0189,.;:!?#$%&()*+-=/@[]<>";
  for (const std::uint32_t seed : plena::test::typing_seeds({1, 2, 3, 4})) {
    const EchoModel& model = seed % 2 == 0 ? cpc_6128 : cpc_6128_plus;
    const std::string text = doubled_text(seed, alphabet, 40);
    SCOPED_TRACE(fmt::format("{}, seed {}: {}", model.id, seed, text));
    plena::test::TempDir root;
    const std::string typed = "RUN\"ECHO\n" + text;
    const auto result = plena::test::screen_run(
        root, model.roms, {model.id, root.write("echo.dsk", disk).string(), "-ab", typed},
        1500 + static_cast<int>(text.size()) * 15, plena::cores::cpc::test::mode_1_capture,
        [&](const std::filesystem::path& bios) { return plena::cores::cpc::test::echo_glyphs(model, bios); });
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the " << model.id << " ROMs";
    expect_echoed(*result, "RUN\"ECHO", text);
  }
}

// A .cdt holding one binary file in one block, as the firmware saves it: its header record,
// then its data record.
std::vector<std::uint8_t> cpc_tape(std::string_view name, std::uint16_t address, std::span<const std::uint8_t> code) {
  std::vector<std::uint8_t> header(64, 0);
  std::copy(name.begin(), name.end(), header.begin());
  const auto word = [&](std::size_t at, std::size_t value) {
    header[at] = static_cast<std::uint8_t>(value);
    header[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  header[16] = 1;     // the block's number
  header[17] = 0xFF;  // the last block
  header[18] = 2;     // binary
  word(19, code.size());
  word(21, address);
  header[23] = 0xFF;  // the first block
  word(24, code.size());
  word(26, address);  // where it starts
  const std::vector<plena::media::DataBlock> blocks = {plena::cores::cpc::encode_tape_record(0x2C, header),
                                                       plena::cores::cpc::encode_tape_record(0x16, code)};
  return plena::media::write_cpc_tzx({}, blocks).value_or(std::vector<std::uint8_t>{});
}

// Machine code at 0x4000 that prints '>' and then each character KM READ CHAR takes from the
// firmware's key buffer, after `wait_frames` frames (MC WAIT FLYBACK) with no read at all.
std::vector<std::uint8_t> read_char_echo(unsigned wait_frames) {
  const auto image = plena::test::assemble_z80(fmt::format(R"(
        org 0x4000
        ld a,'>'
        call 0xbb5a
        ld b,{}
wait:   push bc
        call 0xbd19
        pop bc
        djnz wait
next:   call 0xbb09
        jr nc,next
        call 0xbb5a
        jr next
)",
                                                           wait_frames));
  if (!image) return {};
  return {image->begin() + 0x4000, image->end()};
}

// A program loaded from tape by RUN"! that echoes the keys it asks the firmware for gets the
// first key typed after its load, whether it asks at once or two seconds later: the
// firmware's own look for ESC while the tape plays is not a program reading the keys. Each
// seed picks the model, and the 6128s are told |TAPE first.
TEST(CpcKeyEchoProgram, AProgramLoadedFromTapeEchoesEveryKeyFromTheFirst) {
  const EchoModel cpc_464_plus{"cpc-464-plus", {"plus_en.bin", "cpc6128.rom"}, "cpc6128.rom"};
  const std::vector<const EchoModel*> models = {&cpc_464, &cpc_6128, &cpc_464_plus, &cpc_6128_plus};
  const std::string_view alphabet = "abcwxyzABCWXYZ0129 ;:,.";
  for (const std::uint32_t seed : plena::test::typing_seeds({1, 2, 3, 4})) {
    const EchoModel& model = *models[seed % models.size()];
    const unsigned wait_frames = seed % 2 == 0 ? 100 : 1;
    const std::string text = doubled_text(seed, alphabet, 30);
    SCOPED_TRACE(fmt::format("{}, {} frames before the first read, seed {}: {}", model.id, wait_frames, seed, text));
    const std::vector<std::uint8_t> code = read_char_echo(wait_frames);
    if (code.empty()) PLENA_SKIP_ABSENT() << "pasmo is not installed";
    plena::test::TempDir root;
    const std::vector<std::uint8_t> tape = cpc_tape("ECHO", 0x4000, code);
    const std::string to_tape =
        model.id == std::string_view("cpc-6128") || model.id == std::string_view("cpc-6128-plus") ? "|TAPE\n" : "";
    const auto result = plena::test::screen_run(
        root, model.roms, {model.id, root.write("echo.cdt", tape).string(), "-ab", to_tape + "RUN\"!\n" + text},
        1200 + static_cast<int>(text.size()) * 15, plena::cores::cpc::test::mode_1_capture,
        [&](const std::filesystem::path& bios) { return plena::cores::cpc::test::echo_glyphs(model, bios); });
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the " << model.id << " ROMs";
    // The program starts on a cleared screen, its '>' in the top left corner.
    constexpr std::size_t columns = plena::cores::cpc::test::echo_columns;
    std::string shown;
    for (const std::string& row : result->screen)
      shown += row + std::string(columns - std::min(row.size(), columns), ' ');
    ASSERT_EQ(shown.substr(0, 1), ">") << plena::test::joined(result->screen);
    const std::string printed = shown.substr(1, text.size());
    EXPECT_EQ(result->code, 0) << result->err;
    EXPECT_EQ(printed, text) << plena::test::joined(result->screen);
    EXPECT_EQ(plena::test::keys_reported_unread(result->err), plena::test::keys_missed(text, printed)) << result->err;
  }
}

// Programs that open a file of their disk on every pass of their loop and test for the A key
// with INKEY(n) between two opens get every A typed: the disk is at work only while its
// controller is at a command, however often the program comes back to it, and also when the
// program looks for the key only for a fifth of a second after each open.
TEST(CpcKeyEchoProgram, AProgramReadingItsDiskOnEveryPassGetsTheKeys) {
  struct Case {
    const char* name;
    std::string program;
  };
  const std::vector<Case> cases = {
      {"a key tested once a pass",
       "10 IF INKEY(69)=0 THEN PRINT \"a\";:WHILE INKEY(69)=0:WEND\r\n20 OPENIN \"D\":CLOSEIN:GOTO 10\r\n"},
      {"a key tested for a fifth of a second after each open",
       "10 OPENIN \"D\":CLOSEIN:t=TIME\r\n20 IF INKEY(69)=0 THEN PRINT \"a\";:WHILE INKEY(69)=0:WEND\r\n"
       "30 IF TIME-t<60 THEN 20 ELSE 10\r\n"},
  };
  for (const Case& c : cases) {
    const auto disk = plena::media::test::cpc_data_disk({{"ECHO    BAS", c.program}, {"D          ", "data\x1a"}});
    for (const EchoModel* model : {&cpc_6128, &cpc_6128_plus}) {
      SCOPED_TRACE(fmt::format("{} on the {}", c.name, model->id));
      const std::string text = "aaaaaa";
      plena::test::TempDir root;
      const auto result = plena::test::screen_run(
          root, model->roms, {model->id, root.write("echo.dsk", disk).string(), "-ab", "RUN\"ECHO\n" + text}, 3000,
          plena::cores::cpc::test::mode_1_capture,
          [&](const std::filesystem::path& bios) { return plena::cores::cpc::test::echo_glyphs(*model, bios); });
      if (!result) PLENA_SKIP_ABSENT() << "test data absent: the " << model->id << " ROMs";
      expect_echoed(*result, "RUN\"ECHO", text);
    }
  }
}

// A BASIC loop testing 78 keys in turn with INKEY(n), two thirds of a second a pass, gets
// every key typed, capitals and shifted symbols among them: a key stays down until a pass
// has tested it and up until a pass has seen it up. Each seed picks the model.
TEST(CpcKeyEchoProgram, ALoopTestingEveryKeyInTurnGetsEachKeyTyped) {
  const std::string_view alphabet =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()*+-=/?@[]<>;:,.";
  const std::vector<const EchoModel*> models = {&cpc_464, &cpc_6128, &cpc_6128_plus};
  for (const std::uint32_t seed : plena::test::typing_seeds({1, 2, 3})) {
    const EchoModel& model = *models[seed % models.size()];
    const std::string text = doubled_text(seed, alphabet, 30);
    SCOPED_TRACE(fmt::format("{}, seed {}: {}", model.id, seed, text));
    plena::test::TempDir root;
    const std::string typed = plena::cores::cpc::test::every_key_loop_program(text.size()) + text;
    const auto result = run_typed(root, model, typed, 3000 + static_cast<int>(text.size()) * 120);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the " << model.id << " ROMs";
    expect_echoed(*result, "RUN", text);
  }
}

// CAPS LOCK and SHIFT LOCK on before the text, as a program left them, and an INKEY$ echo
// that looks for a key only now and then: small letters, capitals and digits come out as
// typed, each lock toggled first as a press of its own, held until the firmware took it and
// let go until it read it, however long the program takes to read; no key counts unread.
TEST(CpcKeyEchoProgram, MixedCaseTypedWithTheLocksOnComesOutAsTyped) {
  const std::string_view alphabet = "abcxyzABCXYZ0189";
  const std::vector<std::pair<const EchoModel*, std::string>> models = {{&cpc_464, "&B4E7"}, {&cpc_6128, "&B631"}};
  for (const std::uint32_t seed : plena::test::typing_seeds({1, 2, 3, 4})) {
    const auto& [model, locks] = models[seed % models.size()];
    const std::string text = doubled_text(seed, alphabet, 24);
    const std::string delay = std::to_string(((seed - 1) % 4 + 1) * 150);
    SCOPED_TRACE(fmt::format("{}, seed {}: {}", model->id, seed, text));
    plena::test::TempDir root;
    const std::string typed = "POKE " + locks + "," + (seed % 2 == 0 ? "255" : "0") + ":POKE " + locks +
                              "+1,255\n10 k$=INKEY$:IF k$=\"\" THEN FOR d=1 TO " + delay +
                              ":NEXT:GOTO 10\n20 PRINT k$;:GOTO 10\nRUN\n" + text;
    const auto result = run_typed(root, *model, typed, 2500 + static_cast<int>(text.size()) * 60);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the " << model->id << " ROMs";
    expect_echoed(*result, "RUN", text);
  }
}

// Readers whose pass over the keys is slow, and the plain loop on the 464 fed doubled keys:
// a key stays down until a pass found it and up until a pass found it up, however long the
// pass, and the count names exactly the keys the program missed. A pass longer than the three
// seconds a key waits has keys given up, a capital as a plain key, and the text still ends.
// Each seed picks the model where the reader does not name one; seed 0 is a reader's own
// text.
TEST(CpcKeyEchoProgram, SlowPassesOverEveryKeyGetEachKeyTyped) {
  namespace echo = plena::cores::cpc::test;
  struct Reader {
    const char* name;
    std::string program;
    const EchoModel* model;  // none: each seed picks one
    int frames_per_key;
    std::string text = {};  // typed before the seeds' texts, where given
    bool gets_every_key = true;
  };
  const std::vector<Reader> readers = {
      {"INKEY(n) over 78 keys, FOR d=1 TO 9 before each (1.2 s a pass)", echo::every_key_loop_program(0, 9), nullptr,
       200},
      {"INKEY(n) over 78 keys, FOR d=1 TO 25 before each (2.8 s a pass)", echo::every_key_loop_program(0, 25), nullptr,
       450},
      {"KM TEST KEY over 78 keys, two flybacks after each (1.5 s a pass)",
       echo::poked_code_program(echo::key_test_loop_code, ""), nullptr, 250},
      {"INKEY(n) over 78 keys on the 464 (0.7 s a pass)", echo::every_key_loop_program(0), &cpc_464, 120, "rqqvv44s"},
      // Slower than a key waits: a look at Q, A, O and P every 3 s and more, no release wait.
      {"INKEY(n) of QAOP after FOR d=1 TO 3000 (over 3 s a pass)",
       "10 DIM n(3):n(0)=67:n(1)=69:n(2)=34:n(3)=27:c$=\"qaop\":s$=\"QAOP\"\n20 FOR d=1 TO 3000:NEXT\n"
       "30 FOR i=0 TO 3:t=INKEY(n(i)):IF t=0 THEN PRINT MID$(c$,i+1,1);\n"
       "40 IF t=32 THEN PRINT MID$(s$,i+1,1);\n50 NEXT:GOTO 20\nRUN\n",
       nullptr, 450, "qaopQAOPqqaa", false},
  };
  const std::string_view alphabet = "abcdefghijklmnopqrstuvwxyzABCXYZ0123456789!#$%&()*+-=/?@[]<>;:,.";
  const std::vector<const EchoModel*> models = {&cpc_464, &cpc_6128, &cpc_6128_plus};
  for (const Reader& reader : readers) {
    if (reader.program.empty()) PLENA_SKIP_ABSENT() << "pasmo is not installed";
    std::vector<std::uint32_t> seeds = plena::test::typing_seeds({1, 2});
    if (!reader.text.empty()) seeds.insert(seeds.begin(), 0);
    for (const std::uint32_t seed : seeds) {
      const EchoModel& model = reader.model != nullptr ? *reader.model : *models[seed % models.size()];
      const std::string text = seed == 0 ? reader.text : doubled_text(seed, alphabet, 14);
      SCOPED_TRACE(fmt::format("{} on the {}, seed {}: {}", reader.name, model.id, seed, text));
      plena::test::TempDir root;
      const auto result =
          run_typed(root, model, reader.program + text, 3000 + static_cast<int>(text.size()) * reader.frames_per_key);
      if (!result) PLENA_SKIP_ABSENT() << "test data absent: the " << model.id << " ROMs";
      if (reader.gets_every_key) {
        expect_echoed(*result, "RUN", text);
        continue;
      }
      EXPECT_EQ(result->code, 0) << result->err;
      const std::string printed = echo::printed_after(result->screen, "RUN", text.size());
      EXPECT_EQ(plena::test::keys_reported_unread(result->err), plena::test::keys_missed(text, printed))
          << result->err << "\n"
          << plena::test::joined(result->screen);
    }
  }
}

// A loop testing 17 keys with INKEY(n) after a pause whose pass is close to the three seconds a
// key waits: a key the typist gave up may still be found by the next pass while the firmware's
// key map shows it down, and the count is exactly the keys the program missed.
TEST(CpcKeyEchoProgram, APassNearTheKeysWaitCountsOnlyTheKeysMissed) {
  namespace echo = plena::cores::cpc::test;
  struct Case {
    const EchoModel* model;
    int pause;
    std::string text;
  };
  const std::vector<Case> cases = {
      {&cpc_464, 2700, "mn2"},     {&cpc_6128, 2800, "QqrTT"}, {&cpc_464, 2800, "rTTq"},   {&cpc_464, 2600, "abba"},
      {&cpc_6128, 2900, "MMnn22"}, {&cpc_464, 3000, "qq1!1"},  {&cpc_6128, 3000, "ttTdd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("FOR d=1 TO {} on the {}: {}", c.pause, c.model->id, c.text));
    const std::string program = fmt::format(
        "10 DIM n(16):FOR i=0 TO 16:READ n(i):NEXT:c$=\"abcdefghmnqrt1234\":s$=\"ABCDEFGHMNQRT!@#$\"\n"
        "20 FOR d=1 TO {}:NEXT\n"
        "30 FOR i=0 TO 16:t=INKEY(n(i)):IF t=0 THEN PRINT MID$(c$,i+1,1);\n"
        "40 IF t=32 THEN PRINT MID$(s$,i+1,1);\n"
        "50 NEXT:GOTO 20\n"
        "60 DATA 69,54,62,61,58,53,52,44,38,46,67,50,51,64,65,57,56\nRUN\n",
        c.pause);
    plena::test::TempDir root;
    const auto result = run_typed(root, *c.model, program + c.text, 3000 + static_cast<int>(c.text.size()) * 450);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: the " << c.model->id << " ROMs";
    EXPECT_EQ(result->code, 0) << result->err;
    const std::string printed = echo::printed_after(result->screen, "RUN", c.text.size());
    EXPECT_EQ(plena::test::keys_reported_unread(result->err), plena::test::keys_missed(c.text, printed))
        << result->err << "\n"
        << plena::test::joined(result->screen);
  }
}

// A run that ends with keys still waiting says why, as every family does: a snapshot that
// sits with the interrupts off never brings the firmware to its prompt, and nothing there
// reads the keyboard.
TEST(CpcKeyEchoProgram, KeysLeftWaitingSayTheMachineNeverCameToItsPrompt) {
  plena::test::TempDir root;
  if (!plena::test::copy_testdata_roms(root / "bios", cpc_6128.roms)) {
    PLENA_SKIP_ABSENT() << "test data absent: the cpc-6128 ROMs";
  }
  // Version 1, 64 KB, the program counter on DI / JR $ at 0x4000.
  std::vector<char> sna(256 + 64 * 1024, 0);
  const std::string magic = "MV - SNA";
  std::copy(magic.begin(), magic.end(), sna.begin());
  sna[0x10] = 1;
  sna[0x21] = 0x00, sna[0x22] = static_cast<char>(0xC0);  // SP
  sna[0x23] = 0x00, sna[0x24] = 0x40;                     // PC
  sna[0x6B] = 64;
  const char loop[] = {static_cast<char>(0xF3), 0x18, static_cast<char>(0xFE)};
  std::copy(std::begin(loop), std::end(loop), sna.begin() + 256 + 0x4000);
  std::ofstream(root / "loop.sna", std::ios::binary).write(sna.data(), static_cast<std::streamsize>(sna.size()));
  const auto outcome = plena::test::run_executable(
      PLENUMBRA_EXE, plena::test::headless_run_arguments({"cpc-6128", (root / "loop.sna").string(), "-ab", "x"}, 600,
                                                         root.path(), "final"));
  EXPECT_EQ(outcome.code, 4) << outcome.err;
  EXPECT_NE(outcome.err.find("texto del arranque: no se tipeo entero: la maquina no llego al prompt del BASIC"),
            std::string::npos)
      << outcome.err;
}

}  // namespace
