/*
 * Feeds small JSON documents to the readers that pull typed values out of a machine definition,
 * and checks both the values and the exact error texts. Each reader returns a Field, which holds
 * either a value or an error whose text names the JSON pointer of the bad value and the reason.
 * One table covers the failures by running each document through a reader reduced to its error
 * text. The later tests cover accepted forms, defaults for absent values and which of several
 * chips is read.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "sdk/chip_fields.hpp"
#include "sdk/definition_fields.hpp"
#include "sdk/input_map.hpp"

namespace plena::sdk {
namespace {

using nlohmann::json;

// The error of a failed reader, or an empty text for success.
template <class T>
std::string error_of(const Field<T>& result) {
  // Drops the value type, so that readers with different results all fit the one function
  // signature of the error table.
  return result ? std::string() : result.error().message;
}

struct ErrorCase {
  const char* document;
  // Any reader, wrapped so that it takes just the document. Machine values such as the clock or
  // the picture size are fixed inside the wrapper.
  std::function<std::string(const json&)> read;
  const char* message;
};

std::string unsigned_at(const json& d, const char* p) { return error_of(read_unsigned(d, p)); }
// Adds a 32-bit limit to the unsigned reader: 4294967296, which is 2^32, is already out of range
// here, while read_unsigned itself accepts the full 64 bits.
std::string range_at(const json& d, const char* p) { return error_of(check_range(d, p)); }

TEST(DefinitionFields, ErrorTable) {
  const std::array<std::string_view, 2> tapes{"tap", "tzx"};
  // Once a group such as "disk" is present it needs an "extensions" list, so an empty group is an
  // error, even though a document with no media at all is accepted further down.
  const auto media = [&](const json& d) { return error_of(read_media_extensions(d, std::span(tapes))); };
  // The type is matched exactly, so "Z80" in capitals is refused. A clock of 2^32 is reported as
  // out of range, not as different from 4000000, because the range check comes before the
  // comparison.
  const auto cpc_cpu = [](const json& d) { return error_of(read_cpu(d, 4000000)); };
  // The ratio is checked before the size is compared: 700x200 with a ratio of 0 reports the ratio,
  // and the same size with 1.3 reports the mismatch. An absent ratio, a text and a zero share one
  // message.
  const auto cpc_video = [](const json& d) { return error_of(read_video_size(d, 768, 272)); };
  // Entries that are not objects are skipped but still counted, so in [1, {...}] the error points
  // at /chips/1, the real place in the document.
  const auto chips = [](const json& d) { return error_of(read_chip_flags(d)); };
  // The 4 is the divider used when the document gives none. Dividers of 0 and 65 sit just outside
  // the accepted 1 to 64. For port_a_input, -1 fails as not unsigned before the byte range is
  // looked at, whereas 256 passes that step and fails the range.
  const auto psg = [](const json& d) { return error_of(read_sound_chip_params(d, 4)); };
  const auto text_at = [](const json& d) { return error_of(read_text(d, "/boot/tape/keys")); };
  const auto bool_at = [](const json& d) {
    // Only somewhere for the reader to store its result; this table looks at the error alone.
    bool flag = true;
    return error_of(read_bool(d, "/test_disk", flag));
  };

  // Full texts are compared because they tell the author of a definition where to look. 3500000.0
  // is refused although it is a whole number, since JSON parsing makes it a floating-point value.
  // A missing keyboard gives the same message as an unknown one, with nothing after the colon. A
  // joystick must be one of those listed in joystick_devices, so "cursor" fails when just
  // "kempston" is there.
  const ErrorCase cases[] = {
      {R"({})", [](const json& d) { return unsigned_at(d, "/memory/0/size"); }, "definicion: /memory/0/size: falta"},
      {R"({"a":{"b":3500000.0}})", [](const json& d) { return unsigned_at(d, "/a/b"); },
       "definicion: /a/b: debe ser un entero sin signo"},
      {R"({"a":-1})", [](const json& d) { return unsigned_at(d, "/a"); },
       "definicion: /a: debe ser un entero sin signo"},
      {R"({"a":"0x"})", [](const json& d) { return unsigned_at(d, "/a"); },
       "definicion: /a: debe ser un entero sin signo"},
      {R"({"a":true})", [](const json& d) { return unsigned_at(d, "/a"); },
       "definicion: /a: debe ser un entero sin signo"},
      {R"({"video":{"width":4294967296}})", [](const json& d) { return range_at(d, "/video/width"); },
       "definicion: /video/width: fuera de rango"},
      {R"({"test_disk":1})", bool_at, "definicion: /test_disk: debe ser true o false"},
      {R"({"boot":{"tape":{"keys":5}}})", text_at, "definicion: /boot/tape/keys: debe ser un texto"},
      {R"({"cpu":{"clock_hz":4000000}})", cpc_cpu, "definicion: /cpu/type: debe ser z80"},
      {R"({"cpu":{"type":7,"clock_hz":4000000}})", cpc_cpu, "definicion: /cpu/type: debe ser z80"},
      {R"({"cpu":{"type":"Z80","clock_hz":4000000}})", cpc_cpu, "definicion: /cpu/type: debe ser z80"},
      {R"({"cpu":{"type":"z80","clock_hz":3500000}})", cpc_cpu,
       "definicion: /cpu/clock_hz: la maquina va a 4000000 Hz"},
      {R"({"cpu":{"type":"z80","clock_hz":4294967296}})", cpc_cpu, "definicion: /cpu/clock_hz: fuera de rango"},
      {R"({"cpu":{"type":"z80"}})", cpc_cpu, "definicion: /cpu/clock_hz: falta"},
      {R"({"video":{"height":272,"aspect_ratio":1.3}})", cpc_video, "definicion: /video/width: falta"},
      {R"({"video":{"width":768,"height":"x","aspect_ratio":1.3}})", cpc_video,
       "definicion: /video/height: debe ser un entero sin signo"},
      {R"({"video":{"width":700,"height":200,"aspect_ratio":0}})", cpc_video,
       "definicion: /video/aspect_ratio: numero mayor que 0"},
      {R"({"video":{"width":768,"height":272,"aspect_ratio":"1.3"}})", cpc_video,
       "definicion: /video/aspect_ratio: numero mayor que 0"},
      {R"({"video":{"width":768,"height":272}})", cpc_video, "definicion: /video/aspect_ratio: numero mayor que 0"},
      {R"({"video":{"width":700,"height":200,"aspect_ratio":1.3}})", cpc_video,
       "definicion: /video: 700x200 no coincide con la imagen del borde elegido (768x272)"},
      {R"({"media":[]})", media, "definicion: /media: debe ser un objeto"},
      {R"({"media":{"disk":["dsk"]}})", media, "definicion: /media/disk/extensions: debe ser una lista"},
      {R"({"media":{"disk":{}}})", media, "definicion: /media/disk/extensions: debe ser una lista"},
      {R"({"media":{"tape":{"extensions":"tap"}}})", media, "definicion: /media/tape/extensions: debe ser una lista"},
      {R"({"media":{"tape":{"extensions":["tap",1]}}})", media,
       "definicion: /media/tape/extensions: cada extension es un texto"},
      {R"({"media":{"tape":{"extensions":[],"auto_play":"si"}}})",
       [](const json& d) { return error_of(read_tape_flags(d)); },
       "definicion: /media/tape/auto_play: debe ser true o false"},
      {R"({"input":{"keyboard":"zx-spectrum-es"}})", [](const json& d) { return error_of(read_keyboard_layout(d)); },
       "definicion: /input/keyboard: distribucion desconocida: zx-spectrum-es"},
      {R"({})", [](const json& d) { return error_of(read_keyboard_layout(d)); },
       "definicion: /input/keyboard: distribucion desconocida: "},
      {R"({"input":{"keyboard":["zx81"]}})", [](const json& d) { return error_of(read_keyboard_layout(d)); },
       "definicion: /input/keyboard: debe ser un texto"},
      {R"({"input":{"joystick_table":"zx-spectrum","joystick_devices":["kempston"],"joysticks":["cursor"]}})",
       [](const json& d) { return error_of(read_input_map(d)); },
       "definicion: /input/joysticks/0: no es un tipo de ese puerto: \"cursor\""},
      {R"({"chips":{}})", chips, "definicion: /chips: debe ser una lista"},
      {R"({"chips":[{"type":5}]})", chips, "definicion: /chips/0/type: debe ser un texto"},
      {R"({"chips":[1,{"type":"upd765a","params":{"speedlock_hack":"no"}}]})", chips,
       "definicion: /chips/1/params/speedlock_hack: debe ser true o false"},
      {R"({"chips":[{"type":"upd765a","params":{"drive_b":"ds81"}}]})", chips,
       "definicion: /chips/0/params/drive_b: debe ser none, ss40, ds40, ss80 o ds80"},
      {R"({"chips":[{"type":"upd765a","params":{"drive_b":80}}]})", chips,
       "definicion: /chips/0/params/drive_b: debe ser none, ss40, ds40, ss80 o ds80"},
      {R"({"chips":[{"type":"upd765a","params":[]}]})", chips, "definicion: /chips/0/params: debe ser un objeto"},
      {R"({"chips":[{"type":"ay-3-8912","params":{"clock_divider":0}}]})", psg,
       "definicion: /chips/0/params/clock_divider: entre 1 y 64"},
      {R"({"chips":[{"type":"ym2149","params":{"clock_divider":65}}]})", psg,
       "definicion: /chips/0/params/clock_divider: entre 1 y 64"},
      {R"({"chips":[{"type":"ym2149","params":{"clock_divider":"dos"}}]})", psg,
       "definicion: /chips/0/params/clock_divider: debe ser un entero sin signo"},
      {R"({"chips":[{"type":"ay-3-8910","params":{"port_a_input":256}}]})", psg,
       "definicion: /chips/0/params/port_a_input: un byte (0 a 255)"},
      {R"({"chips":[{"type":"ay-3-8910","params":{"port_a_input":-1}}]})", psg,
       "definicion: /chips/0/params/port_a_input: debe ser un entero sin signo"},
      {R"({"chips":[{"type":"ay-3-8910","params":{"stereo":"abcd"}}]})", psg,
       "definicion: /chips/0/params/stereo: mono, abc o acb"},
      {R"({"chips":[{"type":"ay-3-8910","params":{"stereo":1}}]})", psg,
       "definicion: /chips/0/params/stereo: mono, abc o acb"},
      {R"({"chips":[{"type":"ay-3-8910","params":"mono"}]})", psg, "definicion: /chips/0/params: debe ser un objeto"},
  };
  for (const ErrorCase& c : cases) {
    // Adds the document to any failure message, which would otherwise not say which row broke.
    SCOPED_TRACE(c.document);
    const json document = json::parse(c.document);
    const std::string message = c.read(document);
    EXPECT_EQ(message, c.message);
  }
}

// The table above compares texts only, so the status code that goes with them is checked here,
// along with the helper that joins pointer and reason.
TEST(DefinitionFields, EveryErrorIsAnInvalidArgument) {
  const auto error = read_unsigned(json::object(), "/x");
  ASSERT_FALSE(error);
  EXPECT_EQ(error.error().code, PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(definition_error("/a", "b").message, "definicion: /a: b");
}

// Numbers may be written as JSON integers or as decimal or hexadecimal text; 0x3D0900 is 4000000,
// so the first three forms must agree. In a JSON pointer ~1 stands for a slash and ~0 for a tilde,
// which is how the keys "k/ey" and "t~x" are reached.
TEST(DefinitionFields, UnsignedForms) {
  const json d = json::parse(R"({"hex":"0x3D0900","dec":"4000000","num":4000000,"big":"0xFFFFFFFFFFFFFFFF",
                                 "list":[1,2,{"k/ey":7,"t~x":8}]})");
  EXPECT_EQ(read_unsigned(d, "/hex").value(), 4000000u);
  EXPECT_EQ(read_unsigned(d, "/dec").value(), 4000000u);
  EXPECT_EQ(read_unsigned(d, "/num").value(), 4000000u);
  EXPECT_EQ(read_unsigned(d, "/big").value(), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(read_unsigned(d, "/list/1").value(), 2u);
  EXPECT_EQ(read_unsigned(d, "/list/2/k~1ey").value(), 7u);
  EXPECT_EQ(read_unsigned(d, "/list/2/t~0x").value(), 8u);
  EXPECT_EQ(check_range(d, "/num").value(), 4000000u);
  // Tokens that do not resolve make the value absent.
  for (const char* pointer : {"/list/3", "/list/01", "/list/-", "/num/0", "/hex/x", "nada"}) {
    SCOPED_TRACE(pointer);
    const auto absent = read_unsigned(d, pointer);
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error().message, std::string("definicion: ") + pointer + ": falta");
  }
}

TEST(DefinitionFields, BoolAndTextKeepDefaultsWhenAbsent) {
  const json d = json::parse(R"({"on":false,"name":"zx"})");
  bool flag = true;
  // An absent value is a success that leaves the variable alone, so the caller sets the default
  // before the call. It starts as true here because the value in the document is false, which
  // makes the later overwrite visible.
  ASSERT_TRUE(read_bool(d, "/missing", flag));
  EXPECT_TRUE(flag);
  ASSERT_TRUE(read_bool(d, "/on", flag));
  EXPECT_FALSE(flag);
  // Absent text is a success holding nullopt, which callers can tell apart from both an error and
  // an empty text.
  EXPECT_EQ(read_text(d, "/missing").value(), std::nullopt);
  EXPECT_EQ(read_text(d, "/name").value(), "zx");
}

TEST(DefinitionFields, CpuAndVideo) {
  EXPECT_TRUE(read_cpu(json::parse(R"({"cpu":{"type":"z80","clock_hz":"0x3D0900"}})"), 4000000));
  const auto cpc =
      read_video_size(json::parse(R"({"video":{"width":768,"height":272,"aspect_ratio":1.3032}})"), 768, 272);
  ASSERT_TRUE(cpc);
  // The reader returns the shape of one pixel, not the ratio it was given: 1.3032 * 272 / 768 is
  // about 0.4615. The second case gives 1.3162 * 288 / 352, about 1.077.
  EXPECT_NEAR(*cpc, 0.4615, 0.0001);
  const auto zx81 =
      read_video_size(json::parse(R"({"video":{"width":352,"height":288,"aspect_ratio":1.3162}})"), 352, 288);
  ASSERT_TRUE(zx81);
  EXPECT_NEAR(*zx81, 1.077, 0.001);
}

TEST(DefinitionFields, MediaExtensionsSplitByTheTapeTable) {
  const std::array<std::string_view, 2> tapes{"tap", "tzx"};
  const json d = json::parse(R"({"media":{"tape":{"extensions":["tap","csw","TZX","tzx"]},
                                          "snapshot":{"extensions":["sna"]},
                                          "cartridge":{"extensions":["rom"]}}})");
  const auto found = read_media_extensions(d, std::span(tapes));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->tape, (std::vector<std::string>{"tap", "tzx"}));
  // "csw" is not in the table and "TZX" differs in case, so both land here although they come from
  // the tape group. The order follows the JSON library, which walks object keys sorted: cartridge,
  // snapshot, then tape, with each list kept in its own order.
  EXPECT_EQ(found->other, (std::vector<std::string>{"rom", "sna", "csw", "TZX"}));

  const auto none = read_media_extensions(json::object(), std::span(tapes));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->tape.empty() && none->other.empty());

  // With an empty table nothing counts as tape, so all six extensions, four from tape and one from
  // each other group, go to the other list.
  const auto tableless = read_media_extensions(d, std::span<const std::string_view>());
  ASSERT_TRUE(tableless);
  EXPECT_TRUE(tableless->tape.empty());
  EXPECT_EQ(tableless->other.size(), 6u);
}

// The flags default one by one: a document without a tape group leaves all three on, and turning
// off the sound does not touch the other two.
TEST(DefinitionFields, TapeFlagsDefaultToTrue) {
  const auto flags = read_tape_flags(json::parse(R"({"media":{"disk":{"extensions":[]}}})"));
  ASSERT_TRUE(flags);
  EXPECT_TRUE(flags->fast_load && flags->auto_play && flags->sound);
  const auto off = read_tape_flags(json::parse(R"({"media":{"tape":{"sound":false}}})"));
  ASSERT_TRUE(off);
  EXPECT_TRUE(off->fast_load && off->auto_play);
  EXPECT_FALSE(off->sound);
}

TEST(ChipFields, DiskControllerDefaultsAndChoices) {
  const auto absent = read_chip_flags(json::parse(R"({"chips":[{"type":"ay-3-8912"}]})"));
  ASSERT_TRUE(absent);
  // Two layers to tell apart: the outer result says whether the document was valid, the inner
  // optional whether it has this controller. Neither a different chip nor a missing list is an
  // error.
  EXPECT_FALSE(absent->has_value());
  const auto no_chips = read_chip_flags(json::object());
  ASSERT_TRUE(no_chips);
  EXPECT_FALSE(no_chips->has_value());

  const auto bare = read_chip_flags(json::parse(R"({"chips":[{"type":"upd765a"}]})"));
  ASSERT_TRUE(bare && bare->has_value());
  EXPECT_TRUE((*bare)->speedlock_hack);
  // The default second drive has two sides and 80 tracks, and is fitted.
  EXPECT_EQ((*bare)->drive_b.sides, 2u);
  EXPECT_EQ((*bare)->drive_b.tracks, 80u);
  EXPECT_TRUE((*bare)->drive_b.fitted);

  // The second controller has a drive_b value that would be refused if it were read. That the call
  // succeeds shows that reading stops at the first controller.
  const auto chosen =
      read_chip_flags(json::parse(R"({"chips":[{"type":"upd765a","params":{"speedlock_hack":false,"drive_b":"none"}},
                               {"type":"upd765a","params":{"drive_b":"nada"}}]})"));
  ASSERT_TRUE(chosen && chosen->has_value());
  EXPECT_FALSE((*chosen)->speedlock_hack);
  EXPECT_FALSE((*chosen)->drive_b.fitted);
  EXPECT_EQ((*chosen)->drive_b.sides, 0u);
}

TEST(ChipFields, SoundChipParameters) {
  const auto absent = read_sound_chip_params(json::parse(R"({"chips":[{"type":"upd765a"}]})"), 2);
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->has_value());

  // A chip without params takes its divider from the caller's argument and the rest from fixed
  // defaults: 255 for the port and mono sound.
  const auto plain = read_sound_chip_params(json::parse(R"({"chips":[{"type":"ay-3-8912"}]})"), 4);
  ASSERT_TRUE(plain && plain->has_value());
  EXPECT_EQ((*plain)->clock_divider, 4u);
  EXPECT_EQ((*plain)->port_a_input, 255);
  EXPECT_EQ((*plain)->stereo, StereoMode::mono);
  EXPECT_TRUE((*plain)->is_ay_3_8912);
  EXPECT_FALSE((*plain)->is_ym2149);

  // Only the first sound chip is read; the second one's bad divider is never seen.
  const auto set = read_sound_chip_params(
      json::parse(R"({"chips":[{"type":"ym2149","params":{"clock_divider":"0x10","port_a_input":"0xBF","stereo":"acb"}},
                               {"type":"ay-3-8910","params":{"clock_divider":0}}]})"),
      2);
  ASSERT_TRUE(set && set->has_value());
  // Both numbers were written as hexadecimal text: 0x10 is 16 and 0xBF is 191. The divider in the
  // document wins over the default of 2.
  EXPECT_EQ((*set)->clock_divider, 16u);
  EXPECT_EQ((*set)->port_a_input, 191);
  EXPECT_EQ((*set)->stereo, StereoMode::acb);
  EXPECT_TRUE((*set)->is_ym2149);

  // The default passes through the same range check as a value from the document. A caller that
  // passes 0 gets the usual error, with the path of the parameter, even though the document never
  // mentions it.
  const auto bad_default = read_sound_chip_params(json::parse(R"({"chips":[{"type":"ay-3-8910"}]})"), 0);
  ASSERT_FALSE(bad_default);
  EXPECT_EQ(bad_default.error().message, "definicion: /chips/0/params/clock_divider: entre 1 y 64");
}

}  // namespace
}  // namespace plena::sdk
