#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Where a JSON text a person wrote goes wrong, in the words of its editor: a line and a
// column, and what was expected there.
namespace plena {

struct TextPlace {
  std::uint64_t line = 1;
  // Counted in characters (UTF-8 sequences), from 1.
  std::uint64_t column = 1;
};

struct JsonSyntaxError {
  TextPlace place;
  std::string what;
};

// The line and column of byte `offset` of `text`. A byte-order mark at the start takes no
// column, as an editor never shows it.
TextPlace text_place(std::string_view text, std::size_t offset) noexcept;

// The first place where `text` stops being one JSON object (UTF-8, strict: no comments,
// no NaN, nothing but blanks after its closing brace, a NUL byte included), and what was
// expected there; nothing when it is one. A byte-order mark at the start is allowed, as
// the JSON library skips it. Walks the text once, without recursion.
std::optional<JsonSyntaxError> json_object_syntax_error(std::string_view text);

// "linea {}, columna {}: {}"
std::string json_syntax_text(const JsonSyntaxError& error);

// A reader's word for a text it could not take as a JSON object, followed by where the
// text goes wrong when it does: "JSON invalido: linea 3, columna 5: se esperaba ...".
std::string placed_json_fault(std::string_view what, std::string_view text);

}  // namespace plena
