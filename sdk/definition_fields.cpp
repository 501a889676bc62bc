/*
 * Reads single fields out of a parsed JSON definition and turns a bad value into an error that
 * carries the field's pointer. The readers rest on find_at, which walks a JSON Pointer and answers
 * null for a path that does not resolve; each reader then decides whether absence is an error, a
 * default or an empty result. Nothing is kept between calls, and a reader stops at its first
 * failure, so the order of its checks decides which error is reported.
 */
#include "sdk/definition_fields.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "defs/field_reader.hpp"
#include "sdk/messages.hpp"

namespace plena::sdk {

namespace {

using nlohmann::json;

// One reference token with its escapes undone.
std::string unescape_token(std::string_view token) {
  // A single pass from left to right keeps an undone escape from being read again: "~01" gives
  // "~1", not "/". A '~' before any other character stays as it is.
  std::string out;
  out.reserve(token.size());
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (token[i] == '~' && i + 1 < token.size() && (token[i + 1] == '0' || token[i + 1] == '1')) {
      out += token[i + 1] == '0' ? '~' : '/';
      ++i;
    } else {
      out += token[i];
    }
  }
  return out;
}

std::optional<std::size_t> array_index(std::string_view token) {
  // With at most 18 digits the sum below cannot overflow a 64-bit size_t. "0" is an index but "01"
  // is refused.
  if (token.empty() || token.size() > 18 || (token.size() > 1 && token[0] == '0')) {
    return std::nullopt;
  }
  std::size_t index = 0;
  for (char c : token) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    index = index * 10 + static_cast<std::size_t>(c - '0');
  }
  return index;
}

}  // namespace

CoreError definition_error(std::string_view pointer, std::string_view message) {
  return CoreError{PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::definition_error, pointer, message)};
}

// The result points into document, so it must not outlive it. An empty pointer gives the document
// itself.
const json* find_at(const json& document, std::string_view pointer) noexcept {
  if (!pointer.empty() && pointer.front() != '/') {
    return nullptr;
  }
  const json* at = &document;
  try {
    while (!pointer.empty()) {
      pointer.remove_prefix(1);
      // Without a further '/' find gives npos, which min cuts to the rest of the text. "/cpu/type"
      // yields "cpu" and leaves "/type", so each pass starts at a slash again.
      const std::size_t end = std::min(pointer.find('/'), pointer.size());
      const std::string_view raw = pointer.substr(0, end);
      pointer.remove_prefix(end);
      if (at->is_object()) {
        const auto it = at->find(unescape_token(raw));
        if (it == at->end()) {
          return nullptr;
        }
        at = &*it;
      } else if (at->is_array()) {
        const auto index = array_index(raw);
        if (!index || *index >= at->size()) {
          return nullptr;
        }
        at = &(*at)[*index];
      } else {
        return nullptr;
      }
    }
  } catch (...) {
    // Only allocation can fail here; an unreadable pointer resolves to nothing.
    return nullptr;
  }
  return at;
}

Field<std::uint64_t> read_unsigned(const json& document, std::string_view pointer) {
  const json* value = find_at(document, pointer);
  if (value == nullptr) {
    return std::unexpected(definition_error(pointer, msg::field_absent));
  }
  const auto number = parse_unsigned(*value);
  if (!number) {
    return std::unexpected(definition_error(pointer, msg::not_unsigned));
  }
  return *number;
}

Field<std::uint32_t> check_range(const json& document, std::string_view pointer) {
  auto value = read_unsigned(document, pointer);
  if (!value) {
    return std::unexpected(std::move(value.error()));
  }
  // Checked before the cast, which would turn 4294967296 into 0.
  if (*value > 0xFFFFFFFFull) {
    return std::unexpected(definition_error(pointer, msg::out_of_range));
  }
  return static_cast<std::uint32_t>(*value);
}

// The flag is written only after the type check, so a failure leaves it untouched too. An explicit
// JSON null counts as present and is refused.
Field<void> read_bool(const json& document, std::string_view pointer, bool& flag) {
  const json* value = find_at(document, pointer);
  if (value == nullptr) {
    return {};
  }
  if (!value->is_boolean()) {
    return std::unexpected(definition_error(pointer, msg::not_bool));
  }
  flag = value->get<bool>();
  return {};
}

Field<std::optional<std::string>> read_text(const json& document, std::string_view pointer) {
  const json* value = find_at(document, pointer);
  if (value == nullptr) {
    return std::optional<std::string>();
  }
  if (!value->is_string()) {
    return std::unexpected(definition_error(pointer, msg::not_text));
  }
  return std::optional<std::string>(value->get<std::string>());
}

Field<void> read_cpu(const json& document, std::uint32_t expected_clock) {
  constexpr std::string_view type_pointer = "/cpu/type";
  const json* type = find_at(document, type_pointer);
  // is_string has to come before get_ref, which throws on a value of another type.
  if (type == nullptr || !type->is_string() || type->get_ref<const std::string&>() != "z80") {
    return std::unexpected(definition_error(type_pointer, msg::cpu_not_z80));
  }
  constexpr std::string_view clock_pointer = "/cpu/clock_hz";
  const auto clock = check_range(document, clock_pointer);
  if (!clock) {
    return std::unexpected(clock.error());
  }
  if (*clock != expected_clock) {
    return std::unexpected(definition_error(clock_pointer, fmt::format(msg::clock_differs, expected_clock)));
  }
  return {};
}

Field<double> read_video_size(const json& document, std::uint32_t expected_width, std::uint32_t expected_height) {
  const auto width = check_range(document, "/video/width");
  if (!width) {
    return std::unexpected(width.error());
  }
  const auto height = check_range(document, "/video/height");
  if (!height) {
    return std::unexpected(height.error());
  }
  constexpr std::string_view aspect_pointer = "/video/aspect_ratio";
  const json* aspect = find_at(document, aspect_pointer);
  // Integers pass as well as fractions. The comparison is negated so that NaN fails along with
  // zero and negative values.
  if (aspect == nullptr || !aspect->is_number() || !(aspect->get<double>() > 0.0)) {
    return std::unexpected(definition_error(aspect_pointer, msg::aspect_invalid));
  }
  if (*width != expected_width || *height != expected_height) {
    return std::unexpected(definition_error(
        "/video", fmt::format(msg::video_size_differs, *width, *height, expected_width, expected_height)));
  }
  // For a 256 by 192 picture with an aspect of 4/3 this is 192 * 4/3 / 256 = 1, a square pixel.
  // expected_width must not be zero.
  return static_cast<double>(expected_height) * aspect->get<double>() / static_cast<double>(expected_width);
}

Field<TapeFlags> read_tape_flags(const json& document) {
  TapeFlags flags;
  // Each pointer is paired with the member it fills, so an absent entry keeps its default from
  // TapeFlags.
  for (auto [pointer, flag] : {std::pair<std::string_view, bool*>{"/media/tape/fast_load", &flags.fast_load},
                               {"/media/tape/auto_play", &flags.auto_play},
                               {"/media/tape/sound", &flags.sound}}) {
    if (auto read = read_bool(document, pointer, *flag); !read) {
      return std::unexpected(std::move(read.error()));
    }
  }
  return flags;
}

Field<MediaExtensions> read_media_extensions(const json& document, std::span<const std::string_view> tape_extensions) {
  MediaExtensions found;
  const json* media = find_at(document, "/media");
  if (media == nullptr) {
    return found;
  }
  if (!media->is_object()) {
    return std::unexpected(definition_error("/media", msg::not_object));
  }
  // Object members come in ascending byte order of their keys, so the kinds are visited
  // cartridge, disk, snapshot, tape.
  for (const auto& [kind, entry] : media->items()) {
    const std::string pointer = "/media/" + kind + "/extensions";
    // Looked up from entry and not from the root, so kind needs no escaping here. A kind without a
    // list is an error, though an absent "/media" is not; an empty list adds nothing.
    const json* list = entry.is_object() ? find_at(entry, "/extensions") : nullptr;
    if (list == nullptr || !list->is_array()) {
      return std::unexpected(definition_error(pointer, msg::not_list));
    }
    for (const json& element : *list) {
      if (!element.is_string()) {
        return std::unexpected(definition_error(pointer, msg::extension_not_text));
      }
      const auto& text = element.get_ref<const std::string&>();
      // The match is exact, case included: with "tap" in the table, "TAP" goes to other. So does
      // "tap" under another kind, and repeats are kept.
      const bool readable = kind == "tape" && std::find(tape_extensions.begin(), tape_extensions.end(),
                                                        std::string_view(text)) != tape_extensions.end();
      (readable ? found.tape : found.other).push_back(text);
    }
  }
  return found;
}

}  // namespace plena::sdk
