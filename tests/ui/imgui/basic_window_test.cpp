/*
 * Drives the BASIC program window through rendered frames with simulated clicks and keys. The
 * tests set fields of the model, run a frame so that the window shows them, act on an item found
 * by its label, and then read the requests the window returned. Requests from earlier frames pile
 * up until they are taken, so a test drops them with take() before the action it wants to judge.
 */
#include <gtest/gtest.h>

#include "support/imgui_driver.hpp"
#include "tool_window_samples.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "window_frames.hpp"

namespace plena::frontend {
namespace {

using test::ImGuiDriver;

struct BasicFrames : WindowFrames<BasicProgramRequests> {
  BasicProgramModel model;

  // The draw callback captures this, so the object must stay where it was constructed; a copy
  // would go on drawing the model of the first one.
  explicit BasicFrames(ImGuiDriver& d) : WindowFrames<BasicProgramRequests>{d, {}, {}} {
    draw = [this] { return ImGuiUi::basic_program_window(model); };
    model.open = true;
  }
  // Joins the requests of the frames run since the last take, so a test need not know which frame
  // carried the one it expects.
  BasicProgramRequests merged() {
    BasicProgramRequests all;
    for (auto& r : take()) all.merge(std::move(r));
    return all;
  }
};

// ImGui builds the item's identity from the part starting at ###, while the text before it is what
// the user reads.
constexpr const char* load_button = "Cargar###basic-load";
constexpr const char* fast_box = "Tipear a velocidad máxima###basic-option3";

TEST(BasicWindow, InjectDisablesSpeedAndRejectedLinesAndNeverAsksForSpeed) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  BasicFrames frames(driver);
  frames.model.has_basic = true;
  frames.model.file_path = "/tmp/juego.bas";
  frames.frames(3);
  // Ticked before the method changes, so the false at the end shows that an inject load leaves the
  // speed choice out.
  frames.click(fast_box);
  EXPECT_TRUE(frames.model.fast);
  EXPECT_FALSE(frames.item("Borrarla y seguir###basic-syntax-skip").disabled);
  frames.click("Cargarlo en memoria (al instante, con la máquina en el BASIC)###basic-inject");
  frames.frame();
  EXPECT_EQ(frames.model.method, 1);
  EXPECT_TRUE(frames.item(fast_box).disabled);
  EXPECT_TRUE(frames.item("Borrarla y seguir###basic-syntax-skip").disabled);
  EXPECT_TRUE(frames.item("Detener###basic-syntax-stop").disabled);
  // Inject turns off the choices for rejected lines, but the one for characters still applies.
  EXPECT_FALSE(frames.item("Detener###basic-char-stop").disabled);
  frames.take();
  frames.click(load_button);
  const auto requests = frames.merged();
  ASSERT_TRUE(requests.load);
  EXPECT_EQ(requests.load->options.method, TypingMethod::inject);
  EXPECT_FALSE(requests.load->options.fast);
}

TEST(BasicWindow, LoadNeedsAFileAndNoRunningJob) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  BasicFrames frames(driver);
  frames.model.has_basic = true;
  frames.frames(3);
  EXPECT_TRUE(frames.item(load_button).disabled);
  EXPECT_TRUE(frames.item("Detener tipeo###basic-stop").disabled);
  frames.take();
  frames.click(load_button);
  EXPECT_FALSE(frames.merged().load);

  // The path is set together with the running job, so the job alone is what keeps the load button
  // disabled here.
  frames.model.file_path = "C:\\listados\\juego.bas";
  frames.model.status.program = true;
  frames.model.status.outcome = TypingOutcome::running;
  frames.frame();
  EXPECT_TRUE(frames.item(load_button).disabled);
  EXPECT_FALSE(frames.item("Detener tipeo###basic-stop").disabled);
  frames.take();
  frames.click("Detener tipeo###basic-stop");
  EXPECT_TRUE(frames.merged().stop);

  frames.model.status.outcome = TypingOutcome::done;
  frames.frame();
  EXPECT_FALSE(frames.item(load_button).disabled);
  frames.take();
  frames.click(load_button);
  const auto requests = frames.merged();
  ASSERT_TRUE(requests.load);
  EXPECT_EQ(requests.load->file_path, "C:\\listados\\juego.bas");
}

TEST(BasicWindow, NumberingFieldsClampWhatIsTyped) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  BasicFrames frames(driver);
  frames.frames(3);
  EXPECT_TRUE(frames.item("##basic-start").disabled);
  frames.click("Numerar las líneas sin número, desde###basic-option0");
  EXPECT_TRUE(frames.model.numbering);
  // What is typed is pulled into 1 to 9999: 0 and -5 become 1, 12345 becomes 9999, and 250 stays.
  const std::pair<const char*, std::uint32_t> cases[] = {{"0", 1}, {"-5", 1}, {"12345", 9999}, {"250", 250}};
  for (const auto& [typed, stored] : cases) {
    frames.click("##basic-start");
    // Ctrl+A selects the old number so that the typed one replaces it instead of joining it.
    // Presses and releases get frames of their own because ImGui handles input frame by frame.
    driver.key(SDL_SCANCODE_A, SDLK_A, true, SDL_KMOD_LCTRL);
    frames.frame();
    driver.key(SDL_SCANCODE_A, SDLK_A, false);
    frames.frame();
    driver.type_text(typed);
    frames.frame();
    driver.key(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
    frames.frame();
    driver.key(SDL_SCANCODE_RETURN, SDLK_RETURN, false);
    frames.frame();
    EXPECT_EQ(frames.model.start, stored) << typed;
  }
  EXPECT_EQ(frames.model.step, 10u);
}

TEST(BasicWindow, BrowseAndCloseAreReported) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  BasicFrames frames(driver);
  frames.frames(3);
  frames.take();
  frames.click("Examinar...###basic-browse");
  EXPECT_TRUE(frames.merged().browse);
  frames.click("Cerrar###basic392");
  const auto closed = frames.merged();
  EXPECT_TRUE(closed.closed);
  // The browse request was already taken after its own click, so seeing it again here would mean
  // that the window repeats it.
  EXPECT_FALSE(closed.browse);
  EXPECT_FALSE(frames.model.open);
}

}  // namespace
}  // namespace plena::frontend
