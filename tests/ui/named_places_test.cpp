// Texts that send the user somewhere name a place that exists: a menu path written as the
// interface writes its own ("Control > Permitir retroceder") leads through the menus the
// window builds, in the text's language, and a document of the tree is in the tree.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/messages.hpp"
#include "defs/ui_language.hpp"
#include "fixed_key_names.hpp"
#include "sample_models.hpp"
#include "ui/menu_model.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

std::string without_mnemonic(std::string_view label) {
  std::string plain;
  for (const char c : label) {
    if (c != '&') plain += c;
  }
  return plain;
}

// An item's label as a text names it: without its access key, and without the dots of an
// item that opens a window, which a sentence may leave out.
std::string named_label(std::string_view label) {
  std::string plain = without_mnemonic(label);
  if (plain.ends_with("...")) plain.resize(plain.size() - 3);
  return plain;
}

// The longest item of `items` whose label `text` starts with, or none.
const MenuItem* item_at(const std::vector<MenuItem>& items, std::string_view text) {
  const MenuItem* found = nullptr;
  for (const MenuItem& item : items) {
    const std::string label = named_label(item.label);
    if (item.type != MenuItemType::separator && !label.empty() && text.starts_with(label) &&
        (found == nullptr || label.size() > named_label(found->label).size())) {
      found = &item;
    }
  }
  return found;
}

// Every menu path in `text`: a menu's title followed by " > " and the labels of one item
// after another. Each is given as written, with what the menus lack marked after "?".
std::vector<std::string> menu_paths(std::string_view text, const MenuModel& menus) {
  std::vector<std::string> paths;
  for (const Menu& menu : menus) {
    const std::string start = without_mnemonic(menu.title) + " > ";
    for (auto at = text.find(start); at != std::string_view::npos; at = text.find(start, at + 1)) {
      std::string path = without_mnemonic(menu.title);
      const std::vector<MenuItem>* items = &menu.items;
      std::string_view rest = text.substr(at + start.size());
      while (true) {
        const MenuItem* item = item_at(*items, rest);
        if (item == nullptr) {
          path += " > ?" + std::string(rest.substr(0, rest.find_first_of(",.)\n")));
          break;
        }
        path += " > " + named_label(item->label);
        rest.remove_prefix(named_label(item->label).size());
        if (rest.starts_with("...")) rest.remove_prefix(3);
        if (!rest.starts_with(" > ")) break;
        rest.remove_prefix(3);
        items = &item->children;
      }
      paths.push_back(std::move(path));
    }
  }
  return paths;
}

std::string source_text(const char* relative) {
  const auto bytes = read_file(std::filesystem::path(PLENUMBRA_SOURCE_DIR) / relative, 1 << 22);
  EXPECT_TRUE(bytes) << relative;
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class NamedPlaces : public ::testing::Test {
 protected:
  void TearDown() override { set_current_ui_language(saved_); }

  // The menus of a running machine with a tape deck, in `language`.
  MenuModel menus_in(UiLanguage language) {
    set_current_ui_language(language);
    return build_menus(spectrum_model(), fixed_key_name);
  }

 private:
  const UiLanguage saved_ = current_ui_language();
};

TEST_F(NamedPlaces, MenuPathsLeadToItemsOfTheirMenus) {
  const MenuModel spanish = menus_in(UiLanguage::es);
  const struct {
    std::string name;
    std::string text;
    MenuModel menus;
  } texts[] = {
      {"-rewind refusal", std::string(cli::msg::rewind_needs_headless), spanish},
      {"docs/cli.md", source_text("docs/cli.md"), spanish},
      {"README.md", source_text("README.md"), menus_in(UiLanguage::en)},
  };
  for (const auto& [name, text, menus] : texts) {
    const std::vector<std::string> paths = menu_paths(text, menus);
    EXPECT_FALSE(paths.empty()) << name << " names no place in the menus";
    for (const std::string& path : paths) EXPECT_EQ(path.find('?'), std::string::npos) << name << ": " << path;
  }
  // The interface's own texts too, in every language they are written in.
  for (const UiLanguage language :
       {UiLanguage::es, UiLanguage::en, UiLanguage::de, UiLanguage::fr, UiLanguage::it, UiLanguage::pt}) {
    const MenuModel menus = menus_in(language);
    for (std::uint64_t id = 0; id < ui_text_count; ++id) {
      for (const std::string& path : menu_paths(ui_text_cell(id, language), menus))
        EXPECT_EQ(path.find('?'), std::string::npos) << "UI text " << id << ": " << path;
    }
  }
}

// A message, a log line or a document that sends the reader to a document of the tree
// names one the tree has.
TEST_F(NamedPlaces, DocumentsNamedAreInTheTree) {
  const std::filesystem::path root(PLENUMBRA_SOURCE_DIR);
  std::vector<std::filesystem::path> sources = {root / "README.md", root / "docs" / "cli.md"};
  for (const auto& folder : std::filesystem::directory_iterator(root)) {
    const std::string name = folder.path().filename().string();
    if (!folder.is_directory() || name.starts_with(".") || name.starts_with("build")) continue;
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder.path())) {
      if (file.path().filename().string().ends_with("messages.hpp")) sources.push_back(file.path());
    }
  }
  int named = 0;
  for (const std::filesystem::path& source : sources) {
    const std::string text = source_text(std::filesystem::relative(source, root).string().c_str());
    for (auto at = text.find("docs/"); at != std::string::npos; at = text.find("docs/", at + 1)) {
      std::string document = text.substr(at, text.find_first_of(" );,`]\n\"\\", at) - at);
      if (document.ends_with('.')) document.pop_back();
      EXPECT_TRUE(std::filesystem::exists(root / document)) << source << " names " << document;
      ++named;
    }
  }
  EXPECT_GT(named, 0);
}

}  // namespace
}  // namespace plena::frontend
