/*
 * Tables of names and expected results for the functions that take file names apart and make them
 * fit to write. Two pick a piece of a path, its extension or its last component, and two turn a
 * content's name into a file name. Slash and backslash both separate folders on every system,
 * since names may come from elsewhere.
 */
#include "util/file_name.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace plena {
namespace {

// A dot counts only inside the last component and not as its first character: "dir.x/juego" and
// "carpeta/.tap" have no extension, "a.b.TZX" has "tzx".
TEST(LowercaseExtension, Table) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"demo.NADA", "nada"}, {".nada", ""},        {"", ""},
      {"juego", ""},         {"juego.", ""},       {"a.b.TZX", "tzx"},
      {"dir.x/juego", ""},   {"dir.x\\juego", ""}, {"C:\\juegos\\Juego.Z80", "z80"},
      {"carpeta/.tap", ""},  {"carpeta/", ""},     {"x.\xC3\x89T", "\xC3\x89t"},  // only ASCII letters change
  };
  for (const auto& [name, ext] : cases) EXPECT_EQ(lowercase_extension(name), ext) << name;
}

// "." and ".." name folders and so give nothing, while "..." is an ordinary name. A drive prefix
// is dropped even with no separator after it.
TEST(LastPathComponent, Table) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"juego.tap", "juego.tap"},
      {"carpeta/juego.tap", "juego.tap"},
      {"carpeta\\sub\\juego.tap", "juego.tap"},
      {"../../etc/passwd", "passwd"},
      {"/etc/passwd", "passwd"},
      {"C:\\Windows\\win.ini", "win.ini"},
      {"C:juego.tap", "juego.tap"},
      {"\\\\servidor\\recurso\\x.dsk", "x.dsk"},
      {"..", ""},
      {".", ""},
      {"a/..", ""},
      {"a\\.", ""},
      {"carpeta/", ""},
      {"", ""},
      {"...", "..."},
      {".oculto", ".oculto"},
  };
  for (const auto& [name, last] : cases) EXPECT_EQ(last_path_component(name), last) << name;
}

// The folders go first, then each unfit character becomes '_'. In "C:demo" the single letter is a
// drive and disappears, but "ab:c" keeps its start and becomes "ab_c". The explicit length 12
// carries the text past its NUL byte.
TEST(ContentFileName, OneSafeComponentOrTheNoContentName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Demo", "Demo"},
      {"../x", "x"},
      {"a\\b", "b"},
      {"C:demo", "demo"},
      {"que?", "que_"},
      {"ab:c*d\"e<f>g|h", "ab_c_d_e_f_g_h"},
      {std::string("tab\tnul\0del\x7f", 12), "tab_nul_del_"},
      {"..", "sin-contenido"},
      {".", "sin-contenido"},
      {"", "sin-contenido"},
      {"carpeta/", "sin-contenido"},
      {"Ma\xC3\xB1"
       "ana",
       "Ma\xC3\xB1"
       "ana"},
      {"Ma\xF1"
       "ana",
       "Ma\xC3\xB1"
       "ana"},  // not UTF-8: read as Latin-1
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(content_file_name(name), safe) << name;
}

// Names the files of a content keep: as before where nothing needed replacing, else escaped
// with the content's CRC, so that names once made alike stay apart.
TEST(ContentKeepName, PlainNamesAsTheyWereOthersEscapedWithTheirCrc) {
  // Appears in the expected names as eight hex digits in braces, before the extension or at the
  // end if there is none. A '%' alone changes nothing, but once something else needs escaping it
  // is escaped too: "50%:x" gives "50%25%3Ax". With the flag true the text is escaped already, so
  // "a%F1b" keeps its '%' and still gets the CRC.
  constexpr std::uint32_t crc = 0x703f2d79;
  const struct {
    EscapedFileName name;
    std::string kept;
  } cases[] = {
      {{"plain.sna", false}, "plain.sna"},
      {{"A\xC3\xB1o 100%.tap", false}, "A\xC3\xB1o 100%.tap"},
      {{"x\\plain.sna", false}, "x%5Cplain {703f2d79}.sna"},
      {{"q?x.tap", false}, "q%3Fx {703f2d79}.tap"},
      {{"q*x.tap", false}, "q%2Ax {703f2d79}.tap"},
      {{"50%:x", false}, "50%25%3Ax {703f2d79}"},
      {{"a%F1b.sna", true}, "a%F1b {703f2d79}.sna"},  // a byte that is not text, escaped already
      {{"a\\xf1b.sna", false}, "a%5Cxf1b {703f2d79}.sna"},
      {{"xf1b.sna", false}, "xf1b.sna"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_keep_name(c.name, crc), c.kept) << c.name.text;
}

}  // namespace
}  // namespace plena
