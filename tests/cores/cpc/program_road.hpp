#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace plena::cores::cpc::test {

struct ProgramRun {
  int code = -1;
  std::string err;
  nlohmann::json capture;  // <output>.json, when the run wrote it
};

// The program itself, without a window, on a data root holding the model's real ROMs in
// bios/: `plenumbra <machine> [content] -headless -frames <frames> -output <root>/<output>`.
// Nothing when a ROM the model needs is absent from the test data.
inline std::optional<ProgramRun> run_program(const plena::test::TempDir& root, const std::string& machine,
                                             const std::string& content, int frames, const std::string& output) {
  std::vector<const char*> roms;
  if (machine == "cpc-464") roms = {"cpc464.rom"};
  if (machine == "cpc-6128") roms = {"cpc6128.rom", "cpcados.rom"};
  if (machine == "cpc-464-plus" || machine == "cpc-6128-plus") roms = {"plus_en.bin"};
  std::filesystem::create_directories(root / "bios");
  for (const char* name : roms) {
    const auto file = plena::test::testdata_file(std::string("roms/") + name);
    if (!file) return std::nullopt;
    std::filesystem::copy_file(*file, root / "bios" / name, std::filesystem::copy_options::skip_existing);
  }
  std::vector<std::string> args{machine};
  if (!content.empty()) args.push_back(content);
  const auto outcome = plena::test::run_executable(
      PLENUMBRA_EXE, plena::test::headless_run_arguments(args, frames, root.path(), output));
  ProgramRun run{outcome.code, outcome.err, {}};
  if (std::filesystem::exists(root / (output + ".json"))) {
    run.capture = nlohmann::json::parse(plena::test::read_text(root / (output + ".json")));
  }
  return run;
}

}  // namespace plena::cores::cpc::test
