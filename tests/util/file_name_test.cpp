#include "util/file_name.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace plena {
namespace {

TEST(LowercaseExtension, Table) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"demo.NADA", "nada"},
      {".nada", ""},
      {"", ""},
      {"juego", ""},
      {"juego.", ""},
      {"a.b.TZX", "tzx"},
      {"dir.x/juego", ""},
      {"dir.x\\juego", ""},
      {"C:\\juegos\\Juego.Z80", "z80"},
      {"carpeta/.tap", ""},
      {"carpeta/", ""},
      {"x.\xC3\x89T", "\xC3\x89t"},  // only ASCII letters change
  };
  for (const auto& [name, ext] : cases) EXPECT_EQ(lowercase_extension(name), ext) << name;
}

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

}  // namespace
}  // namespace plena
