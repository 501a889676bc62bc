#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "frontend/window_services.hpp"
#include "ui/ui_model.hpp"

namespace plena::frontend {

// The save-state slots of the running machine: its states folder, the slot chosen and
// which slots hold a file for the running content.
class StateSlots {
 public:
  void set_folder(std::filesystem::path folder) { folder_ = std::move(folder); }
  const std::filesystem::path& folder() const { return folder_; }
  // Out-of-range choices take the nearest slot.
  void choose(std::uint32_t slot);
  int chosen() const { return chosen_; }
  // The slot's file, named after what the content's files are named after (its
  // `keep_name`; "sin-contenido" without one).
  std::filesystem::path path(std::string_view keep_name, int slot) const;
  // Looks at the folder afresh: files may come and go behind the program's back.
  void scan(std::string_view keep_name);
  const std::array<bool, state_slot_count>& used() const { return used_; }

  // The chosen slot's save and load for the content. The session's answer reports one it
  // took; one it never took is reported here.
  void save_chosen(WindowServices& services, std::string_view keep_name) const;
  void load_chosen(WindowServices& services, std::string_view keep_name);

 private:
  std::filesystem::path folder_;
  std::array<bool, state_slot_count> used_{};
  int chosen_ = 1;
};

}  // namespace plena::frontend
