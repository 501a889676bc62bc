/*
 * Opens the program's machine and input dialogs from a separate process and records in the Tally
 * whether they appear, hold the expected controls and close. Windows are found by process, owner
 * and control ids, and driven with messages. Each step depends on the window found before it, so a
 * missing one skips what would act on it.
 */
#include "frontend/win32/smoke_dialog_steps.hpp"

#include <commctrl.h>

#include <string>
#include <string_view>

namespace plena::frontend::win32::smoke {

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t hardware_command = 13800;
constexpr std::uint32_t input_command = 10216;
constexpr int chooser_tree_id = 102;
constexpr int first_scope_radio_id = 106;
constexpr int categories_id = 100;
constexpr int mapping_list_id = 103;
constexpr int change_id = 104;
constexpr int capture_field_id = 107;
constexpr std::uint8_t escape_scan_code = 1;

// The key capture over the input dialog: Change on the selected row opens it, and Esc
// pressed in its field ends it.
void check_key_capture(Tally& t, DWORD process_id, HWND input) {
  // Posted, not sent: a send would block this driver until the other process had finished handling
  // the click.
  PostMessageW(input, WM_COMMAND, MAKEWPARAM(change_id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(input, change_id)));
  HWND capture = find_dialog(process_id, input, {capture_field_id});
  t.check(capture != nullptr && child_is(capture, capture_field_id, L"PlenumbraKeyCapture"),
          "entradas: Cambiar abre la captura sobre el dialogo");
  if (capture == nullptr) return;
  // The lparam of a key press holds the repeat count in its low word and the scan code from bit
  // 16: 1 and 1 give 0x10001.
  const LPARAM escape = 1 | (LPARAM{escape_scan_code} << 16);
  PostMessageW(GetDlgItem(capture, capture_field_id), WM_KEYDOWN, VK_ESCAPE, escape);
  // The input dialog must still be there, which shows that Esc ended the capture alone.
  t.check(closes(capture) && IsWindow(input) != FALSE, "entradas: Esc en el campo cierra la captura");
}

}  // namespace

void check_first_choice(Tally& t, const fs::path& program, const fs::path& work) {
  const fs::path folder = work / L"first";
  fs::create_directories(folder);
  Run run(program, L"-datadir data", folder, folder / L"log.txt");
  HWND frame = run.started() ? find_window(run.id(), L"PlenumbraFrame") : nullptr;
  HWND chooser = frame != nullptr ? find_dialog(run.id(), frame, {chooser_tree_id}) : nullptr;
  // The scope radio must be absent here; its presence is what check_machine_dialogs expects of the
  // same tree dialog opened from the command.
  t.check(chooser != nullptr && child_is(chooser, chooser_tree_id, WC_TREEVIEWW) &&
              GetDlgItem(chooser, first_scope_radio_id) == nullptr,
          "primera eleccion: el selector de maquina sale sobre el marco");
  if (chooser != nullptr) cancel(chooser);
  const auto code = run.wait(run_wait_ms);
  // An exit with 0 counts only if the chooser was seen, so a program that quits without asking
  // fails.
  t.check(chooser != nullptr && code == 0u, "primera eleccion: Cancelar termina con 0",
          code ? std::to_string(*code) : "no termino");
  // A machine that starts opens its sound, and says so.
  const auto log = bytes_of(folder / L"log.txt");
  // The log must be readable as well: a missing one would otherwise pass for a log without the
  // sound line.
  t.check(log && !holds(log, "audio: "), "primera eleccion: ninguna maquina arranca");
}

void check_machine_dialogs(Tally& t, DWORD process_id, HWND frame) {
  post_command(frame, hardware_command);
  HWND hardware = find_dialog(process_id, frame, {chooser_tree_id, first_scope_radio_id});
  t.check(hardware != nullptr && child_is(hardware, chooser_tree_id, WC_TREEVIEWW) &&
              child_is(hardware, first_scope_radio_id, L"Button"),
          "hardware: el selector con sus ambitos sobre el marco");
  if (hardware != nullptr) {
    cancel(hardware);
    t.check(closes(hardware), "hardware: IDCANCEL lo cierra");
  }

  post_command(frame, input_command);
  HWND input = find_dialog(process_id, frame, {categories_id, mapping_list_id});
  t.check(
      input != nullptr && child_is(input, categories_id, L"ListBox") && child_is(input, mapping_list_id, WC_LISTVIEWW),
      "entradas: el dialogo sobre el marco");
  if (input == nullptr) return;
  // Runs while the input dialog is open, since the capture is looked up as a window owned by it.
  check_key_capture(t, process_id, input);
  cancel(input);
  t.check(closes(input), "entradas: IDCANCEL lo cierra");
}

}  // namespace plena::frontend::win32::smoke
