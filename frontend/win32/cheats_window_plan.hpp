#pragma once
// The cheats window's own decisions over a CheatsModel: the rows it writes, which controls
// are enabled, what a change of a list row means, and how the model's answers reach the
// message line or the pending requests. The Win32 dialog only carries them out.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/cheats_model.hpp"

namespace plena::frontend::win32 {

inline constexpr int cheats_bytes_id = 600;
inline constexpr int cheats_pairs_id = 601;
inline constexpr int cheats_new_search_id = 602;
inline constexpr int cheats_filter_list_id = 603;
inline constexpr int cheats_filter_value_id = 604;
inline constexpr int cheats_filter_id = 605;
inline constexpr int cheats_candidates_id = 606;
inline constexpr int cheats_list_id = 607;
inline constexpr int cheats_name_id = 608;
inline constexpr int cheats_value_id = 609;
inline constexpr int cheats_mode_list_id = 610;
inline constexpr int cheats_add_id = 611;
inline constexpr int cheats_change_id = 612;
inline constexpr int cheats_remove_id = 613;

// The six filters, in the order of the filter list.
inline constexpr std::uint8_t cheats_filter_count = 6;

// List view item state bits as Windows packs them: selected, and the state image (the
// check box: 1 off, 2 on) in bits 12 to 15.
inline constexpr std::uint32_t list_state_selected = 0x0002;
inline constexpr std::uint32_t list_state_image_mask = 0xF000;
inline constexpr int list_state_image_shift = 12;

// The filter list item shown for a mode; modes past the list show the first item.
int filter_item(std::uint8_t mode);

std::array<std::string, 2> candidate_row_texts(const RamSearchEntry& candidate);
std::array<std::string, 4> cheat_row_texts(const Cheat& cheat);
// The check box image of a cheat's row, as item state bits.
std::uint32_t cheat_state_image(bool enabled);

// The list row of the chosen candidate: the first one with its address.
std::optional<std::size_t> selected_candidate_row(const CheatsModel& model);

struct CheatsEnabling {
  bool filter_value = false;   // only the filters that compare with a value
  bool filter = false;         // only while a search runs
  bool add = false;            // a chosen candidate the last report still lists
  bool change_remove = false;  // a chosen cheat

  bool operator==(const CheatsEnabling&) const = default;
};
CheatsEnabling cheats_enabling(const CheatsModel& model);

// What a row state change of the cheat list asks for: a check box ticked or cleared by the
// user (a new state image unlike the old one), a row that became selected, or nothing.
enum class CheatRowChange : std::uint8_t { none, enable, disable, select };
CheatRowChange cheat_row_change(std::uint32_t old_state, std::uint32_t new_state);
bool became_selected(std::uint32_t old_state, std::uint32_t new_state);

// The model the window shows and the requests it piles up. Each operation leaves the
// model's message as the message line should read.
class CheatsWindowState {
 public:
  CheatsModel model;

  // Opens (or reopens) on the game's list: selections and editor cleared, no message.
  void opened(std::vector<Cheat> cheats, bool game_open);
  void closed();
  void new_search();
  // Item of the filter list or the mode list; an item past either list changes nothing.
  void choose_filter(int item);
  void choose_mode(int item);
  void filter(std::string typed);
  // The editor's fields as typed, then Add as cheat or Change.
  void add(std::string name, std::string value);
  void change(std::string name, std::string value);
  void remove();
  // A cheat list row's state changed; answers what it meant (select: the editor and the
  // candidate list must be rewritten).
  CheatRowChange cheat_row_changed(std::size_t row, std::uint32_t old_state, std::uint32_t new_state);
  // A candidate row's state changed; true when it became the chosen candidate.
  bool candidate_row_changed(std::size_t row, std::uint32_t old_state, std::uint32_t new_state);
  CheatsModelRequests take() { return std::exchange(requests_, CheatsModelRequests{}); }

 private:
  CheatsModelRequests requests_;
};

}  // namespace plena::frontend::win32
