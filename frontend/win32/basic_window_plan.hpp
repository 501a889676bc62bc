#pragma once
// The BASIC program window's own decisions over a BasicProgramModel: which controls are
// enabled, what a click or a typed line number changes, how requests pile up and when the
// issue list must be rewritten. The Win32 dialog only carries them out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/basic_program_model.hpp"

namespace plena::frontend::win32 {

inline constexpr int basic_browse_id = 800;
inline constexpr int basic_method_type_id = 810;
inline constexpr int basic_method_memory_id = 811;
inline constexpr int basic_numbering_id = 820;
inline constexpr int basic_new_id = 821;
inline constexpr int basic_run_id = 822;
inline constexpr int basic_fast_id = 823;
inline constexpr int basic_start_id = 830;
inline constexpr int basic_step_id = 831;
inline constexpr int basic_unknown_skip_id = 840;
inline constexpr int basic_unknown_stop_id = 841;
inline constexpr int basic_syntax_skip_id = 850;
inline constexpr int basic_syntax_stop_id = 851;
inline constexpr int basic_load_id = 860;
inline constexpr int basic_stop_id = 861;
inline constexpr int basic_issues_id = 870;

// A numbering field's text: a plain decimal that fits in a signed 64-bit number, brought
// into 1..9999; none for anything else, so the field keeps the value in force.
std::optional<std::uint32_t> parse_line_number(std::string_view typed);

// Which controls a refresh enables; the rest are always enabled.
struct BasicEnabling {
  bool fast = false;              // maximum speed: only while typing
  bool numbering_fields = false;  // start and step: only with numbering on
  bool syntax_choice = false;     // both syntax-error radios: only while typing
  bool load = false;
  bool stop = false;

  bool operator==(const BasicEnabling&) const = default;
};
BasicEnabling basic_enabling(const BasicProgramModel& model);

// The model the window shows, the requests it piles up and the issue rows it last wrote.
// The chrome keeps one for the program's life, so the options survive reopening.
class BasicWindowState {
 public:
  BasicProgramModel model;

  // Opening: the issue list is written afresh.
  void opened();
  // Close, Esc or the close box; also a dialog that could not be made.
  void closed();
  // False when the status equals the one shown: nothing to refresh.
  bool update(BasicProgramStatus status) { return model.set_status(std::move(status)); }
  // Load or Enter.
  void load() { requests_.merge(model.request(basic_button_load)); }
  // A click on a button, radio or box; `checked` is a box's new state.
  void clicked(int id, bool checked);
  // A numbering field's text changed; texts that are not plain numbers are ignored.
  void typed(int field, std::string_view text);
  // What a numbering field shows once it loses the focus: the value in force.
  std::string field_text(int field) const;
  // The issue rows when they differ from the ones written last (which they then become);
  // none when the list can stay as it is.
  std::optional<std::vector<std::string>> issue_rows_to_write();
  BasicProgramRequests take() { return std::exchange(requests_, BasicProgramRequests{}); }

 private:
  BasicProgramRequests requests_;
  std::vector<std::string> shown_issues_;
};

}  // namespace plena::frontend::win32
