/*
 * Runs parse_command_line and matches_pattern through tables of inputs and expected results. The
 * rejected command lines are compared with the full error text, and the accepted ones hand the
 * parsed Options to a callback that looks at the fields the row is about. Both tables go through
 * the local parse helper, which turns owned strings into the views the parser takes. To cover a
 * new rule, add a row: the loops below the tables need no change.
 */
#include "app/parser.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "util/path_text.hpp"

namespace plena::cli {
namespace {

// The parser takes views, so the strings are wrapped in a vector of views that lives only for this
// call. The characters stay with the caller's table, which outlives the result it checks.
std::expected<Options, std::string> parse(const std::vector<std::string>& args) {
  std::vector<std::string_view> views(args.begin(), args.end());
  return parse_command_line(views);
}

// The message is compared whole, so new wording, another range or a renamed option in the parser
// has to be matched here.
struct ErrorCase {
  std::vector<std::string> args;
  std::string message;
};

// An unknown option is quoted as it was typed, while a known one is named by its full lower-case
// name: -Headless= is reported as -headless, and -now as -nowindow.
TEST(ParseCommandLine, Errors) {
  // The numeric rows sit at the edges: 3601 and 10000001 are one past their limits, and
  // 18446744073709551616 is 2^64, which no unsigned 64-bit value holds, yet it gets the ordinary
  // range message. A following argument that starts with a dash, as in "-frames -5", is not taken
  // as the value, so the value is missing. "-autoboot_delay=" does carry a value, an empty one,
  // and so fails the range instead. When several options do not fit the mode, the first one given
  // is named.
  const std::vector<ErrorCase> cases = {
      {{"-frobnicate"}, "opcion desconocida: -frobnicate"},
      {{"--nada=3"}, "opcion desconocida: --nada=3"},
      {{"-=x"}, "opcion desconocida: -=x"},
      {{"---help"}, "opcion desconocida: ---help"},
      {{"-help=x"}, "-help no lleva valor"},
      {{"-Headless="}, "-headless no lleva valor"},
      {{"-frames"}, "falta el valor de -frames <n>"},
      {{"-frames", "-5"}, "falta el valor de -frames <n>"},
      {{"-machine", "--"}, "falta el valor de -machine <maquina>"},
      {{"-systeminfo"}, "falta el valor de -systeminfo <maquina>"},
      {{"-listfull", "-listroms"}, "solo se puede pedir un comando por vez"},
      {{"-version", "-h"}, "solo se puede pedir un comando por vez"},
      {{"-autoboot_delay", "3601"}, "-autoboot_delay debe ser un entero entre 0 y 3600"},
      {{"-autoboot_delay="}, "-autoboot_delay debe ser un entero entre 0 y 3600"},
      {{"-frames", "0"}, "-frames debe ser un entero entre 1 y 10000000"},
      {{"-frames=0"}, "-frames debe ser un entero entre 1 y 10000000"},
      {{"-frames", "+5"}, "-frames debe ser un entero entre 1 y 10000000"},
      {{"-frames", "1e3"}, "-frames debe ser un entero entre 1 y 10000000"},
      {{"-frames", "10000001"}, "-frames debe ser un entero entre 1 y 10000000"},
      {{"-frames", " 5"}, "-frames debe ser un entero entre 1 y 10000000"},
      {{"-frames", "18446744073709551616"}, "-frames debe ser un entero entre 1 y 10000000"},
      {{"-stop_after_load", "3601", "-headless"}, "-stop_after_load debe ser un entero entre 0 y 3600"},
      {{"-basic_method", "Type"}, "-basic_method debe ser type o inject"},
      {{"-crt", "on"}, "-crt debe ser off, fallback o full"},
      {{"-loglevel", "INFO"}, "-loglevel debe ser debug, info, warn o error"},
      {{"a", "b", "c"}, "demasiados argumentos: c (se espera [maquina] [archivo])"},
      {{"-input_file", "x"}, "-input_file solo vale con -headless"},
      {{"-stop_after_load", "2"}, "-stop_after_load solo vale con -headless"},
      {{"-input_file", "x", "-stop_after_load", "2"}, "-input_file solo vale con -headless"},
      // Options the run would not use, named with what to use instead.
      {{"-output", "o"}, "-output solo vale con -headless (con ventana, la captura es la de -capturefinal)"},
      {{"-rewind"}, "-rewind solo vale con -headless (con ventana, se activa en Control > Permitir retroceder)"},
      {{"-headless", "-crt", "full"},
       "-crt solo vale con ventana (sin ventana, la captura es el cuadro de la maquina, sin efecto de TV)"},
      {{"-frameblend", "-headless"},
       "-frameblend solo vale con ventana (sin ventana, la captura es el cuadro de la maquina, sin mezclar)"},
      {{"-headless", "-now"}, "-nowindow solo vale con ventana (con -headless no se abre ninguna)"},
      {{"-headless", "-w"}, "-window solo vale con ventana (con -headless no se abre ninguna)"},
      {{"-listroms", "zx81", "-headless", "-frames", "5"},
       "-headless no vale con -listroms: un comando no arranca ninguna maquina"},
      {{"-input_file", "x", "-help"}, "-input_file no vale con -help: un comando no arranca ninguna maquina"},
      {{"-autoboot_delay", "5"},
       "-autoboot_delay solo vale con -autoboot_command o -basic_file (es la espera antes de tipear o cargar)"},
      {{"-basic_method", "inject", "-ab", "x"}, "-basic_method solo vale con -basic_file"},
      {{"-capturefinal", "c"}, "-capturefinal solo vale con -frames (la captura es la del ultimo cuadro de -frames)"},
      // The first error stops the parse.
      {{"-x", "-frames", "0"}, "opcion desconocida: -x"},
  };
  for (const auto& c : cases) {
    const auto got = parse(c.args);
    // Reading error() from a result that holds Options is undefined, so an accepted row has to end
    // the test here.
    ASSERT_FALSE(got.has_value()) << testing::PrintToString(c.args);
    EXPECT_EQ(got.error(), c.message) << testing::PrintToString(c.args);
  }
}

// A callback instead of a list of values, because each row cares about different fields. What a
// callback leaves out is not checked for that row.
struct OkCase {
  std::vector<std::string> args;
  std::function<void(const Options&)> check;
};

// Case, one or two leading dashes and dashes inside a name make no difference to an option.
// Repeating the same command is allowed, unlike asking for two different ones. When a value is
// given more than once the last wins: -ll=a -ll=b leaves b, and -verbose counts as a loglevel of
// debug in that order.
TEST(ParseCommandLine, Accepted) {
  // The -ab rows are escaped twice, once for C++ and once for the parser. The parser receives a
  // backslash and an n and makes them a newline; two backslashes become one, so the n after them
  // stays a letter. A backslash at the end, or before another letter such as t, is kept as it is.
  const std::vector<OkCase> cases = {
      {{},
       [](const Options& o) {
         EXPECT_FALSE(o.command);
         EXPECT_TRUE(o.positionals.empty());
         EXPECT_EQ(o.frames, 100u);
         // Tells the default of 100 from a count the user asked for, which the value alone cannot
         // do.
         EXPECT_FALSE(o.frames_given);
         EXPECT_EQ(o.output, std::filesystem::path("plenumbra-headless"));
         EXPECT_EQ(o.loglevel, LogLevel::info);
         EXPECT_EQ(o.basic_method, BasicMethod::type);
         EXPECT_FALSE(o.crt);
       }},
      {{"-HELP"}, [](const Options& o) { EXPECT_EQ(o.command, OptionId::help); }},
      {{"--help"}, [](const Options& o) { EXPECT_EQ(o.command, OptionId::help); }},
      {{"-h"}, [](const Options& o) { EXPECT_EQ(o.command, OptionId::help); }},
      {{"-?"}, [](const Options& o) { EXPECT_EQ(o.command, OptionId::help); }},
      {{"-help", "-help"}, [](const Options& o) { EXPECT_EQ(o.command, OptionId::help); }},
      {{"--list-systems"}, [](const Options& o) { EXPECT_EQ(o.command, OptionId::listsystems); }},
      {{"-Frames=10"},
       [](const Options& o) {
         EXPECT_EQ(o.frames, 10u);
         EXPECT_TRUE(o.frames_given);
       }},
      {{"-frames", "007"}, [](const Options& o) { EXPECT_EQ(o.frames, 7u); }},
      {{"-frames", "10000000"}, [](const Options& o) { EXPECT_EQ(o.frames, 10000000u); }},
      {{"-autoboot_delay", "3600", "-ab", "x"}, [](const Options& o) { EXPECT_EQ(o.autoboot_delay, 3600u); }},
      {{"-autoboot_delay", "2", "-bas", "p.bas"}, [](const Options& o) { EXPECT_EQ(o.autoboot_delay, 2u); }},
      {{"-machine", "-"}, [](const Options& o) { EXPECT_EQ(o.machine, "-"); }},
      {{"-machine="}, [](const Options& o) { EXPECT_EQ(o.machine, ""); }},
      {{"-machine=ZX=81"}, [](const Options& o) { EXPECT_EQ(o.machine, "ZX=81"); }},
      {{"-listfull", "zx*"},
       [](const Options& o) {
         // The argument after a listing command becomes its pattern, not a positional.
         EXPECT_EQ(o.command, OptionId::listfull);
         EXPECT_EQ(o.command_argument, "zx*");
       }},
      {{"-listfull", "-verbose"},
       [](const Options& o) {
         EXPECT_EQ(o.command, OptionId::listfull);
         // The pattern is optional: the next argument starts with a dash, so it is read as an
         // option and the command goes without one. For -frames the same situation is an error.
         EXPECT_FALSE(o.command_argument);
         EXPECT_EQ(o.loglevel, LogLevel::debug);
       }},
      {{"-ll", "zx*", "-listfull"}, [](const Options& o) { EXPECT_EQ(o.command_argument, "zx*"); }},
      {{"-ll=a", "-ll=b"}, [](const Options& o) { EXPECT_EQ(o.command_argument, "b"); }},
      {{"-verbose", "-loglevel", "warn"}, [](const Options& o) { EXPECT_EQ(o.loglevel, LogLevel::warn); }},
      {{"-loglevel", "warn", "-verbose"}, [](const Options& o) { EXPECT_EQ(o.loglevel, LogLevel::debug); }},
      {{"-ab", "LOAD \"\"\\n"}, [](const Options& o) { EXPECT_EQ(o.autoboot_command, "LOAD \"\"\n"); }},
      {{"-ab", "a\\\\nb"}, [](const Options& o) { EXPECT_EQ(o.autoboot_command, "a\\nb"); }},
      {{"-ab", "a\\"}, [](const Options& o) { EXPECT_EQ(o.autoboot_command, "a\\"); }},
      {{"-ab", "a\\tb\\\\\\n"}, [](const Options& o) { EXPECT_EQ(o.autoboot_command, "a\\tb\\\n"); }},
      {{"a", "--", "-x"},
       [](const Options& o) {
         // The first "--" ends the options and is dropped, and what follows is positional even
         // with a dash in front. A second "--" is therefore kept as an argument.
         EXPECT_EQ(o.positionals, (std::vector<std::string>{"a", "-x"}));
       }},
      {{"--", "--"}, [](const Options& o) { EXPECT_EQ(o.positionals, (std::vector<std::string>{"--"})); }},
      {{"-"}, [](const Options& o) { EXPECT_EQ(o.positionals, (std::vector<std::string>{"-"})); }},
      {{"-input_file", "x", "-headless"},
       [](const Options& o) {
         // -input_file comes before the -headless it depends on, so such dependencies can be
         // judged only once all arguments have been read.
         EXPECT_TRUE(o.headless);
         EXPECT_EQ(o.input_file, std::filesystem::path("x"));
       }},
      {{"-headless", "-stop_after_load", "0"}, [](const Options& o) { EXPECT_EQ(o.stop_after_load, 0u); }},
      {{"-nowindow"}, [](const Options& o) { EXPECT_TRUE(o.fullscreen); }},
      {{"-nowindow", "-window"}, [](const Options& o) { EXPECT_FALSE(o.fullscreen); }},
      {{"-crt", "fallback", "-frameblend"},
       [](const Options& o) {
         EXPECT_EQ(o.crt, CrtMode::fallback);
         EXPECT_TRUE(o.frameblend);
       }},
      {{"-rewind", "-headless"}, [](const Options& o) { EXPECT_TRUE(o.rewind); }},
      {{"-listroms", "zx81", "-datadir", "d", "-loglevel", "warn"},
       [](const Options& o) {
         // A listing still takes the data root and the log level, while options that only serve a
         // run, such as -headless, are refused with it.
         EXPECT_EQ(o.command, OptionId::listroms);
         EXPECT_EQ(o.datadir, std::filesystem::path("d"));
       }},
      {{"-bas", "prog.bas", "-basic_method", "inject"},
       [](const Options& o) {
         // -bas stands for -basic_file, whose presence is what makes -basic_method acceptable.
         EXPECT_EQ(o.basic_file, std::filesystem::path("prog.bas"));
         EXPECT_EQ(o.basic_method, BasicMethod::inject);
       }},
      {{"--data-dir=mis datos", "-trace", "t.txt", "-capture-final", "c", "-frames", "5"},
       [](const Options& o) {
         EXPECT_EQ(o.datadir, std::filesystem::path("mis datos"));
         EXPECT_EQ(o.trace, std::filesystem::path("t.txt"));
         // Accepted because -frames is also given; without it -capturefinal is an error.
         EXPECT_EQ(o.capturefinal, std::filesystem::path("c"));
       }},
      {{"-output", "o", "-headless"}, [](const Options& o) { EXPECT_EQ(o.output, std::filesystem::path("o")); }},
      {{"-trace",
        "ma\xC3\xB1"
        "ana.txt"},
       [](const Options& o) {
         // The bytes C3 B1 are the UTF-8 form of one letter. The literal is split after them
         // because a hex escape takes every hex digit that follows, and the "a" of "ana" would
         // become part of it.
         EXPECT_EQ(path_to_utf8(*o.trace),
                   "ma\xC3\xB1"
                   "ana.txt");
       }},
      // A file name is bytes: one in another code page is the path as given, and a free
      // argument that is not UTF-8 is kept for the machine or file it may name.
      {{"-trace", "rastreo\xFF.txt", "-datadir=\xC0\x80", "-output", "sal\xE9", "-headless", "spectrum",
        "juego\xE9.tap"},
       [](const Options& o) {
         // The native strings are compared, so no conversion can hide a changed byte. FF cannot
         // occur in UTF-8 and C0 80 is an invalid sequence, so a path that went through decoding
         // would not come back the same.
         EXPECT_EQ(o.trace->native(), "rastreo\xFF.txt");
         EXPECT_EQ(o.datadir->native(), "\xC0\x80");
         EXPECT_EQ(o.output.native(), "sal\xE9");
         EXPECT_EQ(o.positionals, (std::vector<std::string>{"spectrum", "juego\xE9.tap"}));
       }},
  };
  for (const auto& c : cases) {
    const auto got = parse(c.args);
    // The streamed text is evaluated only when the assertion fails, which is the only time
    // got.error() may be read. Stopping here also keeps the callback from getting an empty result.
    ASSERT_TRUE(got.has_value()) << testing::PrintToString(c.args) << ": " << got.error();
    // The expectations inside the callbacks do not say which row they belong to; the trace adds
    // its arguments to their failures.
    SCOPED_TRACE(testing::PrintToString(c.args));
    c.check(*got);
  }
}

// A star stands for any run of characters, even none, and a question mark for exactly one. The
// pattern has to cover the whole text, so "zx" does not match "zx81", and letter case is ignored
// on both sides.
TEST(MatchesPattern, Table) {
  // In "a*b*c" against "aXbYbZc" the first star can take "X" and the second "YbZ", running over a
  // later b to reach the final c. Without that c the match fails.
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"zx*", "zx81", true},
      {"*48*", "zx-spectrum-48k", true},
      {"ZX?1", "zx81", true},
      {"zx", "zx81", false},
      {"*", "", true},
      {"*", "cualquiera", true},
      {"", "", true},
      {"", "a", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"?", "", false},
      {"**", "x", true},
      {"cpc*", "CPC6128", true},
  };
  for (const auto& [pattern, text, expected] : cases) {
    EXPECT_EQ(matches_pattern(pattern, text), expected) << pattern << " / " << text;
  }
}

}  // namespace
}  // namespace plena::cli
