/*
 * Checks the text and exit codes of the three machine listings: descriptions, media and boot ROMs.
 * The three functions take the same arguments, so one Listing type lets a single helper run each
 * of them on a catalogue and pattern and return what was printed. Expected texts are exact, spaces
 * included, and those taken from the compiled catalogue must change along with its definitions.
 * Hand-made definitions cover layouts that the catalogue does not show, and media_kinds, which
 * picks the media out of a definition document, is also tested directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/catalogue_fixture.hpp"
#include "tools/machine_listings.hpp"
#include "tools/machine_media.hpp"

namespace plena::cli {
namespace {

using Listing = std::function<int(std::span<const MachineDefinition>, std::optional<std::string_view>, std::ostream&)>;

struct Printed {
  int code;
  std::string text;
};

// Gives the listing a fresh stream, so a result holds the text of one call and nothing left over
// from an earlier one.
Printed run(const Listing& listing, std::span<const MachineDefinition> catalogue,
            std::optional<std::string_view> pattern) {
  std::ostringstream out;
  const int code = listing(catalogue, pattern, out);
  return {code, out.str()};
}

// Wrapping the functions as Listing values gives them one type, which the tables and the loops
// over all three need.
const Listing listfull = list_machines;
const Listing listmedia = list_media;
const Listing listroms = list_roms;

// Columns are padded to 20 and then 12 characters. In the ROM list the size is right-aligned in 6
// after the name: spectrum.rom fills its 20 and 16384 ends at column 26, while
// shadowoftheunicorn.rom has 22 characters, takes one space and pushes its size to end at column
// 29. In the media list the id stands on a machine's first row, and later rows leave that column
// blank.
TEST(MachineListings, GoldenOutputOfTheCompiledCatalogue) {
  const struct {
    const char* name;
    Listing listing;
    std::optional<std::string_view> pattern;
    std::string expected;
  } cases[] = {
      {"listfull", listfull, std::nullopt,
       "Nombre:             MAME:       Descripcion:\n"
       "cpc-464-plus        cpc464p     \"CPC 464 Plus\" (Amstrad, 1990)\n"
       "cpc-464             cpc464      \"CPC 464\" (Amstrad, 1984)\n"
       "cpc-6128-plus       cpc6128p    \"CPC 6128 Plus\" (Amstrad, 1990)\n"
       "cpc-6128            cpc6128     \"CPC 6128\" (Amstrad, 1985)\n"
       "gx4000              gx4000      \"GX4000\" (Amstrad, 1990)\n"
       "jupiter-ace         jupace      \"Jupiter Ace\" (Jupiter Cantab, 1982)\n"
       "msx-cf3000          cf3000      \"CF-3000\" (National, 1984)\n"
       "msx-mlg30-2         mlg30_2     \"ML-G30 Model 2\" (Mitsubishi, 1985)\n"
       "msx-nms8250         nms8250     \"NMS 8250\" (Philips, 1986)\n"
       "msx-phc70fd2        phc70fd2    \"PHC-70FD2\" (Sanyo, 1988)\n"
       "msx-vg8020          vg802000    \"VG 8020\" (Philips, 1985)\n"
       "pentagon-128k       pentagon    \"Pentagon 128K\" (Vladimir Drozdov, 1991)\n"
       "scorpion-zs256      scorpio     \"Scorpion ZS-256\" (Scorpion, Ltd., 1992)\n"
       "zx-spectrum-128k    spec128     \"ZX Spectrum 128K\" (Sinclair Research, 1985)\n"
       "zx-spectrum-48k     spectrum    \"ZX Spectrum 48K\" (Sinclair Research, 1982)\n"
       "zx-spectrum-plus2   specpls2    \"ZX Spectrum +2\" (Amstrad, 1986)\n"
       "zx-spectrum-plus2a  specpl2a    \"ZX Spectrum +2A\" (Amstrad, 1987)\n"
       "zx-spectrum-plus3   specpls3    \"ZX Spectrum +3\" (Amstrad, 1987)\n"
       "zx81                zx81        \"ZX81\" (Sinclair Research, 1981)\n"},
      {"listfull by MAME name", listfull, "SPECPL2?",
       "Nombre:             MAME:       Descripcion:\n"
       "zx-spectrum-plus2a  specpl2a    \"ZX Spectrum +2A\" (Amstrad, 1987)\n"},
      {"listmedia", listmedia, "ZX-SPECTRUM-4?K",
       "Maquina:            Medio:      Extensiones:\n"
       "zx-spectrum-48k     cartucho    .rom\n"
       "                    snapshot    .sna .z80 .szx\n"
       "                    cinta       .tap .tzx  (todavia sin lector: .csw .wav)\n"},
      {"listmedia zx81", listmedia, "ZX81",
       "Maquina:            Medio:      Extensiones:\n"
       "zx81                cinta       .p .81 .p81 .tzx\n"},
      {"listroms without ROMs", listroms, "gx4000", "gx4000 (GX4000) no necesita ROMs de arranque.\n"},
      {"listroms", listroms, "spectrum",
       "ROMs de arranque de zx-spectrum-48k (ZX Spectrum 48K):\n"
       "Nombre              Tamano    CRC32\n"
       "spectrum.rom         16384    ddee531f\n"
       "currah.rom            2048    ce7cf52e  (opcional)\n"
       "sp0256a-al2.bin       2048    b504ac15  (opcional)\n"
       "shadowoftheunicorn.rom  16384    7085a0fd  (opcional)\n"},
  };
  for (const auto& c : cases) {
    // Adds the case name to a failure message, which would otherwise not tell which row of the
    // table failed.
    SCOPED_TRACE(c.name);
    const Printed result = run(c.listing, test::compiled_catalogue().definitions, c.pattern);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.text, c.expected);
  }
}

TEST(MachineListings, RomBlocksAreSeparatedAndVariantsNamed) {
  // The pattern fits both the id msx-nms8250 and the MAME name nms8250, yet the machine is listed
  // once. Its last two ROMs carry their variant's name, where an optional ROM would carry its own
  // mark.
  const Printed result = run(listroms, test::compiled_catalogue().definitions, "*nms8250");
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.text,
            "ROMs de arranque de msx-nms8250 (NMS 8250):\n"
            "Nombre              Tamano    CRC32\n"
            "d23c256eac.ic119     32768    6cdaf3a5\n"
            "d23128ec.ic118       16384    66237ecf\n"
            "jq00014.ic117        16384    ca3307d3  (variante jq00014)\n"
            "v1.08.ic117          16384    61f6fcd3  (variante v1-08)\n");

  // The blank line goes between blocks, not after each, so the output ends right after the last
  // ROM.
  const Printed two = run(listroms, test::compiled_catalogue().definitions, "cpc-464*");
  EXPECT_EQ(two.text,
            "ROMs de arranque de cpc-464-plus (CPC 464 Plus):\n"
            "Nombre              Tamano    CRC32\n"
            "plus_en.bin         131072    91d35678  (opcional)\n"
            "\n"
            "ROMs de arranque de cpc-464 (CPC 464):\n"
            "Nombre              Tamano    CRC32\n"
            "cpc464.rom           32768    40852f25\n");
}

// A hidden machine asked for by its exact id gets the same answer as a pattern that fits nothing,
// so the listing does not reveal that it exists.
TEST(MachineListings, NoVisibleMatchPrintsTheNoMatchLineAndGives3) {
  for (const Listing& listing : {listfull, listmedia, listroms}) {
    for (std::string_view pattern : {"zz*", "zx-spectrum-16k", "test-pattern"}) {
      const Printed result = run(listing, test::compiled_catalogue().definitions, pattern);
      EXPECT_EQ(result.code, 3) << pattern;
      EXPECT_EQ(result.text, "No hay maquinas que coincidan con '" + std::string(pattern) + "'.\n");
    }
  }
}

// The catalogue has matches, so the listing would return 0 if its output had not failed.
TEST(MachineListings, FailedOutputGives7) {
  for (const Listing& listing : {listfull, listmedia, listroms}) {
    test::FailingStream out;
    EXPECT_EQ(listing(test::compiled_catalogue().definitions, std::nullopt, out), 7);
  }
}

// A definition of awkward cases: an id of 21 characters, one more than its column; no MAME name; a
// number among the tape extensions; a disk without an extensions array; and a medium whose list is
// empty.
MachineDefinition odd_machine() {
  MachineDefinition definition;
  definition.id = "abcdefghijklmnopqrstu";
  definition.name = "Maquina rara";
  definition.manufacturer = "Nadie";
  definition.year = 2001;
  definition.document = nlohmann::json::parse(R"({"media": {
      "tape": {"extensions": ["tap", 5, "tzx"], "fast_load": true},
      "disk": {"drives": 2},
      "rom-pack": {"extensions": []}}})");
  return definition;
}

TEST(MachineListings, LongIdsEmptyMameNamesAndOddMedia) {
  std::vector<MachineDefinition> catalogue{odd_machine()};
  // The id overruns its column and takes one space, then the empty MAME name fills its 12, so 13
  // spaces precede the description.
  EXPECT_EQ(run(listfull, catalogue, std::nullopt).text,
            "Nombre:             MAME:       Descripcion:\n"
            "abcdefghijklmnopqrstu             \"Maquina rara\" (Nadie, 2001)\n");
  // The tape is shown under its Spanish name, but rom-pack appears under its own key. The second
  // row is indented by the usual 20 even though the long id made the first row wider.
  EXPECT_EQ(run(listmedia, catalogue, std::nullopt).text,
            "Maquina:            Medio:      Extensiones:\n"
            "abcdefghijklmnopqrstu rom-pack    \n"
            "                    cinta       .tap .tzx\n");

  // Without media the machine still gets a row, so it does not vanish from the listing.
  catalogue[0].document = nlohmann::json::object();
  EXPECT_EQ(run(listmedia, catalogue, std::nullopt).text,
            "Maquina:            Medio:      Extensiones:\n"
            "abcdefghijklmnopqrstu (ninguno)\n");
}

// JSON objects of this type sort their keys, so rom-pack comes before tape although the text
// declares tape first. The number 5 is skipped without losing the extensions around it.
TEST(MediaKinds, KeyOrderAndOnlyTheExtensionsArrays) {
  const auto kinds = media_kinds(odd_machine());
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds[0].kind, "rom-pack");
  EXPECT_TRUE(kinds[0].extensions.empty());
  EXPECT_EQ(kinds[1].kind, "tape");
  EXPECT_EQ(kinds[1].extensions, (std::vector<std::string>{"tap", "tzx"}));

  MachineDefinition bare;
  // Each of these has the wrong shape at some level: the document, the media member or the medium
  // itself. The result is an empty list, not an exception.
  for (const char* document : {"[]", "{}", R"({"media": []})", R"({"media": {"tape": ["tap"]}})"}) {
    bare.document = nlohmann::json::parse(document);
    EXPECT_TRUE(media_kinds(bare).empty()) << document;
  }
}

}  // namespace
}  // namespace plena::cli
