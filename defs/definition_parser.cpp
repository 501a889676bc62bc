/*
 * Turns one merged JSON document into a MachineDefinition, or into the first problem found in it.
 * The section functions run in a fixed order and share one FieldReader, which keeps only the first
 * failure. After a failure most of them carry on with default values, since anything reported
 * later is dropped and the half-filled definition is never returned. The order of the calls
 * therefore decides which problem the user sees. The input section and the option patches are
 * examined last, and only when nothing has failed before them.
 */
#include "defs/definition_parser.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "defs/definition_messages.hpp"
#include "defs/field_reader.hpp"
#include "defs/input_section.hpp"
#include "defs/machine_options.hpp"

namespace plena {

namespace {

using nlohmann::json;
namespace msg = definition_message;

// Compared with the document's number and also printed in the message for a wrong version.
constexpr std::int64_t schema_version = 1;

// Lower-case letters, digits and single inner hyphens: "zx-spectrum-48k".
bool is_id(std::string_view text) {
  // The empty test must come first, because front() and back() are undefined on an empty view.
  if (text.empty() || text.front() == '-' || text.back() == '-') return false;
  char previous = 0;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    // Refuses a doubled hyphen: in "a--b" the second '-' finds the first one in previous.
    if (!ok || (c == '-' && previous == '-')) return false;
    previous = c;
  }
  return true;
}

// Unlike is_id this takes underscores but no hyphens, and puts no rule on where they stand.
bool is_mame_name(std::string_view text) {
  if (text.empty() || text.size() > 16) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Accepts only a JSON integer: 1 passes, while 1.0 and "1" are refused.
bool is_schema_version(const json& value) {
  // The unsigned case goes first because is_number_integer() is true for unsigned numbers as well.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() == schema_version;
  if (value.is_number_integer()) return value.get<std::int64_t>() == schema_version;
  return false;
}

// Narrows a JSON integer without wrapping: 2147483647 is returned, 2147483648 gives nothing.
// Floats and texts give nothing either.
std::optional<std::int32_t> as_int32(const json& value) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    // Compared as unsigned 64-bit, so a value above the signed 64-bit range can't turn negative
    // and slip through.
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(v);
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(v);
  }
  return std::nullopt;
}

// A picture dimension: present values must lie in 1..2^32-1; refused ones give 0.
std::optional<std::uint32_t> read_dimension(FieldReader& reader, const json& video, std::string_view key,
                                            bool required) {
  const auto value = read_unsigned(reader, video, "/video", key, required);
  if (!value) return std::nullopt;
  if (*value == 0 || *value > std::numeric_limits<std::uint32_t>::max()) {
    reader.fail(join_pointer("/video", key), msg::bad_dimension);
    // The 0 only lets the caller go on; the issue is already recorded, so it never reaches a
    // returned definition.
    return std::uint32_t{0};
  }
  return static_cast<std::uint32_t>(*value);
}

void read_identity(FieldReader& reader, const json& doc, MachineDefinition& def) {
  if (const auto mame = read_string(reader, doc, "", "mame", false)) {
    // The failed() test skips a check whose issue would be dropped anyway.
    if (!reader.failed() && !is_mame_name(*mame)) {
      reader.fail("/mame", msg::bad_mame + *mame);
    }
    def.mame = *mame;
  }
  def.hidden = read_bool(reader, doc, "", "hidden").value_or(false);
  def.name = read_string(reader, doc, "", "name", true).value_or("");
  def.manufacturer = read_string(reader, doc, "", "manufacturer", true).value_or("");
  def.family = read_string(reader, doc, "", "family", false).value_or("");
  def.region = read_string(reader, doc, "", "region", false).value_or("");
  // The year is read through find because it must be a JSON integer, while read_unsigned would
  // also take text.
  if (const json* year = reader.find(doc, "", "year", true)) {
    const auto value = as_int32(*year);
    if (!value) reader.fail("/year", msg::not_integer);
    def.year = value.value_or(0);
  }
  def.core = read_string(reader, doc, "", "core", true).value_or("");
  if (const auto accuracy = read_string(reader, doc, "", "accuracy", true)) {
    if (*accuracy == "cycle_exact") {
      def.accuracy = Accuracy::cycle_exact;
    } else if (*accuracy == "functional") {
      def.accuracy = Accuracy::functional;
    } else {
      reader.fail("/accuracy", msg::bad_accuracy);
    }
  }
}

void read_cpu(FieldReader& reader, const json& doc, MachineDefinition& def) {
  const json* cpu = read_object(reader, doc, "", "cpu", true);
  if (!cpu) return;
  def.cpu_type = read_string(reader, *cpu, "/cpu", "type", true).value_or("");
  def.clock_hz = read_unsigned(reader, *cpu, "/cpu", "clock_hz", true).value_or(0);
  if (const auto order = read_string(reader, *cpu, "/cpu", "byte_order", false)) {
    if (*order == "big") {
      // "little" is accepted but changes nothing, so an absent byte order and "little" give the
      // same result.
      def.big_endian = true;
    } else if (*order != "little") {
      reader.fail("/cpu/byte_order", msg::bad_byte_order);
    }
  }
}

void read_video(FieldReader& reader, const json& doc, MachineDefinition& def) {
  const json* video = read_object(reader, doc, "", "video", true);
  if (!video) return;
  def.width = read_dimension(reader, *video, "width", true).value_or(0);
  def.height = read_dimension(reader, *video, "height", true).value_or(0);
  def.max_width = read_dimension(reader, *video, "max_width", false).value_or(0);
  // Without a maximum the picture size is its own maximum: width 320 and no max_width give
  // max_width 320. This must follow the reading of width.
  if (def.max_width == 0) def.max_width = def.width;
  def.max_height = read_dimension(reader, *video, "max_height", false).value_or(0);
  if (def.max_height == 0) def.max_height = def.height;
  // Compared after the defaults are filled in, so only a maximum written in the document can be
  // too small, such as max_width 300 with width 320.
  if (def.max_width < def.width || def.max_height < def.height) {
    reader.fail("/video", msg::max_below_size);
  }
  def.aspect_ratio = read_number(reader, *video, "/video", "aspect_ratio", true).value_or(0);
  // Written as a negated comparison so that a NaN would be refused too. For a missing ratio the 0
  // also lands here, but the missing member was recorded first and stays the reported issue.
  if (!(def.aspect_ratio > 0)) reader.fail("/video/aspect_ratio", msg::not_positive);
  def.refresh_hz = read_number(reader, *video, "/video", "refresh_hz", false).value_or(0);
  // The rectangle is only validated here and its value is dropped. The contains() test is needed
  // because read_video_screen gives the same empty result for an absent screen and a bad one.
  if (!reader.failed() && video->contains("screen") && !read_video_screen(doc)) {
    reader.fail("/video/screen", msg::bad_screen);
  }
}

void read_bios(FieldReader& reader, const json& doc, MachineDefinition& def) {
  const json* list = read_array(reader, doc, "", "bios", false);
  if (!list) return;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const json& element = (*list)[i];
    const auto base = join_pointer("/bios", i);
    if (!element.is_object()) {
      reader.fail(base, msg::not_object);
      // The readers below need an object, so the list is abandoned at the first element of another
      // type.
      return;
    }
    BiosEntry entry;
    entry.name = read_string(reader, element, base, "name", true).value_or("");
    if (const auto size = read_unsigned(reader, element, base, "size", true)) {
      // Checked before the cast, which would otherwise cut a size of 4294967296 down to 0.
      if (*size > std::numeric_limits<std::uint32_t>::max()) {
        reader.fail(join_pointer(base, "size"), msg::size_too_large);
      } else {
        entry.size = static_cast<std::uint32_t>(*size);
      }
    }
    if (const json* crc = reader.find(element, base, "crc32", true)) {
      const auto value = parse_crc32_text(*crc);
      if (!value) reader.fail(join_pointer(base, "crc32"), msg::bad_crc32);
      entry.crc32 = value.value_or(0);
    }
    // An entry counts as required unless the document says false.
    entry.required = read_bool(reader, element, base, "required").value_or(true);
    if (const json* alternates = read_array(reader, element, base, "alternates", false)) {
      const auto alternates_base = join_pointer(base, "alternates");
      for (std::size_t j = 0; j < alternates->size(); ++j) {
        const auto value = parse_crc32_text((*alternates)[j]);
        if (!value) {
          reader.fail(join_pointer(alternates_base, j), msg::bad_crc32);
          return;
        }
        entry.alternates.push_back(*value);
      }
    }
    if (element.contains("variant")) {
      if (const auto variant = read_string(reader, element, base, "variant", true)) {
        // A variant follows the same spelling rule as a definition id.
        if (!is_id(*variant)) {
          reader.fail(join_pointer(base, "variant"), msg::bad_variant);
        }
        entry.variant = *variant;
      }
    }
    def.bios.push_back(std::move(entry));
  }
}

void read_audio(FieldReader& reader, const json& doc, MachineDefinition& def) {
  const json* audio = read_object(reader, doc, "", "audio", false);
  if (!audio) return;
  // Both "none" and an absent output leave tv_audio as it was.
  if (const auto output = read_string(reader, *audio, "/audio", "output", false)) {
    if (*output == "tv") {
      def.tv_audio = true;
    } else if (*output != "none") {
      reader.fail("/audio/output", msg::bad_audio_output);
    }
  }
}

// The limit of 4 counts bytes. Codes 33 to 126 leave out the space, control characters and every
// byte of a non-ASCII UTF-8 character.
bool is_drive_name(const json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  if (text.empty() || text.size() > 4) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 33 && byte <= 126;
  });
}

// Each level on the way to the drive list is optional; where one is absent, disk_drives stays
// empty and nothing is reported.
void read_drives(FieldReader& reader, const json& doc, MachineDefinition& def) {
  const json* media = read_object(reader, doc, "", "media", false);
  if (!media) return;
  const json* disk = read_object(reader, *media, "/media", "disk", false);
  if (!disk) return;
  const json* drives = read_array(reader, *disk, "/media/disk", "drives", false);
  if (!drives) return;
  // A list that is written must not be empty; leaving it out is the way to name no drives.
  if (drives->empty() || drives->size() > 8) {
    reader.fail("/media/disk/drives", msg::bad_drive_count);
    return;
  }
  for (std::size_t i = 0; i < drives->size(); ++i) {
    const json& name = (*drives)[i];
    const auto pointer = join_pointer("/media/disk/drives", i);
    if (!is_drive_name(name)) {
      // The value may be of any JSON type here, so it is shown as JSON and not read as text.
      reader.fail(pointer, msg::bad_drive_name + compact_json(name));
      return;
    }
    const auto& text = name.get_ref<const std::string&>();
    // The comparison is exact, so "A" and "a" count as two drives.
    if (std::find(def.disk_drives.begin(), def.disk_drives.end(), text) != def.disk_drives.end()) {
      reader.fail(pointer, msg::repeated + compact_json(name));
      return;
    }
    def.disk_drives.push_back(text);
  }
}

void read_basic(FieldReader& reader, const json& doc, MachineDefinition& def) {
  const json* basic = read_object(reader, doc, "", "basic", false);
  if (!basic) return;
  // The dialect is required only once a "basic" object exists.
  if (const auto dialect = read_string(reader, *basic, "/basic", "dialect", true)) {
    if (dialect->empty()) reader.fail("/basic/dialect", msg::empty_text);
    def.basic_dialect = *dialect;
  }
}

}  // namespace

// The document is taken by value because it ends up stored inside the definition it describes.
std::expected<MachineDefinition, DefinitionIssue> parse_machine_definition(const std::filesystem::path& source,
                                                                           json document) {
  FieldReader reader(source);
  MachineDefinition def;
  def.source = source;

  // A document that is not an object has no members, so it is refused here as lacking
  // schema_version.
  if (const json* version = reader.find(document, "", "schema_version", true)) {
    if (!is_schema_version(*version)) {
      reader.fail("/schema_version", fmt::format(msg::bad_version, schema_version));
    }
  }
  const auto id = read_string(reader, document, "", "id", true);
  // This early return guards the dereference of id below, which is empty when the member is
  // missing or not a text.
  if (reader.failed()) return std::unexpected(reader.take_issue());
  if (!is_id(*id)) reader.fail("/id", msg::bad_id + *id);
  def.id = *id;

  read_identity(reader, document, def);
  read_cpu(reader, document, def);
  // Here only the presence and type of these two lists are checked; their elements are not looked
  // at.
  read_array(reader, document, "", "memory", true);
  read_array(reader, document, "", "chips", true);
  read_video(reader, document, def);
  read_bios(reader, document, def);
  read_audio(reader, document, def);
  read_drives(reader, document, def);
  read_basic(reader, document, def);
  // Checked ahead of the options, so an "input" of the wrong type is reported before any option
  // problem.
  read_object(reader, document, "", "input", false);
  read_object(reader, document, "", "boot", false);
  def.options = read_machine_options(reader, document);

  if (!reader.failed()) {
    // Reads the document directly and has no reader, so its issue comes back without a file;
    // passing pointer and message to fail() adds the file.
    auto input = parse_input_section(document);
    if (input) {
      def.input = std::move(*input);
    } else {
      reader.fail(std::move(input.error().pointer), std::move(input.error().message));
    }
  }
  if (!reader.failed()) {
    // From here on document is moved from, and the patches are tested against the stored copy.
    def.document = std::move(document);
    test_option_patches(reader, def.document);
  }
  // Has to follow the patch test, which can still record an issue.
  if (reader.failed()) return std::unexpected(reader.take_issue());
  return def;
}

}  // namespace plena
