// The places where the session hands over to the media store (working copies, save
// memory, linked files) and to the RAM search and cheat checks.
#include "session/emulation_session.hpp"

#include "session/cheats.hpp"
#include "session/media_port.hpp"
#include "session/working_copies.hpp"

namespace plena {

// Fills media_, which the other hooks dereference unchecked, so it must run before them. Both
// callbacks capture this, so the session has to stay at its address while the store can call them.
void EmulationSession::install_file_services(HostContext& context) {
  media_.emplace(media_setup_of(config_), config_.logger,
                 MediaPersistenceEvents{[this](SessionError error) { report_error(std::move(error)); },
                                        [this](uint32_t unit, const std::filesystem::path& path) {
                                          // The flag is read at each write-back, not at
                                          // installation, so changing it later takes effect.
                                          if (report_write_back_) post(events::MediumWrittenBack{unit, path});
                                        }});
  install_media_services(context, *media_);
}

// The port lives only for this call, so the store must not hold on to it.
bool EmulationSession::use_working_copy(CoreHost& host, Content& content, std::optional<uint32_t> unit) {
  HostMediaPort port(host);
  return media_->use_working_copy(content, unit, port);
}

void EmulationSession::content_placed(CoreHost& host, const std::string& name, std::optional<uint32_t> unit) {
  HostMediaPort port(host);
  // protected_units is asked after this call, so its answer can take in the medium just placed.
  media_->content_placed(name, unit, port);
  // The drive's switch is cleared with every disk change; a disk the person protected
  // earlier in the run comes back protected, in whichever drive it goes.
  for (uint32_t protect : media_->protected_units(port)) {
    report_status(host, host.core->table->media_control(host.instance, protect, PLENA_MEDIA_PROTECT_ON));
  }
}

void EmulationSession::load_machine_save_memory(CoreHost& host) {
  HostMediaPort port(host);
  media_->load_machine_save_memory(port);
}

void EmulationSession::sync_save_memory(CoreHost& host) {
  HostMediaPort port(host);
  media_->sync_save_memory(port);
}

void EmulationSession::write_back_media(CoreHost& host, bool periodic) {
  HostMediaPort port(host);
  media_->write_back_media(port, periodic);
}

bool EmulationSession::write_back_due(const std::vector<MediaUnitInfo>& units) const {
  return media_->write_back_due(units);
}

void EmulationSession::autosave_sram(CoreHost& host) {
  HostMediaPort port(host);
  media_->autosave_sram(port);
}

void EmulationSession::finish_media(CoreHost& host) {
  HostMediaPort port(host);
  media_->finish(port);
}

// Two depths: with save_memory_too the store forgets the unit, without it the unit only goes
// through retry_unit.
void EmulationSession::forget_unit(uint32_t unit, bool save_memory_too) {
  if (save_memory_too) {
    media_->forget_unit(unit);
  } else {
    media_->retry_unit(unit);
  }
}

void EmulationSession::forget_all_units() { media_->forget_all_units(); }

std::optional<std::string> EmulationSession::new_medium_name(const std::string& base, const std::string& extension) {
  return media_->new_medium_name(base, extension);
}

// A medium the store has no original path for never matches.
bool EmulationSession::is_original_file(const std::string& medium_name, const std::filesystem::path& target) const {
  const auto original = media_->original_path(medium_name);
  return original && same_file(*original, target);
}

// A null refine starts a new search; otherwise the running one is narrowed. If the memory cannot
// be read, the error is reported, the search is reset and the result is false.
bool EmulationSession::ram_search_step(CoreHost& host, const commands::MemorySearchRefine* refine, bool wide) {
  auto view = host.memory(2);
  if (!view) {
    report_error(std::move(view.error()));
    ram_search_.reset();
    return false;
  }
  if (refine != nullptr) {
    ram_search_.refine(*view, static_cast<RamSearchMode>(refine->mode), refine->value);
  } else {
    ram_search_.start(*view, wide, config_.definition->big_endian);
  }
  return true;
}

// The event is posted even when the memory cannot be read, with an empty span, so a request still
// gets its answer.
void EmulationSession::ram_search_report(CoreHost& host) {
  auto view = host.memory(2);
  const std::span<const uint8_t> ram = view ? std::span<const uint8_t>(*view) : std::span<const uint8_t>();
  post(events::RamSearchResults{ram_search_.report(ram)});
}

std::vector<CheatPoke> EmulationSession::validate_cheats(CoreHost& host, std::vector<CheatPoke> pokes) {
  // Returns before touching the memory, so an empty list cannot raise a read error.
  if (pokes.empty()) return pokes;
  auto view = host.memory(2);
  if (!view) {
    report_error(std::move(view.error()));
    return {};
  }
  // The memory's size is the bound the pokes are checked against, which is why unreadable memory
  // keeps none of them. A message from the check does not discard the rest: the kept pokes are
  // still returned.
  PokeCheck check = check_pokes(std::move(pokes), view->size());
  if (check.message) report_error(SessionError{ErrorKind::invalid_argument, std::move(*check.message), {}});
  return std::move(check.kept);
}

}  // namespace plena
