/*
 * Checks read_input_script, which turns a JSON text into a list of options and a list of input
 * events ordered by frame, or into an error message in Spanish. A keyboard layout, which may be
 * null, turns key names into bits. Two further arguments, the machine's ports and the length of
 * the run, add checks that only one test here uses. Accepted scripts are compared field by field
 * and refused ones by their complete message, so changing the wording of an error means changing
 * these tables.
 */
#include "tools/input_script_reader.hpp"

#include <string>

#include <gtest/gtest.h>

namespace plena::cli {
namespace {

// The layout against which key names are looked up; the reader takes it as a pointer, hence the &
// at the calls.
const KeyboardLayout& spectrum() { return *find_keyboard_layout("zx-spectrum"); }

// The events stand out of order in the text and come back sorted by frame: 5, 2, 5, 0 becomes 0,
// 2, 5, 5. The unknown members "comment" and "extra" are passed over without an error.
TEST(InputScriptReader, ReadsEventsOptionsAndKeyBits) {
  const auto script = read_input_script(R"({
    "schema_version": 1,
    "comment": "ignored",
    "options": {"b": 2, "a": {"x": true}},
    "inputs": [
      {"frame": 5, "port": 0, "keys": ["caps_shift", "b", "space"], "extra": 1},
      {"frame": 2, "port": 1, "buttons": 17, "axes": [-32768, 32767, 5, -5]},
      {"frame": 5, "port": 3, "axes": [7]},
      {"frame": 0, "port": 4294967295}
    ]})",
                                        &spectrum());
  ASSERT_TRUE(script) << script.error();

  // The text names b before a, but the options come out in the order of their names. A value may
  // be any JSON, here an object and a number.
  ASSERT_EQ(script->options.size(), 2u);
  EXPECT_EQ(script->options[0].first, "a");
  EXPECT_EQ(script->options[0].second, nlohmann::json({{"x", true}}));
  EXPECT_EQ(script->options[1].first, "b");
  EXPECT_EQ(script->options[1].second, 2);

  ASSERT_EQ(script->events.size(), 4u);
  EXPECT_EQ(script->events[0].frame, 0u);
  // The largest port number that 32 bits hold is still accepted.
  EXPECT_EQ(script->events[0].port, 0xFFFFFFFFu);
  EXPECT_EQ(script->events[1].frame, 2u);
  EXPECT_EQ(script->events[1].state.buttons, 17u);
  // The first two axes land in x and y; these values are the two ends of the accepted range.
  EXPECT_EQ(script->events[1].state.x, -32768);
  EXPECT_EQ(script->events[1].state.y, 32767);

  // The two frame-5 inputs keep their order in the file.
  const auto& keys = script->events[2];
  EXPECT_EQ(keys.frame, 5u);
  EXPECT_EQ(keys.port, 0u);
  // caps_shift is key 0, space 35, b 39.
  unsigned char expected[32] = {};
  expected[0] = 0x01;
  // Key n is bit n % 8 of byte n / 8. Key 35 is bit 3 of byte 4 and key 39 bit 7 of the same byte,
  // so byte 4 becomes 0x88.
  expected[35 / 8] |= 1u << (35 % 8);
  expected[39 / 8] |= 1u << (39 % 8);
  // Both strings are built from pointer ranges, so zero bytes do not end them and all 32 bytes are
  // compared.
  EXPECT_EQ(std::string(keys.state.keys, keys.state.keys + 32), std::string(expected, expected + 32));
  EXPECT_EQ(keys.state.buttons, 0u);
  EXPECT_EQ(keys.state.x, 0);

  EXPECT_EQ(script->events[3].frame, 5u);
  EXPECT_EQ(script->events[3].port, 3u);
  EXPECT_EQ(script->events[3].state.x, 7);
  // Only one axis was given; the ones left out stay at 0.
  EXPECT_EQ(script->events[3].state.y, 0);
}

TEST(InputScriptReader, EmptyInputsAndFloatingVersionAreValid) {
  // The version is judged by its whole part, so 1.9 passes as 1, and true counts as 1. In the
  // table of errors 0.5 and false come to 0 and are refused.
  for (const char* text : {R"({"schema_version": 1, "inputs": []})", R"({"schema_version": 1.9, "inputs": []})",
                           R"({"schema_version": true, "inputs": []})"}) {
    const auto script = read_input_script(text, nullptr);
    ASSERT_TRUE(script) << text << ": " << script.error();
    EXPECT_TRUE(script->events.empty());
    EXPECT_TRUE(script->options.empty());
  }
}

struct ErrorCase {
  const char* script;
  // The complete text of the error. Syntax errors give line and column counted from 1: the text
  // {"schema_version": 1, has 21 characters, so the missing name is reported at column 22, just
  // past the end.
  const char* message;
};

class InputScriptErrors : public testing::TestWithParam<ErrorCase> {};

// Runs with a layout but without ports or a run length, so an event is not refused here for its
// frame lying after the end or its port being empty.
TEST_P(InputScriptErrors, GivesItsMessage) {
  const auto script = read_input_script(GetParam().script, &spectrum());
  ASSERT_FALSE(script) << GetParam().script;
  EXPECT_EQ(script.error(), GetParam().message) << GetParam().script;
}

// Puts the text of the inputs list into an otherwise valid script by joining adjacent string
// literals, so x has to be a literal itself. Commas inside it are part of the string and do not
// split the macro's argument.
#define INPUTS(x) R"({"schema_version": 1, "inputs": [)" x "]}"

// Numbers are tested for type, wholeness and range, each with its own message: port 1e10 is whole
// and so out of range, while 0.5 is not whole. Some values would pass if they were cut to their
// field's width: version 18446744073709551617 is 2^64 + 1 and would become 1, and buttons
// 4294967312 is 2^32 + 16 and would become 16. The index in the message is the position in the
// list as written, from 0.
INSTANTIATE_TEST_SUITE_P(
    Table, InputScriptErrors,
    testing::Values(
        ErrorCase{"", "linea 1, columna 1: se esperaba un objeto JSON ('{'), pero el texto termina"},
        ErrorCase{"{\"schema_version\": 1,",
                  "linea 1, columna 22: se esperaba un nombre entre comillas, pero el texto termina"},
        ErrorCase{"[1, 2]", "linea 1, columna 1: se esperaba un objeto JSON ('{'), pero hay '['"},
        ErrorCase{"{\"s\": \"\xff\"}", "linea 1, columna 8: la cadena no es texto UTF-8 valido (byte 0xFF)"},
        ErrorCase{R"({"inputs": []})", "schema_version tiene que ser 1"},
        ErrorCase{R"({"schema_version": 2, "inputs": []})", "schema_version tiene que ser 1"},
        ErrorCase{R"({"schema_version": 0.5, "inputs": []})", "schema_version tiene que ser 1"},
        ErrorCase{R"({"schema_version": false, "inputs": []})", "schema_version tiene que ser 1"},
        ErrorCase{R"({"schema_version": 1e300, "inputs": []})", "schema_version tiene que ser 1"},
        ErrorCase{R"({"schema_version": 18446744073709551617, "inputs": []})", "schema_version tiene que ser 1"},
        ErrorCase{R"({"schema_version": "1", "inputs": []})", "schema_version tiene que ser 1"},
        ErrorCase{R"({"schema_version": null, "inputs": []})", "schema_version tiene que ser 1"},
        ErrorCase{R"({"schema_version": [1], "inputs": []})", "schema_version tiene que ser 1"},
        ErrorCase{R"({"schema_version": {}, "inputs": []})", "schema_version tiene que ser 1"},
        ErrorCase{R"({"schema_version": 1, "options": null, "inputs": []})", "options tiene que ser un objeto"},
        ErrorCase{R"({"schema_version": 1, "options": [], "inputs": []})", "options tiene que ser un objeto"},
        ErrorCase{R"({"schema_version": 1})", "falta inputs (lista de entradas)"},
        ErrorCase{R"({"schema_version": 1, "inputs": {}})", "falta inputs (lista de entradas)"},
        ErrorCase{INPUTS("3"), "inputs[0]: tiene que ser un objeto"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0}, [])"), "inputs[1]: tiene que ser un objeto"},
        ErrorCase{INPUTS(R"({"port": 0})"), "inputs[0]: falta frame (numero de cuadro, desde 0)"},
        // A value that is there but cannot be one is told as such, not as missing.
        ErrorCase{INPUTS(R"({"frame": -1, "port": 0})"),
                  "inputs[0]: frame fuera de rango: va de 0 a 18446744073709551615"},
        ErrorCase{INPUTS(R"({"frame": 18446744073709551616, "port": 0})"),
                  "inputs[0]: frame fuera de rango: va de 0 a 18446744073709551615"},
        ErrorCase{INPUTS(R"({"frame": 2.5, "port": 0})"),
                  "inputs[0]: frame tiene que ser un numero entero (numero de cuadro, desde 0)"},
        ErrorCase{INPUTS(R"({"frame": "1", "port": 0})"),
                  "inputs[0]: frame tiene que ser un numero de cuadro, desde 0"},
        ErrorCase{INPUTS(R"({"frame": 0})"), "inputs[0]: falta port (numero de puerto, desde 0)"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 4294967296})"),
                  "inputs[0]: port fuera de rango: va de 0 a 4294967295"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": -1})"), "inputs[0]: port fuera de rango: va de 0 a 4294967295"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 1e10})"), "inputs[0]: port fuera de rango: va de 0 a 4294967295"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0.5})"),
                  "inputs[0]: port tiene que ser un numero entero (numero de puerto, desde 0)"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": null})"),
                  "inputs[0]: port tiene que ser un numero de puerto, desde 0"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0, "buttons": -1})"),
                  "inputs[0]: buttons fuera de rango: va de 0 a 4294967295"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0, "buttons": 4294967312})"),
                  "inputs[0]: buttons fuera de rango: va de 0 a 4294967295"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0, "buttons": 1e20})"),
                  "inputs[0]: buttons fuera de rango: va de 0 a 4294967295"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0, "buttons": null})"),
                  "inputs[0]: buttons tiene que ser un numero sin signo"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0, "buttons": 1.5})"),
                  "inputs[0]: buttons tiene que ser un numero entero (un bit por boton)"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0, "axes": [1, 2, 3, 4, 5]})"),
                  "inputs[0]: axes tiene que ser una lista de hasta 4 numeros"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0, "axes": 3})"),
                  "inputs[0]: axes tiene que ser una lista de hasta 4 numeros"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0, "axes": [32768]})"), "inputs[0]: cada eje va de -32768 a 32767"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0, "axes": [-32769]})"), "inputs[0]: cada eje va de -32768 a 32767"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0, "axes": [0, 0.5]})"),
                  "inputs[0]: cada eje tiene que ser un numero entero, de -32768 a 32767"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0, "axes": [1.5, 0]})"),
                  "inputs[0]: cada eje tiene que ser un numero entero, de -32768 a 32767"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0, "axes": [0, 0, 0, "1"]})"),
                  "inputs[0]: cada eje tiene que ser un numero entero, de -32768 a 32767"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0, "axes": [-40000.0]})"), "inputs[0]: cada eje va de -32768 a 32767"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0, "keys": "a"})"),
                  "inputs[0]: keys tiene que ser una lista de nombres de teclas"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0, "keys": ["a", 1]})"),
                  "inputs[0]: keys tiene que ser una lista de nombres de teclas"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0, "keys": ["a", "SPACE"]})"), "inputs[0]: tecla desconocida: SPACE"},
        ErrorCase{INPUTS(R"({"frame": 0, "port": 0}, {"frame": 1, "port": 0, "keys": ["ñ"]})"),
                  "inputs[1]: tecla desconocida: ñ"}));

struct NoLayoutCase {
  // Raw JSON for the "keys" member, pasted in without quotes, so a case can also hold a value of
  // the wrong type.
  const char* keys;
  const char* message;  // empty: accepted
};

// With a null layout no name can be found, so "a" is reported as an unknown key. A number in the
// list still gets the message about types, as it would with a layout.
TEST(InputScriptReader, WithoutLayoutOnlyAnEmptyKeyListPasses) {
  for (const NoLayoutCase& c : {NoLayoutCase{"[]", ""}, NoLayoutCase{R"(["a"])", "inputs[0]: tecla desconocida: a"},
                                NoLayoutCase{"[7]", "inputs[0]: keys tiene que ser una lista de nombres de teclas"}}) {
    const std::string text =
        std::string(R"({"schema_version": 1, "inputs": [{"frame": 0, "port": 0, "keys": )") + c.keys + "}]}";
    const auto script = read_input_script(text, nullptr);
    if (*c.message == '\0') {
      EXPECT_TRUE(script) << c.keys;
    } else {
      ASSERT_FALSE(script) << c.keys;
      EXPECT_EQ(script.error(), c.message);
    }
  }
}

// A 48K as it starts: its Kempston on port 1, nothing on port 2, in a run of 10 frames.
TEST(InputScriptReader, RefusesInputsThatWouldNeverReachTheMachine) {
  // Port numbers count from 1 in this list: port 1 has the "kempston" and port 2 the "none".
  const InputPorts ports{true, 2, {"kempston", "none"}};
  // A run of 10 frames has the frames 0 to 9, so 9 is accepted and 10 refused. An event on the
  // empty port 2 passes as long as it carries no buttons or axes, since nothing would be lost; one
  // axis that is not 0 is enough to refuse it, as [0, 3] shows.
  const struct {
    const char* input;
    const char* message;  // empty: accepted
  } cases[] = {
      {R"({"frame": 9, "port": 1, "buttons": 16})", ""},
      {R"({"frame": 9, "port": 2})", ""},
      {R"({"frame": 10, "port": 1, "buttons": 16})",
       "inputs[0]: frame 10 queda despues del final de la corrida: con -frames 10 la ultima entrada va en el frame 9"},
      {R"({"frame": 0, "port": 2, "buttons": 16})",
       "inputs[0]: el puerto 2 no tiene nada conectado (\"none\"): buttons y axes no llegarian a la maquina (se "
       "conecta un dispositivo con la opcion joystick2 en options)"},
      {R"({"frame": 0, "port": 2, "axes": [0, 3]})",
       "inputs[0]: el puerto 2 no tiene nada conectado (\"none\"): buttons y axes no llegarian a la maquina (se "
       "conecta un dispositivo con la opcion joystick2 en options)"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(R"({"schema_version": 1, "inputs": [)") + c.input + "]}";
    // The other tests leave out the last two arguments, the ports and the number of frames.
    const auto script = read_input_script(text, &spectrum(), &ports, 10);
    if (*c.message == '\0') {
      EXPECT_TRUE(script) << c.input << ": " << script.error();
    } else {
      // The assertion ends the whole test, since there is no error to read from an accepted
      // script.
      ASSERT_FALSE(script) << c.input;
      EXPECT_EQ(script.error(), c.message);
    }
  }
}

// The same prefix stands before the messages about single inputs in the tables above.
TEST(InputScriptReader, ErrorTextWrapsTheIndex) { EXPECT_EQ(input_script_error(12, "algo"), "inputs[12]: algo"); }

}  // namespace
}  // namespace plena::cli
