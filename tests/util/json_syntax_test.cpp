/*
 * Feeds texts to json_object_syntax_error and compares the fault it finds, written out by
 * json_syntax_text, with the exact message expected. Each text also goes through nlohmann's
 * parser, so the two cannot drift apart on what counts as an object. A last test checks on its own
 * how text_place turns a byte offset into a line and a column.
 */
#include "util/json_syntax.hpp"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace plena {
namespace {

// One row of the table: a text and the full message it must give, place included.
struct SyntaxCase {
  std::string text;
  std::string message;  // empty: one JSON object
};

class JsonSyntax : public testing::TestWithParam<SyntaxCase> {};

// Each verdict agrees with the JSON library's: what the walk takes, the library reads as an
// object; what the walk refuses, the library does not (a NUL byte aside: the library takes
// it as the end of the text).
TEST_P(JsonSyntax, TellsTheFirstFaultWhereItIs) {
  const SyntaxCase& c = GetParam();
  const auto error = json_object_syntax_error(c.text);
  if (c.message.empty()) {
    EXPECT_FALSE(error) << c.text << ": " << json_syntax_text(*error);
    // With exceptions turned off, a text that cannot be parsed gives a discarded value, for which
    // is_object() is false.
    EXPECT_TRUE(nlohmann::json::parse(c.text, nullptr, false).is_object()) << c.text;
    return;
  }
  // Stops here when no fault was found, since the next line dereferences it.
  ASSERT_TRUE(error) << c.text;
  EXPECT_EQ(json_syntax_text(*error), c.message) << c.text;
  if (c.text.find('\0') == std::string::npos) {
    // Asks for "not an object" rather than "not valid": "1" and "[1]" are good JSON, yet the walk
    // refuses them.
    EXPECT_FALSE(nlohmann::json::parse(c.text, nullptr, false).is_object()) << c.text;
  }
}

using namespace std::string_literals;

// Columns start at 1 and count characters, not bytes: in the row with the name "ñ" the byte 0xFF
// is at column 8, although "ñ" takes two bytes. The fault is placed where the text stops fitting:
// in "01" the number ends after the 0, so the 1 at column 8 is the surprise. A high surrogate
// without its pair is told after the escape, at column 14, but a low one on its own at its
// backslash, column 8. The s suffix keeps the NUL of "{}\0" inside the string.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonSyntax,
    testing::Values(
        SyntaxCase{R"({})", ""}, SyntaxCase{"\xEF\xBB\xBF{\"a\": [1, -0.5e+3, true, false, null, \"\\u00f1\"]}\n", ""},
        SyntaxCase{R"({"a": "\ud83d\ude00 \" \\ \/ \b \f \n \r \t"})", ""},
        SyntaxCase{"{\"a\": \"\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80\"}", ""},
        SyntaxCase{"", "linea 1, columna 1: se esperaba un objeto JSON ('{'), pero el texto termina"},
        SyntaxCase{"1", "linea 1, columna 1: se esperaba un objeto JSON ('{'), pero hay '1'"},
        SyntaxCase{"\n  [1]", "linea 2, columna 3: se esperaba un objeto JSON ('{'), pero hay '['"},
        SyntaxCase{"{\"a\": 1\n \"b\": 2}", "linea 2, columna 2: se esperaba ',' o '}', pero hay '\"'"},
        SyntaxCase{"{\"a\": [1 2]}", "linea 1, columna 10: se esperaba ',' o ']', pero hay '2'"},
        SyntaxCase{"{\"a\": [1,", "linea 1, columna 10: se esperaba un valor, pero el texto termina"},
        SyntaxCase{"{\"a\": 1", "linea 1, columna 8: se esperaba ',' o '}', pero el texto termina"},
        SyntaxCase{"{\"a\" 1}", "linea 1, columna 6: se esperaba ':', pero hay '1'"},
        SyntaxCase{"{\"a\": 1,}", "linea 1, columna 9: se esperaba un nombre entre comillas, pero hay '}'"},
        SyntaxCase{"{a: 1}", "linea 1, columna 2: se esperaba un nombre entre comillas o '}', pero hay 'a'"},
        SyntaxCase{"{} xyz", "linea 1, columna 4: se esperaba el final del texto, pero hay 'xyz'"},
        SyntaxCase{"{}\0"s, "linea 1, columna 3: se esperaba el final del texto, pero hay un byte nulo"},
        SyntaxCase{"{}}", "linea 1, columna 3: se esperaba el final del texto, pero hay '}'"},
        SyntaxCase{"{\n  // nota\n}",
                   "linea 2, columna 3: se esperaba un nombre entre comillas o '}', pero hay un comentario ('//'), "
                   "que JSON no admite"},
        SyntaxCase{"{\"a\": NaN}", "linea 1, columna 7: se esperaba un valor, pero hay 'NaN'"},
        SyntaxCase{"{\"a\": tru}", "linea 1, columna 7: se esperaba un valor, pero hay 'tru'"},
        SyntaxCase{"{\"a\": 01}", "linea 1, columna 8: se esperaba ',' o '}', pero hay '1'"},
        SyntaxCase{"{\"a\": 1.}", "linea 1, columna 9: se esperaba una cifra, pero hay '}'"},
        SyntaxCase{"{\"a\": -}", "linea 1, columna 8: se esperaba una cifra, pero hay '}'"},
        SyntaxCase{"{\"a\": 1e}", "linea 1, columna 9: se esperaba una cifra, pero hay '}'"},
        SyntaxCase{"{\"ñ\": \"\xff\"}", "linea 1, columna 8: la cadena no es texto UTF-8 valido (byte 0xFF)"},
        SyntaxCase{"{\"a\": \"\xC0\xAF\"}", "linea 1, columna 8: la cadena no es texto UTF-8 valido (byte 0xC0)"},
        SyntaxCase{"{\"a\": \"\xED\xA0\x80\"}", "linea 1, columna 8: la cadena no es texto UTF-8 valido (byte 0xED)"},
        SyntaxCase{"{\"a\": \"b\nc\"}",
                   "linea 1, columna 9: se esperaba '\"' al final de la cadena, pero hay un fin de linea"},
        SyntaxCase{"{\"a\": \"b", "linea 1, columna 9: se esperaba '\"' al final de la cadena, pero el texto termina"},
        SyntaxCase{
            "{\"a\": \"\\q\"}",
            "linea 1, columna 9: se esperaba un escape (\\\", \\\\, \\/, \\b, \\f, \\n, \\r, \\t o \\u), pero hay "
            "'q'"},
        SyntaxCase{"{\"a\": \"\\u12g4\"}",
                   "linea 1, columna 12: se esperaba \\u seguido de cuatro cifras hexadecimales, pero hay 'g4'"},
        SyntaxCase{"{\"a\": \"\\ud83d\"}",
                   "linea 1, columna 14: se esperaba \\uDC00 a \\uDFFF despues de \\uD83D, pero hay '\"'"},
        SyntaxCase{"{\"a\": \"\\ude00\"}", "linea 1, columna 8: \\uDE00 sin un \\uD800 a \\uDBFF antes"},
        SyntaxCase{"{\"a\": \x01}", "linea 1, columna 7: se esperaba un valor, pero hay el caracter de control 0x01"},
        SyntaxCase{"{\"a\": \xff}", "linea 1, columna 7: se esperaba un valor, pero hay el byte 0xFF, que no es UTF-8"},
        SyntaxCase{"{\"a\":\"ñ\", ñ}", "linea 1, columna 11: se esperaba un nombre entre comillas, pero hay 'ñ'"}));

// On the second line the quote, ñ, é, quote, colon and space fill columns 1 to 6, which puts x at
// 7. The three bytes of the byte order mark take no column, so offset 3, the opening brace, is
// column 1.
TEST(JsonSyntax, PlacesCountCharactersAndLines) {
  const std::string text = "\xEF\xBB\xBF{\n\"ñé\": x";
  const TextPlace place = text_place(text, text.find('x'));
  EXPECT_EQ(place.line, 2u);
  EXPECT_EQ(place.column, 7u);
  EXPECT_EQ(text_place(text, 3).column, 1u);
}

}  // namespace
}  // namespace plena
