/*
 * Stands in for a native window chrome: some calls leave a count or their arguments in a shared
 * log, and answers come from fields a test can set, such as the pending requests, the room for
 * video and the queue of chooser answers. The frame callback and the refresh hook carry control
 * the other way, from the test back into the window application. The calls for inputs, stepping
 * back, tape, picture settings, BASIC, cheats and help do nothing and answer with closed windows,
 * empty requests or no result.
 */
#pragma once
// A native chrome that records what the window application asks of it, so that the
// chrome branches of the window application run without Windows.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/native_chrome.hpp"

namespace plena::test {

// What the fake saw; shared with the test, which outlives the chrome.
struct FakeChromeLog {
  int refreshes = 0;
  // Empty until the first refresh; after that a copy of the latest model only, with earlier ones
  // overwritten.
  std::optional<frontend::UiModel> last_model;
  // Fits, titles and full-screen changes are appended call by call, repeats too, so a test can
  // check their order as well as their values.
  std::vector<frontend::VideoSize> fits;
  std::vector<std::string> titles;
  std::vector<bool> fullscreen_changes;
  // Counts how often a callback was installed, not how often it ran.
  int frame_callbacks = 0;
  int chooser_calls = 0;
  bool destroyed = false;
};

class FakeChrome : public frontend::NativeChrome {
 public:
  // The log must not be null: the methods and the destructor write through it without a check.
  explicit FakeChrome(std::shared_ptr<FakeChromeLog> log_in) : log(std::move(log_in)) {}
  ~FakeChrome() override { log->destroyed = true; }

  void* native_handle() override { return nullptr; }
  void refresh(const frontend::UiModel& model) override {
    // The count and the model are stored before the hook runs, so the hook sees them up to date. A
    // hook that leads to another refresh is entered again and must end that nesting itself.
    ++log->refreshes;
    log->last_model = model;
    if (on_refresh) on_refresh();
  }
  // Leaves default requests behind, so what the test put there is delivered once and a second call
  // gets nothing new.
  frontend::UiRequests take_requests() override { return std::exchange(requests, {}); }
  void set_title(std::string_view title) override { log->titles.emplace_back(title); }
  void fit_to_video(int width, int height) override { log->fits.push_back({width, height}); }
  frontend::VideoSize max_video_size() override { return room; }
  void set_fullscreen(bool on) override { log->fullscreen_changes.push_back(on); }
  void set_menu_visible(bool) override {}
  void set_frame_callback(std::function<void()> callback) override {
    ++log->frame_callbacks;
    // Kept but not called by the fake; a test runs a frame by calling the stored function itself.
    frame_callback = std::move(callback);
  }
  bool is_active() override { return active; }
  std::optional<frontend::MachineChoice> choose_machine(std::vector<frontend::MachineChooserEntry> entries,
                                                        std::string_view preselected, bool, bool) override {
    ++log->chooser_calls;
    offered = std::move(entries);
    preselected_id = std::string(preselected);
    // Answers are used from the front. With choices {A, nullopt} the first call gives A, the
    // second the queued nullopt, and a third finds the queue empty and also gives nullopt.
    if (choices.empty()) return std::nullopt;
    auto answer = std::move(choices.front());
    choices.erase(choices.begin());
    return answer;
  }
  std::optional<config::InputEditorResult> configure_inputs(const config::JoystickMappings&,
                                                            const config::PointerSettings&,
                                                            const config::InputBindings&, std::size_t,
                                                            config::InputSettings, frontend::GamepadSampler) override {
    return std::nullopt;
  }
  std::optional<std::uint64_t> step_back(const std::vector<RewindListEntry>&) override { return std::nullopt; }
  void show_tape_recorder() override {}
  bool tape_recorder_open() override { return false; }
  void set_tape_blocks(std::vector<MediaBlockInfo>) override {}
  void set_tape_status(frontend::TapeStatus) override {}
  frontend::TapeRecorderRequests take_tape_requests() override { return {}; }
  void show_picture_settings(frontend::PictureSettings) override {}
  bool picture_settings_open() override { return false; }
  void set_picture_settings(frontend::PictureSettings) override {}
  frontend::PictureRequests take_picture_requests() override { return {}; }
  void show_basic_program() override {}
  bool basic_program_open() override { return false; }
  void set_basic_file(std::string) override {}
  void set_typing_status(frontend::BasicProgramStatus) override {}
  frontend::BasicProgramRequests take_basic_requests() override { return {}; }
  void show_cheats(std::vector<Cheat>, bool) override {}
  bool cheats_open() override { return false; }
  void refresh_cheats(RamSearchReport) override {}
  frontend::CheatsModelRequests take_cheat_requests() override { return {}; }
  void show_keys(const std::vector<frontend::KeysHelpRow>&) override {}
  void show_about(std::string_view) override {}

  std::shared_ptr<FakeChromeLog> log;
  frontend::UiRequests requests;
  frontend::VideoSize room{4000, 3000};
  bool active = true;
  std::vector<std::optional<frontend::MachineChoice>> choices;
  std::vector<frontend::MachineChooserEntry> offered;
  std::string preselected_id;
  std::function<void()> frame_callback;
  // Runs inside every refresh, as a native modal loop runs the window's repaints.
  std::function<void()> on_refresh;
};

}  // namespace plena::test
