// Prints the interface text table, one row per line: the id and the six cells
// separated by tabs, line breaks inside a cell shown as \n. A reviewer can read
// one language straight down a column (cut -f3 for Spanish, and so on).
#include <cstdio>
#include <string>

#include "data/ui_text.hpp"

int main() {
  for (const plena::UiTextRow& row : plena::ui_text_rows()) {
    std::string line = std::to_string(row.id);
    for (const std::string_view cell : row.texts) {
      line += '\t';
      for (const char c : cell) {
        if (c == '\n') {
          line += "\\n";
        } else {
          line += c;
        }
      }
    }
    std::puts(line.c_str());
  }
  return 0;
}
