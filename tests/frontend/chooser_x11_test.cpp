// The start-up machine chooser on a real X server, driven by X11 events as a person drives
// it: the search lists only the machines that match, and Start starts the machine clicked.
// Runs in the xvfb run of the window tests; skipped elsewhere.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "defs/display_name.hpp"
#include "frontend/window_app_fixture.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "support/testdata.hpp"
#include "ui/imgui/item_log.hpp"

namespace plena::frontend {
namespace {

// What the chooser drew, read on the main thread between two of its frames: SDL hands the
// X server's events to its watchers there, while the chooser's own loop pumps them.
class ChooserWatch {
 public:
  ChooserWatch(const WindowApp& app) : app_(app), main_thread_(SDL_GetCurrentThreadID()) {
    SDL_AddEventWatch(&ChooserWatch::on_event, this);
  }
  ~ChooserWatch() { stop(); }
  // The interface no longer logs into this watch, and SDL no longer calls it.
  void stop() {
    SDL_RemoveEventWatch(&ChooserWatch::on_event, this);
    if (ImGuiUi* ui = app_.interface(); ui != nullptr && ui->context()->TestEngine == &items_) {
      ui->context()->TestEngine = nullptr;
      ui->context()->TestEngineHookItems = false;
    }
  }
  ChooserWatch(const ChooserWatch&) = delete;
  ChooserWatch& operator=(const ChooserWatch&) = delete;

  struct Row {
    std::string id;
    std::string name;
    LoggedItem item;
  };
  struct Drawn {
    bool open = false;
    bool typing = false;  // a text field has the keyboard
    std::string search;
    std::string highlighted;
    std::vector<Row> rows;  // the machines listed
    std::optional<LoggedItem> search_field;
    std::optional<LoggedItem> start;
  };

  std::optional<Drawn> drawn() {
    const std::lock_guard lock(mutex_);
    return drawn_;
  }
  // The X11 window the chooser is drawn in; 0 until it is known.
  std::int64_t window() {
    const std::lock_guard lock(mutex_);
    return window_;
  }

 private:
  static bool SDLCALL on_event(void* data, SDL_Event*) {
    static_cast<ChooserWatch*>(data)->look();
    return true;
  }

  void look() {
    if (SDL_GetCurrentThreadID() != main_thread_) return;
    if (SDL_Window* window = app_.host_window().window()) {
      const std::int64_t number =
          SDL_GetNumberProperty(SDL_GetWindowProperties(window), SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
      const std::lock_guard lock(mutex_);
      window_ = number;
    }
    ImGuiUi* ui = app_.interface();
    if (ui == nullptr || !ui->ready()) return;
    if (ui->context()->TestEngine != &items_) {
      ui->context()->TestEngine = &items_;
      ui->context()->TestEngineHookItems = true;
      return;
    }
    // Nothing drawn since the last look.
    if (items_.items.empty()) return;
    Drawn drawn;
    const MachineChooserModel& model = ui->picker_state;
    drawn.open = model.open;
    drawn.typing = ui->context()->IO.WantTextInput;
    drawn.search = model.search;
    if (model.selected < model.entries.size()) drawn.highlighted = model.entries[model.selected].definition->id;
    for (const auto& [key, item] : items_.items) {
      const std::string_view label = item.label;
      if (label == "##search") drawn.search_field = item;
      if (label.ends_with("###accept")) drawn.start = item;
      for (const MachineChooserEntry& entry : model.entries) {
        if (label.ends_with("##" + entry.definition->id) && !label.ends_with("###" + entry.definition->id)) {
          drawn.rows.push_back({entry.definition->id, machine_display_name(*entry.definition), item});
        }
      }
    }
    items_.items.clear();
    const std::lock_guard lock(mutex_);
    drawn_ = std::move(drawn);
  }

  const WindowApp& app_;
  const SDL_ThreadID main_thread_;
  ItemLog items_;
  std::mutex mutex_;
  std::optional<Drawn> drawn_;
  std::int64_t window_ = 0;
};

class ChooserOnX11 : public WindowAppTest {};

TEST_F(ChooserOnX11, SearchListsOnlyMatchesAndStartStartsTheMachineClicked) {
  const char* driver = std::getenv("SDL_VIDEO_DRIVER");
  if (!driver || std::string_view(driver) != "x11" || !std::getenv("DISPLAY")) {
    GTEST_SKIP() << "needs the X server of the xvfb run";
  }
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) PLENA_SKIP_ABSENT() << "xdotool is missing";
  if (!test::copy_testdata_roms(root / "bios",
                                {"spectrum.rom", "zx128_0.rom", "zx128_1.rom", "cpc6128.rom", "cpcados.rom"}))
    PLENA_SKIP_ABSENT() << "test data absent: Spectrum and CPC ROMs";

  // SDL runs before the watch is added and after it is removed.
  ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
  WindowApp app(launcher, std::nullopt, frames(20), logger, hooks.window_hooks());
  ChooserWatch watch(app);

  // Each look waits for the chooser to show what is asked for; a pointer moved inside the
  // window has SDL pump the X server's events, and so the watch look again. A person who
  // gives up closes the chooser, which ends the run.
  std::string failure;
  std::string clicked;
  std::string listed;
  std::thread person([&] {
    const auto run = [](const std::string& command) { return std::system(command.c_str()) == 0; };
    const auto give_up = [&](std::string why) {
      failure = std::move(why);
      SDL_Event quit{};
      quit.type = SDL_EVENT_QUIT;
      SDL_PushEvent(&quit);
    };
    // The window's first events tell the watch which it is.
    std::int64_t window = 0;
    for (int wait = 0; wait < 6000 && window == 0; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      window = watch.window();
    }
    if (window == 0) return give_up("the chooser's window never showed");
    using Wanted = std::function<bool(const ChooserWatch::Drawn&)>;
    const auto shown = [&](const Wanted& wanted, int seconds) {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
      for (int nudge = 0; std::chrono::steady_clock::now() < limit; ++nudge) {
        if (auto drawn = watch.drawn(); drawn && wanted(*drawn)) return drawn;
        run(fmt::format("xdotool mousemove --window {} 1 {}", window, 1 + nudge % 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return std::optional<ChooserWatch::Drawn>();
    };
    // A click a busy host let go by unseen is made again.
    const auto click_until = [&](const LoggedItem& item, const Wanted& wanted) {
      for (int attempt = 0; attempt < 6; ++attempt) {
        run(fmt::format("xdotool mousemove --window {} {} {} click 1", window,
                        static_cast<int>((item.x0 + item.x1) / 2), static_cast<int>((item.y0 + item.y1) / 2)));
        if (auto drawn = shown(wanted, 20)) return drawn;
      }
      return std::optional<ChooserWatch::Drawn>();
    };

    const auto first = shown([](const ChooserWatch::Drawn& d) { return d.search_field && d.start; }, 120);
    if (!first) return give_up("the chooser never drew its search field");
    if (!run(fmt::format("xdotool windowfocus --sync {}", window))) return give_up("xdotool failed");
    if (!click_until(*first->search_field, [](const ChooserWatch::Drawn& d) { return d.typing; }))
      return give_up("the search field never took the keyboard");
    if (!run("xdotool type --delay 60 128")) return give_up("xdotool failed");
    const auto searched = shown(
        [](const ChooserWatch::Drawn& d) {
          return d.search == "128" &&
                 std::ranges::any_of(d.rows, [](const auto& r) { return r.id == "zx-spectrum-128k"; }) &&
                 std::ranges::none_of(d.rows, [](const auto& r) { return r.id == "zx-spectrum-48k"; });
        },
        120);
    if (!searched) return give_up("the search for 128 never listed the 128K");
    std::string others;
    for (const auto& row : searched->rows) {
      listed += " " + row.id;
      if (row.name.find("128") == std::string::npos) others += " " + row.id;
    }
    if (!others.empty()) return give_up("listed though their names lack 128:" + others);
    // A machine other than the one the search left highlighted, so that only the click
    // makes it the one started.
    const auto row = std::ranges::find_if(searched->rows, [&](const auto& r) { return r.id != searched->highlighted; });
    if (row == searched->rows.end()) return give_up("only one machine listed");
    clicked = row->id;
    const auto picked =
        click_until(row->item, [&](const ChooserWatch::Drawn& d) { return d.highlighted == clicked && d.start; });
    if (!picked) return give_up("the click never highlighted " + clicked);
    if (!click_until(*picked->start, [](const ChooserWatch::Drawn& d) { return !d.open; }))
      give_up("Start never closed the chooser");
  });
  const auto ran = app.run();
  person.join();
  watch.stop();
  ASSERT_TRUE(failure.empty()) << failure;
  ASSERT_TRUE(ran.has_value()) << ran.error().message;
  ASSERT_NE(app.content().current().definition, nullptr);
  EXPECT_EQ(app.content().current().definition->id, clicked) << "listed:" << listed;
}

}  // namespace
}  // namespace plena::frontend
