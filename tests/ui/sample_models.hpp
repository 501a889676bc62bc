#pragma once

#include "ui/ui_model.hpp"

namespace plena::frontend {

// Interface models of a few typical moments, shared by the tests of what is built from them.

// Nothing runs yet.
inline UiModel no_machine_model() {
  UiModel model;
  model.max_scale = 3;
  return model;
}

// A Spectrum-like machine: a tape deck playing, a typing keyboard, two joystick ports, one
// cartridge slot and a few used save slots.
inline UiModel spectrum_model() {
  UiModel model;
  model.max_scale = 4;
  model.machine_name = "ZX Spectrum 48K";
  model.content_name = "Manic Miner";
  model.status_bar_visible = true;
  model.sound_output = 1;
  model.port_devices = {
      {{"none", "None"}, {"kempston", "Kempston"}, {"sinclair1", "Sinclair 1"}},
      {{"none", "None"}, {"sinclair2", "Sinclair 2"}},
  };
  model.port_selection = {"kempston", "none"};
  model.port_count = 2;
  model.can_type = true;
  model.has_basic = true;
  model.key_legends = {{"Ctrl", "SYMBOL SHIFT"}, {"Backspace", "CAPS SHIFT + 0"}};
  model.state_slot = 3;
  model.slot_used = {true, false, true, false, false, false, false, false, false};
  model.recent_files = {"/home/ana/juegos/manic & miner.tzx", "C:\\juegos\\jetpac.tap"};
  model.fps = 50.0;
  model.tape = TapeView{.loaded = true,
                        .playing = true,
                        .block = 3,
                        .block_count = 12,
                        .can_create = true,
                        .paused = false,
                        .next_block = 4};
  model.cartridge_slots = {CartridgeSlotView{}};
  return model;
}

// A CPC-like machine: two drives with a list open on drive B, six ports, an empty tape deck.
inline UiModel cpc_model() {
  UiModel model;
  model.max_scale = 3;
  model.paused = true;
  model.speed = 4;
  model.preferences.border = config::BorderSize::medium;
  model.preferences.aspect = config::AspectMode::ratio_4_3;
  model.preferences.scanlines = true;
  model.preferences.rewind = false;
  model.preferences.language = "en-GB";
  model.machine_name = "Amstrad CPC 6128";
  model.sound_output = 0;
  for (int port = 0; port < 6; ++port) {
    model.port_devices.push_back({{"none", "None"}, {"joystick", "Joystick"}});
    model.port_selection.push_back(port == 0 ? "joystick" : "none");
  }
  model.port_count = 6;
  model.ports_swapped = true;
  model.can_type = true;
  model.keyboard_by_character = true;
  model.has_basic = true;
  model.typing_active = true;
  model.machine_keyboard = true;
  model.state_slot = 1;
  model.tape = TapeView{.can_create = true};
  model.drives = {
      DriveView{.label = "Drive A", .loaded = true, .medium_name = "disc.dsk", .spinning = true, .can_create = true},
      DriveView{.label = "Drive B",
                .loaded = true,
                .medium_name = "side.dsk",
                .side_b = true,
                .write_protected = true,
                .can_create = true},
  };
  model.list = ListView{.entries = {"Game (Side A).dsk", "Game (Side B).dsk", "Extras.dsk"}, .current = 1, .drive = 1};
  return model;
}

}  // namespace plena::frontend
