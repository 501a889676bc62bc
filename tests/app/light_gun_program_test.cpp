// Two light guns on a Spectrum, through the built program: a BASIC program prints what the
// Kempston port and the two Interface 2 half-rows read, and the pictures of runs that
// should read alike are compared. Skipped without the shared ROMs or zmakebas.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "archive/archive_fixtures.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace {

using Outcome = plena::test::ExecutableOutcome;

struct Machine {
  std::string id;
  std::vector<const char*> roms;
  std::string frames;
  // Once the program runs: a Sinclair gun's trigger is a key, which would stop the typed LOAD.
  std::string shot_frame;
};

// Named by the machine in a failure's report.
void PrintTo(const Machine& machine, std::ostream* out) { *out << machine.id; }

// A shot held to the end, aimed at the middle of the white paper.
constexpr const char* shot = R"({"frame": SHOT, "port": PORT, "buttons": 16, "axes": [176, 150]})";

class LightGunProgram : public ::testing::TestWithParam<Machine> {
 protected:
  bool prepare() {
    if (!plena::test::copy_testdata_roms(dir / "root" / "bios", GetParam().roms)) return false;
    if (!std::filesystem::exists("/usr/bin/zmakebas")) return false;
    const auto source = dir.write("lee.bas",
                                  "10 PRINT AT 0,0;IN 31;\"   \";AT 1,0;IN 61438;\"   \";AT 2,0;IN 63486;\"   \"\n"
                                  "20 GO TO 10\n");
    return plena::test::run_executable("/usr/bin/zmakebas", {"-a", "10", "-o", tape.string(), source.string()}).code ==
           0;
  }

  // The run's outcome, and the picture's CRC when it ran.
  Outcome run(const std::string& port1, const std::string& port2, int shot_port, std::string& crc) {
    std::string inputs;
    if (shot_port != 0) {
      inputs = shot;
      inputs.replace(inputs.find("PORT"), 4, std::to_string(shot_port));
      inputs.replace(inputs.find("SHOT"), 4, GetParam().shot_frame);
    }
    const auto script =
        dir.write("guion.json", R"({"schema_version": 1, "options": {"joystick1": ")" + port1 + R"(", "joystick2": ")" +
                                    port2 + R"("}, "inputs": [)" + inputs + "]}");
    std::filesystem::remove(dir / "captura.json");
    const Outcome o = plena::test::run_executable(
        PLENUMBRA_EXE, {GetParam().id, tape.string(), "-input_file", script.string(), "-headless", "-frames",
                        GetParam().frames, "-output", (dir / "captura").string(), "-datadir", (dir / "root").string()});
    crc.clear();
    if (o.code == 0) {
      crc = nlohmann::json::parse(plena::test::read_text(dir / "captura.json"))["video_crc32"].get<std::string>();
    }
    return o;
  }

  plena::test::TempDir dir;
  std::filesystem::path tape = dir / "lee.tap";
};

// A gun on each connection: each one's shots reach the machine as they do with it alone.
TEST_P(LightGunProgram, EachGunOnItsOwnConnectionIsRead) {
  if (!prepare()) PLENA_SKIP_ABSENT() << "test data absent: ROMs or zmakebas";
  const struct {
    std::string port1;
    std::string port2;
    int shot;
    std::string alike_port1;  // the same reading with another device on port 1 ...
    std::string alike_port2;  // ... or on port 2
  } cases[] = {
      // An idle Kempston joystick reads as an idle Kempston gun.
      {"gunstick", "gunstick_sinclair1", 2, "kempston", "gunstick_sinclair1"},
      {"gunstick", "gunstick_sinclair2", 2, "kempston", "gunstick_sinclair2"},
      {"gunstick_sinclair1", "gunstick_sinclair2", 2, "none", "gunstick_sinclair2"},
      // A Sinclair gun whose trigger is not held reads as nothing there.
      {"gunstick", "gunstick_sinclair1", 1, "gunstick", "none"},
      {"gunstick_sinclair1", "gunstick_sinclair2", 1, "gunstick_sinclair1", "none"},
  };
  for (const auto& c : cases) {
    const std::string what = c.port1 + " + " + c.port2 + ", shots on port " + std::to_string(c.shot);
    std::string both;
    std::string idle;
    std::string alike;
    Outcome o = run(c.port1, c.port2, c.shot, both);
    ASSERT_EQ(o.code, 0) << what << "\n" << o.err;
    o = run(c.port1, c.port2, 0, idle);
    ASSERT_EQ(o.code, 0) << what << "\n" << o.err;
    o = run(c.alike_port1, c.alike_port2, c.shot, alike);
    ASSERT_EQ(o.code, 0) << what << "\n" << o.err;
    EXPECT_NE(both, idle) << what << ": the shots changed nothing";
    EXPECT_EQ(both, alike) << what << ": the shots read otherwise than with that gun alone";
  }
}

// Two guns on one connection cannot be told apart: the second is refused, saying why.
TEST_P(LightGunProgram, TwoGunsOnOneConnectionAreRefused) {
  if (!prepare()) PLENA_SKIP_ABSENT() << "test data absent: ROMs or zmakebas";
  const struct {
    std::string port1;
    std::string port2;
    std::string message;
  } cases[] = {
      {"gunstick", "gunstick",
       "joystick2: Gunstick (MHT, Kempston) y Gunstick (MHT, Kempston) (puerto 1) se leerian los dos por el puerto "
       "Kempston, y la maquina no distingue dos pistolas en una misma conexion; se elige una pistola de otra conexion "
       "o \"none\""},
      {"defender", "gunstick", "joystick2: Gunstick (MHT, Kempston) y Defender Light Gun (Kempston) (puerto 1)"},
      {"magnum", "magnum", "se leerian los dos por la entrada EAR"},
  };
  for (const auto& c : cases) {
    std::string crc;
    const Outcome o = run(c.port1, c.port2, 2, crc);
    EXPECT_NE(o.code, 0) << c.port1 << " + " << c.port2 << "\n" << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Models, LightGunProgram,
                         testing::Values(Machine{"zx-spectrum-48k", {"spectrum.rom"}, "400", "300"},
                                         Machine{"zx-spectrum-128k", {"zx128_0.rom", "zx128_1.rom"}, "600", "500"}),
                         [](const testing::TestParamInfo<Machine>& info) {
                           return info.param.id == "zx-spectrum-48k" ? std::string("Spectrum48k")
                                                                     : std::string("Spectrum128k");
                         });

}  // namespace
