// A program typed into a Spectrum's own editor and the same program written straight into
// its memory must leave the same bytes between PROG and VARS, on every model with its real
// ROMs. Besides a table of cases, programs are generated from a seed.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cores/spectrum/basic_text.hpp"
#include "cores/spectrum/spectrum_host.hpp"
#include "cores/spectrum/spectrum_messages.hpp"
#include "support/testdata.hpp"

namespace plena::cores::spectrum {
namespace {

constexpr std::uint32_t sysvar_vars = 23627;
constexpr std::uint32_t sysvar_prog = 23635;

struct Model {
  const char* id;
  std::vector<const char*> roms;
  // A ROM the model names otherwise than the test data: its name there and the model's.
  std::pair<const char*, const char*> alias = {};
};

const std::vector<Model>& models() {
  static const std::vector<Model> all = {
      {"zx-spectrum-16k", {"spectrum.rom"}},
      {"zx-spectrum-48k", {"spectrum.rom"}},
      {"zx-spectrum-128k", {"zx128_0.rom", "zx128_1.rom"}},
      {"zx-spectrum-plus2", {"zxp2_0.rom", "zxp2_1.rom"}},
      {"zx-spectrum-plus2a", {"40092.ic7", "40093.ic8"}},
      {"zx-spectrum-plus3", {"40092.ic7", "40093.ic8"}},
      {"pentagon-128k", {"128p-0.rom", "zx128_1.rom", "trd503.rom"}, {"zx128_1.rom", "128p-1.rom"}},
      {"scorpion-zs256", {"scorp294.rom"}},
  };
  return all;
}

// What one job left: its status and the program area.
struct Stored {
  nlohmann::json status;
  std::vector<std::uint8_t> program;
};

// One machine of a model, kept for many programs: each is loaded over an emptied program.
class Session {
 public:
  explicit Session(const Model& model) {
    for (const char* name : model.roms) {
      const auto file = plena::test::testdata_file(std::string("roms/") + name);
      if (!file || !host_.add_rom_file(*file)) return;
    }
    if (model.alias.first != nullptr) host_.roms[model.alias.second] = host_.roms.at(model.alias.first);
    core_ = std::make_unique<test::SpectrumCore>(model.id, host_);
  }

  bool ready() const { return core_ && core_->status() == PLENA_STATUS_OK; }

  Stored load(const std::string& program, bool typed) {
    // Emptying through the injector keeps the machine at its prompt (NEW would take the
    // 128K models back to their menu).
    run_job("", R"({"method":"inject","new":true})");
    return run_job(program, typed ? R"({"method":"type"})" : R"({"method":"inject"})");
  }

  // Loads a program over what is in memory, with the options given.
  Stored run_job(const std::string& program, const char* options) {
    Stored stored;
    // A typed job ends once its last line is in; the 128K editors then still redraw before
    // they wait for keys again, and only there may a program be written. (At power-on the
    // first job itself brings the machine to its prompt.)
    SpectrumCoreMachine& machine = core_->machine();
    for (int frame = 0; frame < 500 && machine.machine.frame > 0 && !machine.at_basic_prompt(machine.editor128());
         ++frame) {
      core_->run_frames(1);
    }
    if (core_->api().basic_load(core_->get(), program.c_str(), options) != PLENA_STATUS_OK) {
      stored.status = {{"error", core_->error()}};
      return stored;
    }
    // The job ends by itself: done, or failed with its reason. The bound only keeps a
    // machine that hangs from hanging the test.
    for (int frame = 0; frame < 200000 && status()["outcome"] == "running"; ++frame) core_->run_frames(1);
    stored.status = status();
    for (std::uint32_t at = word(sysvar_prog); at < word(sysvar_vars); ++at) stored.program.push_back(peek(at));
    return stored;
  }

 private:
  nlohmann::json status() const { return nlohmann::json::parse(core_->text(core_->api().typing_status)); }
  std::uint8_t peek(std::uint32_t address) const {
    std::uint8_t value = 0;
    core_->api().peek(core_->get(), address, &value);
    return value;
  }
  std::uint16_t word(std::uint32_t address) const {
    return static_cast<std::uint16_t>(peek(address) | peek(address + 1) << 8);
  }

  test::SpectrumHost host_;
  std::unique_ptr<test::SpectrumCore> core_;
};

std::string hex(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (const std::uint8_t b : bytes) text += fmt::format("{:02X} ", b);
  return text;
}

// Valid BASIC programs from a seed: keywords in either case and spelling, DEF FN with
// parameters, strings holding quotes, operators and keyword text, REMs with colons,
// numbers in every form the ROM reads, long lines and trailing spaces.
class ProgramGenerator {
 public:
  explicit ProgramGenerator(std::uint32_t seed) : rng_(seed) {}

  std::string program() {
    std::string text;
    const unsigned lines = 2 + pick(7);
    unsigned number = 1 + pick(20);
    for (unsigned line = 0; line < lines; ++line) {
      std::string body;
      const unsigned statements = 1 + pick(pick(6) == 0 ? 9 : 3);
      for (unsigned s = 0; s < statements; ++s) {
        const bool last = s + 1 == statements;
        if (!body.empty()) body += pick(2) == 0 ? ": " : ":";
        body += last && pick(6) == 0 ? rem() : statement();
      }
      if (pick(5) == 0) body += std::string(1 + pick(2), ' ');
      text += fmt::format("{} {}\n", number, body);
      last_number_ = number;
      number += 1 + pick(pick(4) == 0 ? 3000 : 30);
      if (number > 9999) break;
    }
    return text;
  }

  // A line after the program's last that the 128 editors would store otherwise, or almost
  // so: <=, >= or <> inside a string or a REM, a long line about the longest they take.
  // Drawn from a generator of its own, so that the program before it is the seed's as ever.
  std::string changed_line(std::uint32_t seed) const {
    std::mt19937 rng(seed ^ 0x5EEDu);
    const auto pick = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    const unsigned number = last_number_ + 1 + pick(5);
    if (pick(2) == 0 || number > 9999) return {};
    static const std::vector<std::string> pieces = {"a<=b", "c>=d", "e<>f", "<=",   ">=", "<>",  "a< =b",
                                                    "x=>y", "p><q", "=<",   "HOLA", " ",  "1e3", ":"};
    const auto text = [&](std::size_t length) {
      std::string out;
      while (out.size() < length) out += pieces[pick(static_cast<unsigned>(pieces.size()))];
      return out.substr(0, length);
    };
    switch (pick(4)) {
      case 0: return fmt::format("{} REM {}\n", number, text(1 + pick(30)));
      case 1: return fmt::format("{} PRINT \"{}\";1\n", number, text(1 + pick(30)));
      case 2: return fmt::format("{} REM {}\n", number, std::string(440 + pick(40), 'y'));
      default: {
        std::string sum = "a";
        for (unsigned terms = 215 + pick(30); terms > 0; --terms) sum += pick(2) == 0 ? "+a" : "-1";
        return fmt::format("{} LET a={}\n", number, sum);
      }
    }
  }

 private:
  unsigned pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }
  template <typename T>
  const T& one_of(const std::vector<T>& choices) {
    return choices[pick(static_cast<unsigned>(choices.size()))];
  }
  std::string keyword(std::string_view text) {
    std::string out(text);
    if (pick(3) == 0) std::transform(out.begin(), out.end(), out.begin(), [](char c) { return std::tolower(c); });
    if (out.size() == 5 && (out == "GO TO" || out == "go to") && pick(2) == 0) out.erase(2, 1);
    if (out.size() == 6 && (out == "GO SUB" || out == "go sub") && pick(2) == 0) out.erase(2, 1);
    return out;
  }
  std::string space() { return pick(4) == 0 ? "" : " "; }

  std::string number() {
    switch (pick(9)) {
      case 0: return std::to_string(pick(10));
      case 1: return std::to_string(pick(65536));
      case 2: return std::to_string(65536 + pick(2000000));
      case 3: return fmt::format("{}.{}", pick(100), pick(1000));
      case 4: return fmt::format(".{}", 1 + pick(999));
      case 5:
        return fmt::format("{}{}{}{}", 1 + pick(9), one_of<std::string>({"e", "E"}),
                           one_of<std::string>({"", "-", "+"}), pick(30));
      case 6: return fmt::format("{}.{}e{}", pick(10), pick(100), pick(9));
      case 7: {
        std::string digits = "1";
        for (unsigned i = pick(12); i > 0; --i) digits += pick(2) == 0 ? '0' : '1';
        return keyword("BIN") + " " + digits;
      }
      default: return "0." + std::string(pick(3), '0') + std::to_string(1 + pick(99));
    }
  }
  std::string variable() {
    static const std::vector<std::string> names = {"a", "b", "x", "y", "n", "q1", "z9", "k"};
    return one_of(names);
  }
  std::string string_literal() {
    static const std::vector<std::string> pieces = {
        "HOLA",  "a+b",  "x*2", "1/3", "a=b", "c<d", "e>f", " ", "12.5", ",", ";", ":",   "'",  "PRINT",
        "go to", "\"\"", "?",   "(",   ")",   "-",   "!",   "#", "$",    "%", "&", "1e3", "REM"};
    std::string text = "\"";
    for (unsigned i = pick(5); i > 0; --i) text += one_of(pieces);
    return text + "\"";
  }
  std::string term(int depth) {
    switch (pick(depth > 1 ? 3 : 8)) {
      case 0:
      case 1: return number();
      case 2: return variable();
      case 3: return "(" + expression(depth + 1) + ")";
      case 4: return keyword(one_of<std::string>({"INT", "ABS", "SGN", "SQR", "PEEK", "NOT"})) + " " + number();
      case 5: return keyword("LEN") + " " + string_literal();
      case 6: return keyword("FN") + " " + std::string(1, static_cast<char>('a' + pick(3))) + "(" + number() + ")";
      default: return keyword(one_of<std::string>({"PI", "RND"}));
    }
  }
  std::string expression(int depth = 0) {
    std::string text = term(depth);
    for (unsigned i = pick(3); i > 0; --i) {
      const std::string op = one_of<std::string>({"+", "-", "*", "/", "^", "=", "<", ">", "<=", ">=", "<>"});
      text += space() + op + space() + term(depth);
    }
    return text;
  }
  std::string def_fn() {
    const char name = static_cast<char>('a' + pick(3));
    std::string parameters;
    std::string body;
    for (unsigned i = 1 + pick(3); i > 0; --i) {
      const char parameter = static_cast<char>('p' + pick(8));
      if (!parameters.empty()) parameters += pick(2) == 0 ? "," : ", ";
      if (pick(4) == 0) {
        parameters += fmt::format("{}$", parameter);
      } else {
        parameters += parameter;
        body += std::string(body.empty() ? "" : "+") + parameter;
      }
    }
    if (body.empty()) body = number();
    if (pick(2) == 0) body += "*" + number();
    return fmt::format("{} {}({})={}", keyword("DEF FN"), name, parameters, body);
  }
  std::string statement() {
    switch (pick(12)) {
      case 0: {
        std::string items = pick(2) == 0 ? string_literal() : expression();
        for (unsigned i = pick(3); i > 0; --i) {
          items += one_of<std::string>({";", ",", "'"}) + (pick(2) == 0 ? string_literal() : expression());
        }
        return keyword("PRINT") + " " + items;
      }
      case 1: return keyword("LET") + " " + variable() + space() + "=" + space() + expression();
      case 2: return keyword("LET") + " " + std::string(1, static_cast<char>('a' + pick(26))) + "$=" + string_literal();
      case 3: return def_fn();
      case 4: return def_fn();
      case 5:
        return keyword("IF") + " " + expression() + " " + keyword("THEN") + " " + keyword("PRINT") + " " + expression();
      case 6: return keyword(one_of<std::string>({"GO TO", "GO SUB", "RESTORE"})) + " " + std::to_string(pick(9999));
      case 7: return keyword("POKE") + " " + std::to_string(23296 + pick(256)) + "," + std::to_string(pick(256));
      case 8: {
        std::string items = number();
        for (unsigned i = pick(4); i > 0; --i) items += "," + (pick(3) == 0 ? string_literal() : number());
        return keyword("DATA") + " " + items;
      }
      case 9:
        return keyword("FOR") + " " + std::string(1, static_cast<char>('i' + pick(3))) + "=" + number() + " " +
               keyword("TO") + " " + number() + (pick(2) == 0 ? " " + keyword("STEP") + " " + number() : "");
      case 10:
        return keyword(one_of<std::string>({"BORDER", "PAUSE", "RANDOMIZE", "INK", "PAPER"})) + " " +
               std::to_string(pick(8));
      default: return keyword("BEEP") + " " + number() + "," + number();
    }
  }
  std::string rem() {
    static const std::vector<std::string> pieces = {"abc", " ",  ":", "PRINT \"x\"", " GO TO 10",   "LET a=1",
                                                    "1e3", "\"", "x", "::",          "hola que tal"};
    // A space ends the keyword: REMark would be letters, not REM.
    std::string text = keyword("REM") + " ";
    for (unsigned i = pick(6); i > 0; --i) text += one_of(pieces);
    return text;
  }

  std::mt19937 rng_;
  unsigned last_number_ = 0;
};

// The first line stored otherwise, typed against injected; empty when they are the same.
std::string first_difference(const std::vector<std::uint8_t>& typed, const std::vector<std::uint8_t>& injected) {
  if (typed == injected) return {};
  const auto typed_lines = split_program_lines(typed);
  const auto injected_lines = split_program_lines(injected);
  for (std::size_t i = 0; i < std::max(typed_lines.size(), injected_lines.size()); ++i) {
    const auto bytes = [i](const std::vector<ProgramLine>& lines) {
      return i < lines.size() ? fmt::format("{} {}", lines[i].number, hex({lines[i].text.begin(), lines[i].text.end()}))
                              : std::string("(none)");
    };
    if (bytes(typed_lines) != bytes(injected_lines)) {
      return fmt::format("typed    {}\ninjected {}", bytes(typed_lines), bytes(injected_lines));
    }
  }
  return fmt::format("typed    {}\ninjected {}", hex(typed), hex(injected));
}

bool has_128k_editor(const Model& model) {
  return std::string_view(model.id) != "zx-spectrum-16k" && std::string_view(model.id) != "zx-spectrum-48k";
}

// What a 128 editor would store otherwise than written: the typed method leaves the line
// out, naming it, before anything is typed.
bool typed_128k_refusal(const nlohmann::json& detail) {
  return detail == msg::sign_before_name_128k || detail == msg::operator_in_text_128k ||
         detail == msg::line_too_long_128k;
}

// The program's text without the lines of the given source line numbers (1-based).
std::string without_lines(const std::string& program, const std::vector<std::uint64_t>& left_out) {
  std::string kept;
  std::uint64_t source_line = 0;
  for (std::size_t start = 0; start < program.size();) {
    const std::size_t end = std::min(program.find('\n', start), program.size());
    if (std::find(left_out.begin(), left_out.end(), ++source_line) == left_out.end()) {
      kept += program.substr(start, end - start) + "\n";
    }
    start = end + 1;
  }
  return kept;
}

// Runs each program injected and typed on one model, over an emptied program each time:
// both must load it and leave the same bytes. Injection stores every line; typing leaves
// out, on the 128 editors only, the lines those editors would change, and stores the rest
// as injection stores them. A failure names the model and the case.
void expect_same_bytes(const Model& model, const std::vector<std::pair<std::string, std::string>>& programs) {
  auto session = std::make_unique<Session>(model);
  if (!session->ready()) PLENA_SKIP_ABSENT() << "test data absent for " << model.id;
  for (const auto& [name, program] : programs) {
    SCOPED_TRACE(fmt::format("{} {}:\n{}", model.id, name, program));
    const Stored injected = session->load(program, false);
    const Stored typed = session->load(program, true);
    // A typed job that stopped may leave a line in the editor: the next case starts afresh.
    if (typed.status["outcome"] != "done") session = std::make_unique<Session>(model);
    ASSERT_EQ(injected.status["outcome"], "done") << injected.status.dump();
    ASSERT_FALSE(injected.program.empty());
    EXPECT_EQ(injected.status["issues"], nlohmann::json::array()) << injected.status.dump();
    EXPECT_EQ(typed.status["outcome"], "done") << typed.status.dump();
    std::vector<std::uint64_t> left_out;
    for (const auto& issue : typed.status["issues"]) {
      EXPECT_TRUE(has_128k_editor(model) && typed_128k_refusal(issue["detail"])) << issue.dump();
      left_out.push_back(issue["line"].get<std::uint64_t>());
    }
    const Stored expected = left_out.empty() ? injected : session->load(without_lines(program, left_out), false);
    EXPECT_EQ(first_difference(typed.program, expected.program), "");
  }
}

class EveryModel : public ::testing::TestWithParam<Model> {};

void PrintTo(const Model& model, std::ostream* out) { *out << model.id; }

std::string model_name(const ::testing::TestParamInfo<Model>& info) {
  std::string name = info.param.id;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// The bytes the ROM owns (the slots of DEF FN parameters, the hidden numbers) and the
// editors' own forms (a trailing space on the 128K editors) come out the same either way.
TEST_P(EveryModel, TheCasesStoreTheSameBytes) {
  expect_same_bytes(GetParam(), {
                                    {"def_fn", "10 DEF FN a(x)=x+1\n20 PRINT FN a(1)\n"},
                                    {"def_fn_short", "10 DEF FN a(x)=x\n"},
                                    {"def_fn_parameters", "10 DEF FN b(x,y$,z)=x+z\n"},
                                    {"def_fn_spaced", "10 DEF FN b(x , y)=x: DEF FN c( u)=u*2: PRINT 7\n"},
                                    {"trailing_space", "40 PRINT \"dbl\";1 \n50 PRINT a  \n60 REM hi   \n"},
                                    {"numbers", "10 PRINT 1.5;.5;0.25;1e3;2E-2;65536;BIN 101;3.14159\n"},
                                    {"rem_colon", "10 REM a: b\n"},
                                });
}

// What the 128 editors store otherwise than written, found typing each case on the real
// ROMs: a name that no space ends, and that is no keyword, overtakes a < or > typed right
// before it (`1<n` reaches BASIC as `1n<`); <=, >= and <> become their tokens inside a
// string or a REM; past 463 typed characters the editor overruns its buffers. The typed
// method leaves such a line out on those models, naming it; injection stores every line as
// the tokeniser reads it, and the 48K editor takes every line as written.
TEST_P(EveryModel, TheTypedMethodLeavesOutWhatA128EditorWouldChange) {
  const std::string long_rem = "35 REM " + std::string(456, 'x');  // typed: 35, a space, rem, a space, the text
  const std::string long_string = "35 PRINT \"" + std::string(452, 'x') + "\"";
  // The lines by the refusal they get on the 128 editors; empty: taken as written.
  const std::vector<std::pair<std::string_view, std::vector<std::string>>> groups = {
      {msg::sign_before_name_128k,
       {"35 LET k = 1 <n", "35 LET k=1<n", "35 LET k=1 >n", "35 LET k=1<q1: PRINT 1", "35 LET k=a$>b$",
        "35 LET k=1<abcdefghi "}},
      {msg::operator_in_text_128k, {"35 REM a<=b", "35 REM a>=b", "35 PRINT 1: REM <>", "35 PRINT \"a<>b\""}},
      {msg::line_too_long_128k, {long_rem + "x", long_string + ";1"}},
      {{},
       {"35 LET k=1 <1", "35 LET k = 1 =n", "35 LET k=1 < n", "35 LET k=1<n ", "35 LET k=1<abcdefgh +1",
        "35 LET k=1<PI", "35 LET k=1<>n", "35 PRINT \"1<n\"", "35 REM 1<n", "35 REM a< =b", "35 REM a=<b a=>b a><b",
        "35 PRINT \"a<\";\"=\"", long_rem, long_string}},
  };
  const Model& model = GetParam();
  auto session = std::make_unique<Session>(model);
  if (!session->ready()) PLENA_SKIP_ABSENT() << "test data absent for " << model.id;
  for (const auto& [refusal, lines] : groups) {
    for (const std::string& line : lines) {
      SCOPED_TRACE(fmt::format("{} {}", model.id, line));
      const std::string program = fmt::format("10 PRINT 1\n{}\n40 PRINT 4\n", line);
      const Stored injected = session->load(program, false);
      const Stored typed = session->load(program, true);
      if (typed.status["outcome"] != "done") session = std::make_unique<Session>(model);
      const bool left_out = !refusal.empty() && has_128k_editor(model);
      const nlohmann::json issues =
          left_out ? nlohmann::json::array({{{"line", 2}, {"code", "syntax"}, {"detail", std::string(refusal)}}})
                   : nlohmann::json::array();
      EXPECT_EQ(injected.status["outcome"], "done") << injected.status.dump();
      EXPECT_EQ(injected.status["issues"], nlohmann::json::array()) << injected.status.dump();
      EXPECT_EQ(split_program_lines(injected.program).size(), 3u);
      EXPECT_EQ(typed.status["outcome"], "done") << typed.status.dump();
      EXPECT_EQ(typed.status["issues"], issues) << typed.status.dump();
      const Stored expected = left_out ? session->load("10 PRINT 1\n40 PRINT 4\n", false) : injected;
      EXPECT_EQ(first_difference(typed.program, expected.program), "");
    }
  }
}

// Seeds a long run found faults with, now passing: at first 1 to 4 (the tokeniser, injection
// and the comparison); then those whose programs the typer lost keys of (REM text with colons
// and long lines on the 48K editor, lines that lost a digit or ran into the next on the 128K
// editors); then those with a < or > the 128K editors would move past a name, and the seeds
// after them, whose lines those editors refused while they still held that sign.
const std::vector<std::uint32_t> fixed_seeds = {
    1,    2,    3,    4,    1005, 1007, 1011, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024,
    1029, 1033, 1034, 1035, 1036, 1037, 1038, 1047, 1050, 1051, 1052, 1056, 1057, 1058, 1181, 1197, 1198, 1199, 1248,
    1354, 1355, 1356, 1357, 1358, 1359, 1360, 1378, 1387, 1400, 1401, 1402, 1403, 1404, 1405, 1454, 1455, 1476, 1478};

std::vector<std::uint32_t> seeds_to_run() {
  std::vector<std::uint32_t> seeds = fixed_seeds;
  // A long run: PLENUMBRA_BASIC_SEEDS=N tries seeds 1000 to 1000 + N - 1 as well.
  if (const char* extra = std::getenv("PLENUMBRA_BASIC_SEEDS")) {
    const unsigned long count = std::strtoul(extra, nullptr, 10);
    for (unsigned long i = 0; i < count; ++i) {
      const auto seed = static_cast<std::uint32_t>(1000 + i);
      if (std::find(seeds.begin(), seeds.end(), seed) == seeds.end()) seeds.push_back(seed);
    }
  }
  return seeds;
}

std::vector<std::pair<std::string, std::string>> generated(const std::vector<std::uint32_t>& seeds) {
  std::vector<std::pair<std::string, std::string>> programs;
  for (const std::uint32_t seed : seeds) {
    ProgramGenerator generator(seed);
    std::string program = generator.program();
    programs.emplace_back(fmt::format("seed {}", seed), program + generator.changed_line(seed));
  }
  return programs;
}

TEST_P(EveryModel, GeneratedProgramsStoreTheSameBytes) { expect_same_bytes(GetParam(), generated(seeds_to_run())); }

INSTANTIATE_TEST_SUITE_P(SpectrumBasicSameBytes, EveryModel, ::testing::ValuesIn(models()), model_name);

// What fits is what the machine can take. Written in, a program may leave exactly BASIC's
// 80 spare bytes above the stack. Typed, each line goes in while the edit line still holds
// it: the 16K's own editor takes a last line 79 bytes shorter, and one byte more it refuses
// with "G No room for line". Each method draws its line before the machine has started, and
// again at the prompt; what it takes goes in whole.
TEST(SpectrumBasicFit, EachMethodTakesWhatTheEditorTakesAndNoMore) {
  std::string filler;
  for (int line = 1; line <= 81; ++line) filler += fmt::format("{} REM {}\n", line, std::string(100, 'x'));
  struct Case {
    const char* method;
    int length;  // of the last line's REM text
    bool fits;
  };
  const nlohmann::json no_room = nlohmann::json::parse(R"([{"line":0,"code":"memory","detail":""}])");
  for (const Case c :
       {Case{"type", 75, true}, Case{"type", 76, false}, Case{"inject", 154, true}, Case{"inject", 155, false}}) {
    const std::string last = fmt::format("9000 REM {}", std::string(c.length, 'y'));
    const std::string options = fmt::format(R"({{"method":"{}","on_syntax_error":"stop"}})", c.method);
    const auto expect_outcome = [&](const nlohmann::json& status) {
      EXPECT_EQ(status["outcome"], c.fits ? "done" : "failed") << status.dump();
      EXPECT_EQ(status["issues"], c.fits ? nlohmann::json::array() : no_room) << status.dump();
    };
    {
      SCOPED_TRACE(fmt::format("{} {} from power-on", c.method, c.length));
      test::SpectrumHost host;
      const auto rom = plena::test::testdata_file("roms/spectrum.rom");
      if (!rom || !host.add_rom_file(*rom)) PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
      test::SpectrumCore core("zx-spectrum-16k", host);
      ASSERT_EQ(core.status(), PLENA_STATUS_OK);
      const std::string program = filler + last + "\n";
      ASSERT_EQ(core.api().basic_load(core.get(), program.c_str(), options.c_str()), PLENA_STATUS_OK);
      const auto status = [&] { return nlohmann::json::parse(core.text(core.api().typing_status)); };
      if (!c.fits) {
        expect_outcome(status());  // before the first frame
      } else {
        for (int frame = 0; frame < 200000 && status()["outcome"] == "running"; ++frame) core.run_frames(1);
        expect_outcome(status());
      }
    }
    // At the prompt, over the filler already in memory.
    SCOPED_TRACE(fmt::format("{} {} at the prompt", c.method, c.length));
    Session session(models()[0]);
    ASSERT_TRUE(session.ready());
    ASSERT_EQ(session.load(filler, false).status["outcome"], "done");
    expect_outcome(session.run_job(last, options.c_str()).status);
  }
}

// The 128 editors at their limit, typing the last line at the prompt over a program that
// almost fills the memory: the +2A's and the +3's asks one byte more of it. One byte more
// than each takes, the ROM refuses the line, or the +2A's never gives its prompt back.
TEST(SpectrumBasicFit, EachTypedLineTakesWhatItsEditorTakes) {
  std::string filler;
  for (int line = 1; line <= 390; ++line) filler += fmt::format("{} REM {}\n", line, std::string(100, 'x'));
  const nlohmann::json no_room = nlohmann::json::parse(R"([{"line":0,"code":"memory","detail":""}])");
  for (const auto& [model, longest] : {std::pair{models()[2], 82}, std::pair{models()[4], 81}}) {
    for (const int length : {longest, longest + 1}) {
      SCOPED_TRACE(fmt::format("{} {}", model.id, length));
      Session session(model);
      if (!session.ready()) PLENA_SKIP_ABSENT() << "test data absent for " << model.id;
      ASSERT_EQ(session.load(filler, false).status["outcome"], "done");
      const auto status =
          session.run_job(fmt::format("9000 REM {}", std::string(length, 'y')), R"({"method":"type"})").status;
      EXPECT_EQ(status["outcome"], length == longest ? "done" : "failed") << status.dump();
      EXPECT_EQ(status["issues"], length == longest ? nlohmann::json::array() : no_room) << status.dump();
    }
  }
}

}  // namespace
}  // namespace plena::cores::spectrum
