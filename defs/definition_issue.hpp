#pragma once

#include <filesystem>
#include <string>

namespace plena {

// The one problem that makes a machine definition invalid. `pointer` is a JSON
// Pointer into the document ("/video/width"), "options.<id>" for an option
// value, or empty when the problem concerns the whole document.
struct DefinitionIssue {
  std::filesystem::path file;
  std::string pointer;
  std::string message;

  // "file: pointer: message", or "file: message" when the pointer is empty.
  std::string text() const;
};

}  // namespace plena
