// The places where the session hands over to media working copies, save memory, linked
// files and the RAM search. Until those services exist the session runs on the
// original bytes: nothing is written back and no search is kept.
#include <fmt/format.h>

#include "session/emulation_session.hpp"

namespace plena {

bool EmulationSession::use_working_copy(Content&) { return true; }

void EmulationSession::load_machine_save_memory(CoreHost&) {}

void EmulationSession::sync_save_memory(CoreHost&) {}

void EmulationSession::write_back_media(CoreHost&, bool) {}

bool EmulationSession::has_pending_writes() const { return false; }

void EmulationSession::autosave_sram(CoreHost&) {}

void EmulationSession::forget_unit(uint32_t, bool) {}

void EmulationSession::forget_all_units() {}

std::string EmulationSession::new_medium_name(const std::string& base, const std::string& extension) {
  return fmt::format("{} 1.{}", base, extension);
}

bool EmulationSession::is_original_file(const std::string&, const std::filesystem::path&) const { return false; }

void EmulationSession::install_file_services(HostContext& context) {
  context.resolve_linked_file = [](std::string_view) { return std::nullopt; };
  context.new_medium_file_name = [](plena_media_kind, std::string_view) { return std::nullopt; };
}

bool EmulationSession::ram_search_step(CoreHost& host, const commands::MemorySearchRefine*, bool) {
  auto view = host.memory(2);
  if (!view) report_error(std::move(view.error()));
  return view.has_value();
}

void EmulationSession::ram_search_report() { post(events::RamSearchResults{RamSearchReport{}}); }

std::vector<CheatPoke> EmulationSession::validate_cheats(CoreHost&, std::vector<CheatPoke> pokes) { return pokes; }

}  // namespace plena
