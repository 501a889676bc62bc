#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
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

// What files of a machine running without content are named after.
inline constexpr std::string_view no_content_file_name = "sin-contenido";

// A content's name as one component of the save-state and screenshot file names: its
// last path component, with control characters and the characters Windows refuses in
// names (/ \ : * ? " < > |) turned into '_'. A name that is not UTF-8 is read as
// Latin-1, so that it always converts to a path. Empty, "." and ".." give
// `no_content_file_name`.
std::string content_file_name(std::string_view name);

// A file name of the system's own form as UTF-8 text that stands for it alone, for the
// names of files made after it. A name that is UTF-8 is itself; in one that is not, each
// '%' and each byte that starts no character (on Windows, each lone half of a UTF-16
// pair) is written as '%' and its value in hexadecimal ("%25", "%F1", "%D800"), and
// `escaped` is set.
struct EscapedFileName {
  std::string text;
  bool escaped = false;
};
EscapedFileName escaped_file_name(const std::filesystem::path& name);

// The name the files kept for one content (its state slots) are named after, from its
// file name `name` (escaped as above or not) and the CRC-32 of its bytes. A name
// `content_file_name` keeps as it is stays itself, so that the files of such contents are
// found under the names they always had. Any other would meet another's once its characters
// were replaced: each character a file name may not hold (and each '%', where the name was
// not escaped yet) is written as '%' and its value in hexadecimal, and the CRC goes in braces
// before the extension ("q%3Fx {4a1b2c3d}.tap"), as in the name of the content's working copy.
std::string content_keep_name(const EscapedFileName& name, std::uint32_t crc);

// The longest file name, in the system's units (bytes here, UTF-16 units on Windows),
// that the common file systems take.
inline constexpr std::size_t max_file_name_length = 255;

// `stem` followed by `tail`, in UTF-8, within `limit` bytes: when the whole does not fit,
// the stem is cut at a character's end and followed by "~" and the CRC-32 of the whole
// stem, so that names cut alike stay apart. The tail (what the program adds, and the
// user's extension) is never cut; a tail too long by itself is returned with a stem cut
// to nothing but its check value.
std::string fitted_file_name(std::string_view stem, std::string_view tail, std::size_t limit);

// The same for a name of the system's own form, with no tail.
std::filesystem::path shortened_file_name(const std::filesystem::path& name, std::size_t limit);

// Whether the last component of `path` is short enough to be written at all.
bool file_name_fits(const std::filesystem::path& path);

}  // namespace plena
