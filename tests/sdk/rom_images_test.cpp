/*
 * Follows the route by which a machine definition becomes ROM bytes. read_region_sources turns a
 * "bios:" text into one list of candidate names per bank, read_memory_regions finds where the
 * region lies, and load_bios_images asks the host for those names and joins the answers into one
 * buffer. RomHost plays the host: it answers from a map and records the requests, so tests can
 * check both the bytes and the order of asking. The error tests compare whole messages, so a
 * change of wording in the library has to be repeated here.
 */
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "sdk/rom_images.hpp"

namespace plena::sdk {
namespace {

using nlohmann::json;

// A host that answers request 7 from a table of images, and counts what it was asked.
struct RomHost {
  std::map<std::string, std::vector<std::uint8_t>> images;
  // Every ROM request is recorded, refused ones included, so the list shows the order in which the
  // variants were tried.
  std::vector<std::string> asked;
  // When set, the callback claims success with a size of 5 but leaves the data pointer null,
  // whatever the name.
  bool answer_true_without_data = false;

  static bool callback(void* user, std::uint32_t request, void* payload) {
    auto& self = *static_cast<RomHost*>(user);
    if (request != PLENA_HOST_ROM) {
      return false;
    }
    auto& ask = *static_cast<plena_rom_request*>(payload);
    // The loader must hand over a blank request for each name; values left from an earlier answer
    // would fail here.
    EXPECT_EQ(ask.data, nullptr);
    EXPECT_EQ(ask.size, 0u);
    self.asked.emplace_back(ask.name);
    if (self.answer_true_without_data) {
      ask.size = 5;
      return true;
    }
    const auto it = self.images.find(ask.name);
    if (it == self.images.end()) {
      return false;
    }
    // The answer points into the vector held by the map, so that entry must stay unchanged while
    // the loader still reads from it.
    ask.data = it->second.data();
    ask.size = it->second.size();
    // A fixed value, not computed from the image. The loads below still succeed, so the loader
    // does not demand that it match the bytes.
    ask.crc32 = 0x12345678;
    return true;
  }

  // The link carries a raw pointer to this object, so the host must stay alive and in place for as
  // long as the link is used.
  HostLink link() { return HostLink{&RomHost::callback, this}; }
};

// Bytes whose value tells their position, so a slice shows where it came from.
std::vector<std::uint8_t> numbered(std::size_t size, std::uint8_t salt) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    // The value changes once every 256 bytes: with salt 0x5A, offset 0 holds 0x5A and offset 16384
    // holds 64 ^ 0x5A = 0x1A. Up to 65536 bytes, no two pages of one image share a value; the salt
    // tells images apart.
    bytes[i] = static_cast<std::uint8_t>((i / 256) ^ salt);
  }
  return bytes;
}

TEST(RegionSources, SplitsBanksAndVariants) {
  const auto zx81 =
      read_region_sources(json::parse(R"({"source":"bios:zx81a.rom|zx81b.rom|zx81.rom"})"), "/memory/0", 1);
  // A bar separates variants of the same bank, so three names still make one bank. A comma starts
  // the next bank, as in the case that follows.
  ASSERT_TRUE(zx81);
  EXPECT_EQ(*zx81, (BankSources{{"zx81a.rom", "zx81b.rom", "zx81.rom"}}));

  const auto ace = read_region_sources(json::parse(R"({"source":"bios:rom-a.z1,rom-b.z2"})"), "/memory/0", 2);
  ASSERT_TRUE(ace);
  EXPECT_EQ(*ace, (BankSources{{"rom-a.z1"}, {"rom-b.z2"}}));

  const auto one_for_two = read_region_sources(json::parse(R"({"source":"bios:cpc464.rom"})"), "/memory/0", 2);
  ASSERT_TRUE(one_for_two);
  // One ROM may cover several banks, so the result can be shorter than the bank count passed in.
  // Callers must take the number of parts from the result.
  EXPECT_EQ(one_for_two->size(), 1u);

  const auto gap = read_region_sources(json::parse(R"({"source":"bios:a.rom,,b.rom"})"), "/memory/0", 3);
  ASSERT_TRUE(gap);
  // Nothing between two commas is accepted and keeps its place as a bank without names. The gap is
  // not dropped, which would shift b.rom to bank 1; loading such a bank fails later.
  EXPECT_EQ(*gap, (BankSources{{"a.rom"}, {}, {"b.rom"}}));
}

TEST(RegionSources, MalformedSourcesNameTheBanks) {
  const std::string two_banks =
      "definicion: /memory/2/source: debe ser bios:<archivo> con 2 banco(s) (o una ROM cada varios bancos) separados "
      "por coma y variantes separadas por |";
  // The cases cover no name at all, an empty variant at the end, start and middle, a wrong prefix,
  // an absent source, three parts for two banks and a source that is not text. They share one
  // message, which carries the pointer and the bank count given by the caller.
  for (const char* entry :
       {R"({"source":"bios:"})", R"({"source":"bios:a|"})", R"({"source":"bios:|a"})", R"({"source":"bios:a||b"})",
        R"({"source":"rom:a"})", R"({})", R"({"source":"bios:a,b,c"})", R"({"source":7})"}) {
    SCOPED_TRACE(entry);
    const auto sources = read_region_sources(json::parse(entry), "/memory/2", 2);
    ASSERT_FALSE(sources);
    EXPECT_EQ(sources.error().code, PLENA_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(sources.error().message, two_banks);
  }
  // The number of parts must divide the number of banks: 3 does not divide 4, while 2 gives one
  // ROM for every two banks and 4 gives one each.
  EXPECT_FALSE(read_region_sources(json::parse(R"({"source":"bios:a,b,c"})"), "/memory/0", 4));
  EXPECT_TRUE(read_region_sources(json::parse(R"({"source":"bios:a,b"})"), "/memory/0", 4));
  EXPECT_TRUE(read_region_sources(json::parse(R"({"source":"bios:a,b,c,d"})"), "/memory/0", 4));
}

TEST(MemoryRegions, FindsTheFirstRegionOfThatName) {
  const json d = json::parse(R"({"memory":[5,{"region":"ram","start":"0x4000","size":49152},
                                           {"region":"rom","start":0,"size":"0x4000"},
                                           {"region":"rom","start":1,"size":1}]})");
  const auto rom = read_memory_regions(d, "rom");
  ASSERT_TRUE(rom);
  // The pointer keeps the index in the JSON list, counting the number 5 that is passed over and
  // the ram entry. The second rom entry is ignored.
  EXPECT_EQ(rom->pointer, "/memory/2");
  EXPECT_EQ(rom->start, 0u);
  // Numbers may be JSON integers or hexadecimal text: "0x4000" is 16384.
  EXPECT_EQ(rom->size, 16384u);

  // Each document breaks one rule, except the one where both start and size are bad: its message
  // names start, which fixes the order of the checks. A region name of the wrong type is reported
  // as an error, not skipped like a list entry that is no object.
  const struct {
    const char* document;
    const char* message;
  } errors[] = {
      {R"({})", "definicion: /memory: debe ser una lista"},
      {R"({"memory":{}})", "definicion: /memory: debe ser una lista"},
      {R"({"memory":[{"region":"ram"}]})", "definicion: /memory: falta la region rom"},
      {R"({"memory":[{"region":"rom","size":1}]})", "definicion: /memory/0/start: falta"},
      {R"({"memory":[{"region":"rom","start":"x","size":"y"}]})",
       "definicion: /memory/0/start: debe ser un entero sin signo"},
      {R"({"memory":[{"region":"rom","start":0,"size":-4}]})",
       "definicion: /memory/0/size: debe ser un entero sin signo"},
      {R"({"memory":[{"region":["rom"]}]})", "definicion: /memory/0/region: debe ser un texto"},
  };
  for (const auto& c : errors) {
    SCOPED_TRACE(c.document);
    const auto region = read_memory_regions(json::parse(c.document), "rom");
    ASSERT_FALSE(region);
    EXPECT_EQ(region.error().code, PLENA_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(region.error().message, c.message);
  }
}

TEST(LoadBiosImages, TakesTheFirstAnsweredVariant) {
  RomHost host;
  host.images["zx81.rom"] = numbered(8192, 0);
  const auto bytes = load_bios_images({{"zx81a.rom", "zx81b.rom", "zx81.rom"}}, host.link(), 8192);
  ASSERT_TRUE(bytes);
  // One part in a region of 8192 bytes must be exactly 8192 bytes long. The two names without an
  // image are passed over without an error because a later one answers.
  EXPECT_EQ(*bytes, host.images["zx81.rom"]);
  EXPECT_EQ(host.asked, (std::vector<std::string>{"zx81a.rom", "zx81b.rom", "zx81.rom"}));
}

TEST(LoadBiosImages, ConcatenatesParts) {
  RomHost host;
  host.images["rom-a.z1"] = numbered(4096, 0x11);
  host.images["rom-b.z2"] = numbered(4096, 0x22);
  // Each part is expected to hold 8192 / 2 = 4096 bytes, and the parts are joined in the order of
  // the list. The different salts would expose a swap.
  const auto bytes = load_bios_images({{"rom-a.z1"}, {"rom-b.z2"}}, host.link(), 8192);
  ASSERT_TRUE(bytes);
  auto expected = host.images["rom-a.z1"];
  expected.insert(expected.end(), host.images["rom-b.z2"].begin(), host.images["rom-b.z2"].end());
  EXPECT_EQ(*bytes, expected);
}

TEST(LoadBiosImages, AnImageOfTheWholeRegionGivesEachPartItsSlice) {
  // The Pentagon's Spanish ROM is one 32 KB file offered for each of two 16 KB banks.
  RomHost host;
  host.images["pent-es.rom"] = numbered(32768, 0x5A);
  // Neither 128p file is in the table, so both banks fall back to the 32768-byte image. Its size
  // equals the whole region, so bank 0 takes bytes 0 to 16383 and bank 1 takes 16384 to 32767,
  // which together rebuild the image.
  const auto pentagon =
      load_bios_images({{"128p-0.rom", "pent-es.rom"}, {"128p-1.rom", "pent-es.rom"}}, host.link(), 32768);
  ASSERT_TRUE(pentagon);
  EXPECT_EQ(*pentagon, host.images["pent-es.rom"]);

  // A split bank and a whole-region image mix: bank 0 from its own file, bank 1 from its
  // slice of the big one.
  host.images["128p-0.rom"] = numbered(16384, 0xA0);
  const auto mixed =
      load_bios_images({{"128p-0.rom", "pent-es.rom"}, {"128p-1.rom", "pent-es.rom"}}, host.link(), 32768);
  ASSERT_TRUE(mixed);
  // The slice is chosen by the bank's position, not by how often the big image was used: bank 1
  // still starts at offset 16384 although bank 0 took nothing from it.
  EXPECT_TRUE(std::equal(mixed->begin(), mixed->begin() + 16384, host.images["128p-0.rom"].begin()));
  EXPECT_TRUE(std::equal(mixed->begin() + 16384, mixed->end(), host.images["pent-es.rom"].begin() + 16384));

  // The Scorpion: four 16 KB banks from one 64 KB file.
  RomHost scorpion;
  scorpion.images["scorp294.rom"] = numbered(65536, 0x33);
  BankSources parts;
  for (int bank = 0; bank < 4; ++bank) {
    parts.push_back({"scorp294.rom", "scorpion.rom", "scorp" + std::to_string(bank) + ".rom"});
  }
  const auto banks = load_bios_images(parts, scorpion.link(), 65536);
  ASSERT_TRUE(banks);
  EXPECT_EQ(*banks, scorpion.images["scorp294.rom"]);
  // One request per bank: the first name answers each time, so the later variants are not asked
  // for, and the image is requested again for every bank.
  EXPECT_EQ(scorpion.asked.size(), 4u);
}

TEST(LoadBiosImages, Failures) {
  RomHost host;
  host.images["big.rom"] = numbered(8193, 0);
  host.images["fits.rom"] = numbered(8192, 0);
  host.images["half.rom"] = numbered(16384, 0);

  // A wrong size stops the search, while an unanswered name lets it go on. The empty middle bank
  // fails after bank 0 has loaded, with no names to list. Three parts do not divide 8192 and zero
  // parts cannot divide it, so both give the internal error; none of a, b and c is in the table,
  // so asking the host first would give the missing-BIOS text instead. In the last case 16384
  // matches neither the part (4096) nor the region (8192).
  const struct {
    BankSources parts;
    std::uint64_t total;
    plena_status code;
    const char* message;
  } cases[] = {
      // One byte too many ends the search even though a later name would fit.
      {{{"big.rom", "fits.rom"}}, 8192, PLENA_STATUS_BIOS_MISSING, "big.rom: tiene 8193 bytes, se esperan 8192"},
      {{{"a.rom", "b.rom", "c.rom"}}, 8192, PLENA_STATUS_BIOS_MISSING, "BIOS faltante: a.rom o b.rom o c.rom"},
      {{{"fits.rom"}, {}, {"fits.rom"}}, 3 * 8192, PLENA_STATUS_BIOS_MISSING, "BIOS faltante: "},
      {{{"a"}, {"b"}, {"c"}}, 8192, PLENA_STATUS_INTERNAL, "la ROM no se divide en partes iguales"},
      {{}, 8192, PLENA_STATUS_INTERNAL, "la ROM no se divide en partes iguales"},
      // A whole-region image serves several parts; a single part must fit exactly.
      {{{"half.rom"}}, 8192, PLENA_STATUS_BIOS_MISSING, "half.rom: tiene 16384 bytes, se esperan 8192"},
      {{{"half.rom"}, {"half.rom"}},
       2 * 4096,
       PLENA_STATUS_BIOS_MISSING,
       "half.rom: tiene 16384 bytes, se esperan 4096"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto bytes = load_bios_images(c.parts, host.link(), c.total);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().code, c.code);
    EXPECT_EQ(bytes.error().message, c.message);
  }
}

TEST(LoadBiosImages, WithoutACallbackEveryNameIsMissing) {
  // A default link has no function to call; the loader must treat that as a refusal of each name,
  // with the same message as a host that lacks the files.
  const auto bytes = load_bios_images({{"a.rom", "b.rom"}}, HostLink{}, 16);
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error().message, "BIOS faltante: a.rom o b.rom");
}

TEST(LoadBiosImages, NullDataIsPassedOverUnlessTheSizeIsZero) {
  RomHost host;
  host.answer_true_without_data = true;
  const auto skipped = load_bios_images({{"x.rom", "y.rom"}}, host.link(), 16);
  ASSERT_FALSE(skipped);
  EXPECT_EQ(skipped.error().message, "BIOS faltante: x.rom o y.rom");
  // The second request shows that a null pointer with a size of 5 moves the search on to the next
  // variant instead of ending it.
  EXPECT_EQ(host.asked.size(), 2u);

  // An answer with no data and no size counts: it is an image of 0 bytes.
  RomHost empty;
  empty.images["e.rom"] = {};
  const auto zero = load_bios_images({{"e.rom"}}, empty.link(), 16);
  ASSERT_FALSE(zero);
  // The size check rejects the empty image, so the message speaks of a wrong size rather than a
  // missing BIOS.
  EXPECT_EQ(zero.error().message, "e.rom: tiene 0 bytes, se esperan 16");
}

}  // namespace
}  // namespace plena::sdk
