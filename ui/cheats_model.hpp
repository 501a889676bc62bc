#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/cheats.hpp"
#include "session/ram_search_records.hpp"

namespace plena::frontend {

struct CheatRefine {
  std::uint8_t mode = 0;  // RamSearchMode
  std::uint32_t value = 0;

  bool operator==(const CheatRefine&) const = default;
};

// What one frame of a cheats window asks for; an empty record asks for nothing.
struct CheatsModelRequests {
  std::optional<std::uint8_t> new_search;  // value size: 0 bytes, 1 pairs of bytes
  std::optional<CheatRefine> refine;
  std::optional<std::vector<Cheat>> cheats;  // the whole new list
  std::vector<CheatPoke> pokes;              // written once, now
  bool closed = false;
};

// Either the requests of an operation or the error text for the window (possibly empty).
using CheatsResult = std::expected<CheatsModelRequests, std::string>;

void merge_cheats_requests(CheatsModelRequests& into, CheatsModelRequests&& other);

// A number as the user types it: decimal, or hexadecimal after '#', '$' or "0x";
// blanks around it are fine. None for anything else or a value above `limit`.
std::optional<std::uint32_t> parse_cheat_number(std::string_view text, std::uint32_t limit);

struct CheatSearchHeader {
  bool active = false;
  std::uint8_t value_size = 0;  // 0 bytes, 1 pairs of bytes
  std::uint64_t count = 0;
};

// The line above the candidate list.
std::string candidates_text(const CheatSearchHeader& search);

// State and operations of both cheats windows. The windows edit the fields of the
// edit row directly and talk to the rest of the program only through requests.
struct CheatsModel {
  std::uint8_t value_size = 0;
  std::uint8_t filter = 0;
  std::string filter_value;
  std::string name_text;
  std::string value_text;
  std::uint8_t mode = cheat_mode_frame;
  CheatSearchHeader search;
  std::vector<RamSearchEntry> candidates;  // listed by the session only when few remain
  std::vector<Cheat> cheats;
  std::optional<std::uint32_t> selected_candidate;  // its address
  std::optional<std::uint64_t> selected_cheat;
  bool game_open = false;
  bool window_open = false;
  // The window's own: the error line under its buttons, and a wish to come to the front.
  std::string message;
  bool focus_request = false;

  // Opens the window on the game's list.
  void set_cheats(std::vector<Cheat> list, bool game);
  void load_profile_cheats(std::vector<Cheat> list, bool game);
  void set_search_report(RamSearchReport report);
  CheatsResult search_request() const;
  void select_candidate(std::uint64_t index);
  void select_cheat(std::optional<std::uint64_t> index);
  std::expected<Cheat, std::string> cheat_from_fields(std::uint32_t address, bool wide) const;
  CheatsResult add_cheat();
  CheatsResult update_cheat();
  CheatsModelRequests remove_cheat();
  CheatsModelRequests set_enabled(std::uint64_t index, bool on);
  // Success empties the message and joins the requests; an error replaces the message.
  void apply_requests(CheatsResult outcome, CheatsModelRequests& requests);
  // A candidate is chosen and the last report still lists it: it can become a cheat.
  bool candidate_listed() const;
};

}  // namespace plena::frontend
