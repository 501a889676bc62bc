// A frame's request record as the list of typed requests the window application carries
// out one by one.
#include <gtest/gtest.h>

#include "frontend/ui_request_list.hpp"

namespace plena::frontend {
namespace {

UiRequests every_field_set() {
  UiRequests r;
  // The requests that carry only their command, each asked by its command.
  for_each_request_type([&]<typename T>() {
    if constexpr (requires { T::command; }) r.ask(T::command);
  });
  r.keyboard_by_character = true;
  r.open_recent = "juego.tap";
  r.preferences = config::UiPreferences{};
  r.sound_output = 1;
  r.port_device = PortDeviceRequest{1, "kempston"};
  r.state_slot = 3;
  r.speed = 4;
  r.ask(MenuCommand::insert_tape);
  r.eject_tape = true;
  r.tape_seek_block = 7;
  r.tape_control = PLENA_MEDIA_STOP;
  r.tape_pause = true;
  r.insert_disk = 0;
  r.eject_disk = 1;
  r.flip_disk = 0;
  r.new_disk = 1;
  r.toggle_write_protect = 0;
  r.save_disk_as = 1;
  r.insert_cartridge = 0;
  r.eject_cartridge = 1;
  r.list_entry = 2;
  r.list_step = -1;
  return r;
}

TEST(UiRequestList, EveryFieldBecomesOneRequestInTheFixedOrder) {
  const std::vector<UiRequest> list = request_list(every_field_set());
  ASSERT_EQ(list.size(), std::variant_size_v<UiRequest>);
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].index(), i) << "position " << i;

  const auto& device = std::get<ui_request::SetPortDevice>(list.front());
  EXPECT_EQ(device.port, 1u);
  EXPECT_EQ(device.device_id, "kempston");
  const auto& tape = std::get<ui_request::TapeOrder>(list[35]);
  EXPECT_TRUE(tape.eject);
  EXPECT_EQ(tape.seek_block, 7u);
  EXPECT_EQ(tape.control, PLENA_MEDIA_STOP);
  EXPECT_TRUE(tape.pause);
  EXPECT_EQ(std::get<ui_request::ListStep>(list[33]).step, -1);
  EXPECT_EQ(std::get<ui_request::EjectCartridge>(list[41]).ordinal, 1u);
  EXPECT_TRUE(std::holds_alternative<ui_request::Quit>(list.back()));
}

// Merging works through the request types, so a field no type carries would be lost here.
TEST(UiRequestList, MergingAFullRecordIntoAnEmptyOneKeepsEveryField) {
  UiRequests merged;
  merged.merge(every_field_set());
  EXPECT_EQ(merged, every_field_set());
}

TEST(UiRequestList, AnEmptyRecordAsksForNothing) { EXPECT_TRUE(request_list(UiRequests{}).empty()); }

// The deck counts as paused or not after any of its orders, and a pause alone is no order.
TEST(UiRequestList, TapeOrderComesWithAnyDeckOrderAndNeverWithAPauseAlone) {
  UiRequests pause_only;
  pause_only.tape_pause = true;
  EXPECT_TRUE(request_list(pause_only).empty());
  for (int which = 0; which < 3; ++which) {
    UiRequests r;
    if (which == 0) r.eject_tape = true;
    if (which == 1) r.tape_seek_block = 0;
    if (which == 2) r.tape_control = PLENA_MEDIA_PLAY;
    const auto list = request_list(r);
    ASSERT_EQ(list.size(), 1u) << which;
    EXPECT_TRUE(std::holds_alternative<ui_request::TapeOrder>(list[0])) << which;
    EXPECT_FALSE(std::get<ui_request::TapeOrder>(list[0]).pause) << which;
  }
}

}  // namespace
}  // namespace plena::frontend
