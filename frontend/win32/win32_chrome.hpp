/*
 * Declares the object behind the main window, which works by polling: refresh and the set_ methods
 * push state in, and the take_ methods collect what the user asked for since the last call. Win32
 * reaches it through static callbacks that find the object again from a stored pointer. Requests
 * from menu, toolbar and slider meet in one pending set, while each tool window keeps its own.
 * create has to succeed before the window can be used.
 */
#pragma once
// The native frame around SDL's window on Windows: menus, toolbar with the volume slider,
// status bar and the video child SDL draws into. The decisions live in chrome_plan.hpp;
// this class carries them out with Win32 calls.
#ifdef _WIN32
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/win32/basic_program_window.hpp"
#include "frontend/win32/cheats_window.hpp"
#include "frontend/win32/chrome_plan.hpp"
#include "frontend/win32/picture_settings_window.hpp"
#include "frontend/win32/tape_recorder_window.hpp"
#include "ui/native_chrome.hpp"
#include "util/log.hpp"

namespace plena::frontend::win32 {

// Windows and SDL hold this object's bare address from create until destroy, so it can be neither
// copied nor moved.
class Win32Chrome final : public NativeChrome {
 public:
  Win32Chrome(HINSTANCE instance, Logger& logger);
  ~Win32Chrome() override;
  Win32Chrome(const Win32Chrome&) = delete;
  Win32Chrome& operator=(const Win32Chrome&) = delete;

  // Creation steps after the allocation; the reason when the frame or its bars cannot be
  // made (what was made stays for the destructor).
  std::optional<std::string_view> create(std::string_view title);

  void* native_handle() override;
  void refresh(const UiModel& model) override;
  UiRequests take_requests() override;
  void set_title(std::string_view title) override;
  void fit_to_video(int width, int height) override;
  VideoSize max_video_size() override;
  void set_fullscreen(bool on) override;
  void set_menu_visible(bool on) override;
  void set_frame_callback(std::function<void()> callback) override;
  bool is_active() override;
  std::optional<MachineChoice> choose_machine(std::vector<MachineChooserEntry> entries, std::string_view preselected,
                                              bool has_game, bool first_choice) override;
  std::optional<config::InputEditorResult> configure_inputs(const config::JoystickMappings& mappings,
                                                            const config::PointerSettings& pointer,
                                                            const config::InputBindings& bindings,
                                                            std::size_t port_count, config::InputSettings settings,
                                                            GamepadSampler sampler) override;
  std::optional<std::uint64_t> step_back(const std::vector<RewindListEntry>& points) override;
  void show_tape_recorder() override;
  bool tape_recorder_open() override;
  void set_tape_blocks(std::vector<MediaBlockInfo> blocks) override;
  void set_tape_status(TapeStatus status) override;
  TapeRecorderRequests take_tape_requests() override;
  void show_picture_settings(PictureSettings values) override;
  bool picture_settings_open() override;
  void set_picture_settings(PictureSettings values) override;
  PictureRequests take_picture_requests() override;
  void show_basic_program() override;
  bool basic_program_open() override;
  void set_basic_file(std::string path) override;
  void set_typing_status(BasicProgramStatus status) override;
  BasicProgramRequests take_basic_requests() override;
  void show_cheats(std::vector<Cheat> cheats, bool has_game) override;
  bool cheats_open() override;
  void refresh_cheats(RamSearchReport report) override;
  CheatsModelRequests take_cheat_requests() override;
  void show_keys(const std::vector<KeysHelpRow>& rows) override;
  void show_about(std::string_view text) override;

  void update_layout();
  void update_status_bar();

  // The three callbacks are static because Win32 and SDL take plain functions. Each gets the
  // object back in its own way: from the frame's user data, from the subclass data, or as the
  // hook's first argument.
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK volume_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                      DWORD_PTR data);
  static bool dialog_message_hook(void* chrome, MSG* message);

 private:
  LRESULT frame_message(UINT message, WPARAM wparam, LPARAM lparam);
  void destroy();
  int dpi() const;
  bool toolbar_visible() const;
  bool status_bar_visible() const;
  void show_bars();
  HMENU build_menu_bar(const MenuPlan& plan) const;
  void rebuild_toolbar(const std::vector<ToolbarRecord>& records);
  HICON status_icon(std::uint8_t index);
  void merge_command(std::uint32_t id);

  HINSTANCE instance_;
  Logger& logger_;
  // Set by window_proc during WM_NCCREATE, not from the result of CreateWindowExW.
  HWND frame_ = nullptr;
  HWND video_ = nullptr;
  HWND toolbar_ = nullptr;
  HWND status_ = nullptr;
  // The current menu bar, attached to the frame or not. While attached, the frame destroys it;
  // otherwise this class must.
  HMENU menu_ = nullptr;
  // A child of the toolbar, and null when it could not be made.
  HWND trackbar_ = nullptr;
  // Owned here and used by both the toolbar and status_icon.
  HIMAGELIST images_ = nullptr;
  // Made on first use by status_icon and kept until destroy; null means not made yet.
  std::array<HICON, 24> status_icons_{};
  // The toolbar's buttons point at these characters, so the vector may change only while the
  // toolbar has no buttons.
  std::vector<std::wstring> tooltips_;
  // Remembers the last model and status parts, so that refresh can report just the differences.
  ChromeBars bars_;
  // Filled by merge_command and volume_proc, emptied by take_requests.
  UiRequests pending_;
  bool fullscreen_ = false;
  // While false, refresh still builds a new menu but does not attach it.
  bool menu_visible_ = true;
  // Called only between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE, from inside message handling.
  std::function<void()> frame_callback_;
  bool in_size_move_ = false;
  WINDOWPLACEMENT saved_placement_{};
  LONG_PTR saved_style_ = 0;
  // These two record which hooks were really installed, so destroy removes no others.
  bool subclassed_ = false;
  bool hooked_ = false;
  // The dialogs of these four are offered each message by dialog_message_hook; a null dialog
  // handle means the window is closed.
  TapeRecorderWindow tape_;
  PictureSettingsWindow picture_;
  BasicProgramWindow basic_;
  CheatsWindow cheats_;
};

}  // namespace plena::frontend::win32
#endif
