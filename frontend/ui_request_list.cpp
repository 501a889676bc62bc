#include "frontend/ui_request_list.hpp"

namespace plena::frontend {

std::vector<UiRequest> request_list(const UiRequests& r) {
  namespace q = ui_request;
  std::vector<UiRequest> list;
  const auto flag = [&list](bool set, UiRequest request) {
    if (set) list.push_back(std::move(request));
  };
  if (r.port_device) list.push_back(q::SetPortDevice{r.port_device->port, r.port_device->device_id});
  flag(r.toggle_pause, q::TogglePause{});
  flag(r.advance_frame, q::AdvanceFrame{});
  flag(r.swap_ports, q::SwapPorts{});
  if (r.keyboard_by_character) list.push_back(q::SetKeyboardMode{*r.keyboard_by_character});
  flag(r.toggle_machine_keyboard, q::ToggleMachineKeyboard{});
  flag(r.reset, q::Reset{});
  flag(r.power_cycle, q::PowerCycle{});
  flag(r.paste_text, q::PasteText{});
  flag(r.paste_text_file, q::PasteTextFile{});
  flag(r.step_back, q::StepBack{});
  flag(r.choose_step_back, q::ChooseStepBack{});
  flag(r.open_file, q::OpenFile{});
  if (r.open_recent) list.push_back(q::OpenRecent{*r.open_recent});
  flag(r.toggle_fullscreen, q::ToggleFullscreen{});
  if (r.preferences) list.push_back(q::SetPreferences{*r.preferences});
  if (r.sound_output) list.push_back(q::SetSoundOutput{*r.sound_output});
  if (r.state_slot) list.push_back(q::SelectSlot{*r.state_slot});
  flag(r.save_state, q::SaveState{});
  flag(r.load_state, q::LoadState{});
  flag(r.save_state_as, q::SaveStateAs{});
  flag(r.load_state_from, q::LoadStateFrom{});
  flag(r.screenshot, q::Screenshot{});
  if (r.speed) list.push_back(q::SetSpeed{*r.speed});
  flag(r.show_hardware, q::ShowHardware{});
  flag(r.configure_inputs, q::ConfigureInputs{});
  flag(r.insert_tape, q::InsertTape{});
  if (r.insert_disk) list.push_back(q::InsertDisk{*r.insert_disk});
  if (r.eject_disk) list.push_back(q::EjectDisk{*r.eject_disk});
  if (r.flip_disk) list.push_back(q::FlipDisk{*r.flip_disk});
  if (r.new_disk) list.push_back(q::NewDisk{*r.new_disk});
  if (r.toggle_write_protect) list.push_back(q::ToggleWriteProtect{*r.toggle_write_protect});
  if (r.save_disk_as) list.push_back(q::SaveDiskAs{*r.save_disk_as});
  if (r.list_step) list.push_back(q::ListStep{*r.list_step});
  if (r.list_entry) list.push_back(q::ListEntry{*r.list_entry});
  if (r.eject_tape || r.tape_seek_block || r.tape_control) {
    list.push_back(q::TapeOrder{r.eject_tape, r.tape_seek_block, r.tape_control, r.tape_pause});
  }
  flag(r.new_tape, q::NewTape{});
  flag(r.save_tape_as, q::SaveTapeAs{});
  flag(r.show_picture_settings, q::ShowPictureSettings{});
  flag(r.show_tape_recorder, q::ShowTapeRecorder{});
  if (r.insert_cartridge) list.push_back(q::InsertCartridge{*r.insert_cartridge});
  if (r.eject_cartridge) list.push_back(q::EjectCartridge{*r.eject_cartridge});
  flag(r.show_keys, q::ShowKeys{});
  flag(r.show_about, q::ShowAbout{});
  flag(r.reindex_bios, q::ReindexBios{});
  flag(r.reset_settings, q::ResetSettings{});
  flag(r.copy_image, q::CopyImage{});
  flag(r.load_basic_file, q::ShowBasicProgram{});
  flag(r.stop_typing, q::StopTyping{});
  flag(r.save_basic_text, q::SaveBasicText{});
  flag(r.copy_listing, q::CopyListing{});
  flag(r.show_cheats, q::ShowCheats{});
  flag(r.quit, q::Quit{});
  return list;
}

}  // namespace plena::frontend
