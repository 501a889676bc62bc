#pragma once
#include <string>
#include <string_view>

namespace plena {

// The characters after the last '.' of the last component ('/' or '\' separate
// components), ASCII letters lower-cased. Empty when there is none, when the name ends
// with '.', and when the only '.' starts the component (".nada" has no extension).
std::string lowercase_extension(std::string_view name);

// The final component of a name that may come from inside an archive or a file and
// hold folders, "..", a root, a drive letter or backslashes. Never "." or ".." (those
// give an empty text, as does a name ending with a separator): file names built from
// it cannot leave the folder they are made in.
std::string last_path_component(std::string_view name);

}  // namespace plena
