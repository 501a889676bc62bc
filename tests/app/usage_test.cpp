/*
 * Pins the help, version and usage texts the program prints, both as literal Spanish text and
 * against the option table. Most checks split a text into lines and look at positions, so adding
 * an option or rewording a line means updating the counts here. The last test instead rebuilds
 * each row from option_table(), which ties the printed usage to the table.
 */
#include "app/usage.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/messages.hpp"
#include "app/options.hpp"

namespace plena::cli {
namespace {

// Inner empty lines are kept, but a line feed at the very end adds no extra entry.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ShortHelp, FormatTextAndFilledText) {
  // Sizes are in bytes, line feeds included; filling in the format lengthens it by three.
  EXPECT_EQ(msg::short_help.size(), 619u);
  const std::string help = short_help_text();
  EXPECT_EQ(help.size(), 622u);
  const auto lines = lines_of(help);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "Plenumbra 0.1.0");
  EXPECT_EQ(lines[3], "Uso:  plenumbra [maquina] [archivo] [opciones]");
  EXPECT_TRUE(lines[2].empty() && lines[4].empty() && lines[9].empty());
  // The four command lines put their descriptions in one column.
  for (int i = 5; i <= 8; ++i) {
    EXPECT_EQ(lines[i].rfind("        plenumbra -", 0), 0u) << lines[i];
    // The prefix checked above is 19 characters long, so the search starts just after the dash. It
    // finds the blank that ends the option's name, then the next non-blank, which must stand at
    // index 32.
    EXPECT_EQ(lines[i].find_first_not_of(' ', lines[i].find(' ', 19)), 32u) << lines[i];
  }
  // The reference is named as the project's: no copy of it need be beside the program.
  EXPECT_EQ(lines[13], "Mas informacion en docs/cli.md del proyecto Plenumbra.");
  // Checked on the raw text, since lines_of gives the same lines with or without a final line
  // feed.
  EXPECT_EQ(help.back(), '\n');
}

TEST(VersionLine, IsLowerCaseWordAndVersion) { EXPECT_EQ(version_text(), "plenumbra 0.1.0\n"); }

TEST(PrintUsage, HeadingsAndRowCounts) {
  const auto lines = lines_of(print_usage());
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Uso: plenumbra [maquina] [archivo] [opciones]");
  const std::vector<std::pair<std::string, int>> groups = {
      {"Comandos (consultan y terminan, sin abrir ninguna maquina):", 10},
      {"Maquina y datos:", 6},
      {"Ventana:", 4},
      {"Pruebas y depuracion:", 10},
  };
  // Index of the next unread line, starting after the title. Each group takes a blank, a heading
  // and its rows: 1 + 12 + 8 + 6 + 12 = 39, which leaves the three closing lines at 39 to 41.
  std::size_t at = 1;
  for (const auto& [heading, rows] : groups) {
    ASSERT_LT(at + 1, lines.size());
    EXPECT_EQ(lines[at], "");
    EXPECT_EQ(lines[at + 1], heading);
    at += 2;
    for (int r = 0; r < rows; ++r, ++at) {
      ASSERT_LT(at, lines.size());
      EXPECT_EQ(lines[at].rfind("  -", 0), 0u) << lines[at];
    }
  }
  ASSERT_EQ(lines.size(), at + 3);
  EXPECT_EQ(lines[at], "");
  EXPECT_EQ(lines[at + 1], "Las opciones van con uno o dos guiones y su valor separado por un espacio o por");
  EXPECT_EQ(lines[at + 2], "'=' (-frames 10, --frames=10). Codigos de salida: ver docs/cli.md.");
}

TEST(PrintUsage, RowLayout) {
  const std::string usage = print_usage();
  const std::vector<std::string> rows = {
      "  -help                     Muestra la ayuda corta. (-h, -?)\n",
      "  -version                  Muestra la version.\n",
      "  -listfull [patron]        Lista las maquinas: nombre, nombre de MAME y descripcion. (-ll)\n",
      "  -machine <maquina>        Maquina a usar (id o nombre de MAME); tambien va como primer argumento.\n",
      "  -autoboot_command <texto> Tipea <texto> en la maquina al arrancar (\\n es ENTER). "
      "(-autoboot-command, -ab)\n",
      "  -trace <archivo>          Escribe el rastreo de ejecucion en <archivo>.\n",
      // Left parts of 28 characters or more keep their metavar and one blank.
      "  -autoboot_delay <segundos> Segundos de maquina emulada antes de tipear -autoboot_command (0). "
      "(-autoboot-delay)\n",
      "  -basic_method <type|inject> Tipear el programa de -basic_file (type) o cargarlo en memoria (inject). "
      "(-basic-method)\n",
      "  -stop_after_load <segundos> Sin ventana: termina <segundos> despues de que acabe la carga "
      "(-frames es el maximo). (-stop-after-load)\n",
  };
  // The leading line feed makes the match begin at the start of a line.
  for (const auto& row : rows) EXPECT_NE(usage.find("\n" + row), std::string::npos) << row;
}

TEST(PrintUsage, EveryRowFollowsTheTable) {
  const std::string usage = print_usage();
  for (const OptionSpec& spec : option_table()) {
    std::string left = "  -" + std::string(spec.names[0]);
    if (!spec.metavar.empty()) left += " " + std::string(spec.metavar);
    // With the column at 28, "  -help" has 7 characters and gets 21 blanks, while "
    // -autoboot_delay <segundos>" already has 28 and gets one.
    left += std::string(left.size() < usage_column ? usage_column - left.size() : 1, ' ');
    std::string row = "\n" + left + std::string(spec.description);
    const auto at = usage.find(row);
    ASSERT_NE(at, std::string::npos) << spec.names[0];
    // The row was built without its line ending, so this character tells whether other names
    // follow the description or the line stops there.
    const char after = usage[at + row.size()];
    const bool has_more_names = !spec.names[1].empty() || !spec.names[2].empty();
    EXPECT_EQ(after, has_more_names ? ' ' : '\n') << spec.names[0];
  }
}

}  // namespace
}  // namespace plena::cli
