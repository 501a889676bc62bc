// Drives the Windows build under Wine: checks the dialog toolkit in this process, then runs
// the program, finds its windows by class and owning process (never by title, which
// changes with the language), and checks what it writes. Each step waits a bounded time.
// Usage: plenumbra-smoke <plenumbra.exe> <work folder> [-linux <folder with the Linux build's
// runs>] [-tape <folder with a data folder holding the Spectrum ROM and program.tap>]
// [-console <what a console showed of a run given a file name outside ASCII>]
// Prints one line per check and ends with "N passed, M failed"; exit 0 when none failed.
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/win32/smoke_dialog_steps.hpp"
#include "frontend/win32/smoke_support.hpp"
#include "frontend/win32/swatch_pixels.hpp"
#include "frontend/win32/toolkit.hpp"
#include "util/file_io.hpp"
#include "util/folder_walk.hpp"

namespace {

using namespace plena::frontend::win32;
using namespace plena::frontend::win32::smoke;
namespace fs = std::filesystem;

void check_text(Tally& t) {
  const std::string utf8 = "\xC3\xB1 \xE2\x82\xAC \xF0\x9D\x84\x9E";
  const std::wstring wide = to_wide(utf8);
  t.check(wide == L"\u00F1 \u20AC \U0001D11E" && to_utf8(wide) == utf8, "texto: UTF-8 y UTF-16 de ida y vuelta");
  t.check(to_wide("").empty() && to_utf8(L"").empty(), "texto: vacio da vacio");
  t.check(to_wide("a\xFF") == L"a\uFFFD", "texto: secuencia rota reemplazada");
  t.check(ui_text_wide(static_cast<plena::UiText>(plena::ui_text_count)).empty() &&
              !ui_text_wide(plena::UiText::slot_empty).empty() && !ui_text_wide(plena::UiText::menu_file).empty(),
          "texto: ui_text_wide vacio pasada la tabla");
}

void check_swatches(Tally& t) {
  for (const int scale : {1, 2, 3}) {
    HIMAGELIST list = make_swatch_images(scale);
    int cx = 0;
    int cy = 0;
    const bool made = list != nullptr && ImageList_GetIconSize(list, &cx, &cy) != 0;
    const int count = list != nullptr ? ImageList_GetImageCount(list) : 0;
    const std::string name = "iconos: escala " + std::to_string(scale);
    t.check(made && cx == 16 * scale && cy == 16 * scale && count == 24, name.c_str(),
            std::to_string(cx) + "x" + std::to_string(cy) + ", " + std::to_string(count) + " iconos");
    if (list != nullptr) ImageList_Destroy(list);
  }
}

INT_PTR CALLBACK quiet_dialog(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    return TRUE;
  }
  return FALSE;
}

std::wstring list_text(HWND list, int row, int column) {
  std::array<wchar_t, 64> buffer{};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer.data();
  item.cchTextMax = static_cast<int>(buffer.size());
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return buffer.data();
}

void check_dialog(Tally& t) {
  const DialogTemplate words = make_dialog_template(L"Keys", 420, 240);
  int state = 7;
  HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()),
                                           nullptr, quiet_dialog, reinterpret_cast<LPARAM>(&state));
  t.check(dialog != nullptr && get_text(dialog) == L"Keys" &&
              reinterpret_cast<int*>(GetWindowLongPtrW(dialog, DWLP_USER)) == &state,
          "dialogo: plantilla en memoria con titulo y estado");
  if (dialog == nullptr) return;

  HWND button = create_control(dialog, L"BUTTON", L"Aceptar", BS_PUSHBUTTON, DialogRect{7, 7, 326, 20}, 1);
  RECT want{7, 7, 333, 27};
  MapDialogRect(dialog, &want);
  RECT got{};
  GetWindowRect(button, &got);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&got), 2);
  t.check(button != nullptr && EqualRect(&got, &want) != 0 &&
              SendMessageW(button, WM_GETFONT, 0, 0) == SendMessageW(dialog, WM_GETFONT, 0, 0),
          "dialogo: control en unidades de dialogo con la fuente del dialogo");

  const std::vector<std::wstring> titles = {L"A", L"B"};
  const std::vector<int> widths = {40};
  HWND list = create_list_view(dialog, DialogRect{7, 40, 200, 100}, 2, titles, widths, 0, false);
  RECT first_column{0, 0, 40, 0};
  MapDialogRect(dialog, &first_column);
  const bool columns = list != nullptr && SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0) == first_column.right &&
                       SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0) == 0 &&
                       (SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT) != 0;
  t.check(columns, "dialogo: lista con sus columnas");
  if (list != nullptr) {
    const std::vector<std::wstring> row0 = {L"uno", L"\u00F1"};
    const std::vector<std::wstring> row1 = {L"dos"};
    const std::vector<std::wstring> again = {L"otro", L"x"};
    set_list_row(list, 0, row0);
    set_list_row(list, 1, row1);
    set_list_row(list, 0, again);
    set_list_row(list, 5, {});
    t.check(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 2 && list_text(list, 0, 0) == L"otro" &&
                list_text(list, 0, 1) == L"x" && list_text(list, 1, 0) == L"dos",
            "dialogo: filas anadidas y reescritas");
  }
  DestroyWindow(dialog);
}

// The headless capture: the picture and sound checksums the Linux build gives, and, when a
// folder with the Linux build's capture is named, the same bytes.
void check_headless(Tally& t, const fs::path& program, const fs::path& work, const fs::path& reference) {
  const fs::path folder = work / L"headless";
  fs::create_directories(folder);
  Run run(program, L"test-pattern -headless -frames 100 -output out -datadir data", folder);
  const auto code = run.wait(run_wait_ms);
  t.check(code == 0u, "sin ventana: termina con 0", code ? std::to_string(*code) : "no termino");
  const auto json = bytes_of(folder / L"out.json");
  const auto bmp = bytes_of(folder / L"out.bmp");
  t.check(holds(json, "\"video_crc32\": \"8ea35cac\"") && holds(json, "\"audio_crc32\": \"0171586d\""),
          "sin ventana: imagen 8ea35cac, sonido 0171586d");
  if (reference.empty()) return;
  const auto linux_json = bytes_of(reference / L"out.json");
  const auto linux_bmp = bytes_of(reference / L"out.bmp");
  t.check(json && linux_json && *json == *linux_json, "sin ventana: out.json igual al de Linux");
  t.check(bmp && linux_bmp && *bmp == *linux_bmp, "sin ventana: out.bmp igual al de Linux");
}

bool has_capture(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / L"\u00F1" / L"w.bmp", ec) &&
         fs::is_regular_file(folder / L"\u00F1" / L"w.json", ec);
}

// A window run with a non-ASCII capture prefix and data folder: the final capture is the
// window's (-output names the headless run's files only).
void check_window(Tally& t, const fs::path& program, const fs::path& work) {
  const fs::path folder = work / L"window";
  fs::create_directories(folder);
  Run run(program, L"test-pattern -frames 120 -capturefinal \u00F1/w -datadir \u00F1", folder);
  t.check(run.started() && find_window(run.id(), L"PlenumbraFrame") != nullptr, "ventana: se abre");
  const auto code = run.wait(run_wait_ms);
  t.check(code == 0u, "ventana: termina con 0", code ? std::to_string(*code) : "no termino");
  t.check(has_capture(folder), "ventana: escribe \u00F1/w.bmp y \u00F1/w.json");
}

// The native frame: its children, menus and toolbar, then the commands the menus and
// buttons send, between a pause and a resume so that the frame limit falls after them. A
// resume abandons the session's run of the limited frames, so the run then ends on
// WM_CLOSE (the final capture is the window run's check).
void check_chrome(Tally& t, const fs::path& program, const fs::path& work) {
  const fs::path folder = work / L"chrome";
  fs::create_directories(folder);
  write_about_reference(folder / L"data");
  Run run(program, L"test-pattern -frames 1800 -datadir data", folder, folder / L"log.txt");
  HWND frame = run.started() ? find_window(run.id(), L"PlenumbraFrame") : nullptr;
  t.check(frame != nullptr, "marco: PlenumbraFrame abierto");
  if (frame != nullptr) {
    t.check(find_child(frame, L"PlenumbraVideo") != nullptr, "marco: hijo PlenumbraVideo");
    t.check(eventually([&] { return GetMenu(frame) != nullptr; }), "marco: menus de Windows");
    HWND toolbar = find_child(frame, TOOLBARCLASSNAMEW);
    const LRESULT buttons = toolbar != nullptr ? SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0) : -1;
    t.check(buttons == 15, "marco: barra de herramientas con 15 botones", std::to_string(buttons));
    check_frame_commands(t, run.id(), frame, folder / L"data");
    PostMessageW(frame, WM_CLOSE, 0, 0);
  }
  const auto code = run.wait(run_wait_ms);
  t.check(code == 0u, "marco: termina con 0", code ? std::to_string(*code) : "no termino");
  t.check(holds(bytes_of(folder / L"log.txt"), "ventana: video windows con menus de Windows, dibujante software"),
          "marco: el registro nombra los menus de Windows");
}

// Without a frame limit the program runs until the frame is closed, once.
void check_close(Tally& t, const fs::path& program, const fs::path& work) {
  const fs::path folder = work / L"close";
  fs::create_directories(folder);
  Run run(program, L"test-pattern -datadir data", folder);
  HWND frame = run.started() ? find_window(run.id(), L"PlenumbraFrame") : nullptr;
  if (frame != nullptr) PostMessageW(frame, WM_CLOSE, 0, 0);
  const auto code = run.wait(run_wait_ms);
  t.check(frame != nullptr && code == 0u, "marco: WM_CLOSE termina con 0", code ? std::to_string(*code) : "no termino");
}

// A data root and an output deeper than the old limit of 260 characters: the output is
// written there, and, with the Spectrum ROM, the bios folder there is walked and read.
void check_long_paths(Tally& t, const fs::path& program, const fs::path& work, const fs::path& tape_folder) {
  fs::path root = work / L"largo";
  for (wchar_t c = L'a'; c < L'g'; ++c) root /= std::wstring(50, c);
  plena::make_folders(root / L"data" / L"bios");
  const fs::path out = root / L"out";
  {
    Run run(program, L"test-pattern -headless -frames 10 -output \"" + out.wstring() + L"\" -datadir data", work);
    const auto code = run.wait(run_wait_ms);
    t.check(code == 0u, "ruta larga: la captura se escribe", code ? std::to_string(*code) : "no termino");
    fs::path json = out;
    json += L".json";
    t.check(plena::read_file(json, 1 << 20).has_value(), "ruta larga: out.json se lee");
  }
  if (tape_folder.empty()) return;
  const auto rom = plena::read_file(tape_folder / L"data" / L"bios" / L"spectrum.rom", 1 << 20);
  const bool copied = rom && plena::write_file(root / L"data" / L"bios" / L"spectrum.rom", *rom).has_value();
  Run run(program, L"zx-spectrum-48k -headless -frames 10 -output rom -datadir \"" + (root / L"data").wstring() + L"\"",
          work, work / L"largo.txt");
  const auto code = run.wait(run_wait_ms);
  t.check(copied && code == 0u, "ruta larga: bios recorrida y la ROM encontrada", code ? std::to_string(*code) : "");
}

// A file another program holds open without sharing is said to be in use, not unreadable
// for no reason, and the run ends as for a file that cannot be used.
void check_file_in_use(Tally& t, const fs::path& program, const fs::path& work) {
  const fs::path folder = work / L"en-uso";
  fs::create_directories(folder);
  const fs::path content = folder / L"juego.bin";
  const bool written = plena::write_file(content, std::string_view("ZZZZ")).has_value();
  HANDLE held = CreateFileW(content.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  Run run(program, L"test-pattern juego.bin -headless -frames 2 -output o -datadir data", folder, folder / L"log.txt");
  const auto code = run.wait(run_wait_ms);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  t.check(written && held != INVALID_HANDLE_VALUE && code == 2u, "en uso: termina con 2",
          code ? std::to_string(*code) : "no termino");
  t.check(holds(bytes_of(folder / L"log.txt"), "juego.bin: el archivo esta en uso por otro programa"),
          "en uso: lo dice");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  fs::path reference;
  fs::path tape_folder;
  fs::path console_capture;
  bool usage = argc < 3;
  for (int i = 3; i < argc && !usage; i += 2) {
    const std::wstring_view option = argv[i];
    if (i + 1 >= argc) {
      usage = true;
    } else if (option == L"-linux") {
      reference = fs::absolute(argv[i + 1]);
    } else if (option == L"-tape") {
      tape_folder = fs::absolute(argv[i + 1]);
    } else if (option == L"-console") {
      console_capture = fs::absolute(argv[i + 1]);
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::fprintf(
        stderr,
        "uso: plenumbra-smoke <plenumbra.exe> <carpeta de trabajo> [-linux <carpeta con las corridas de "
        "Linux>] [-tape <carpeta con data/bios/spectrum.rom y program.tap>] [-console <lo que mostro la consola>]\n");
    return 2;
  }
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  const fs::path program = fs::absolute(argv[1]);
  const fs::path work = fs::absolute(argv[2]);
  fs::create_directories(work);
  Tally t;
  check_text(t);
  check_swatches(t);
  check_dialog(t);
  check_headless(t, program, work, reference);
  check_window(t, program, work);
  check_chrome(t, program, work);
  check_close(t, program, work);
  check_first_choice(t, program, work);
  check_long_paths(t, program, work, tape_folder);
  check_file_in_use(t, program, work);
  check_held_configuration(t, program, work);
  check_held_outputs(t, program, work);
  if (!console_capture.empty()) check_console_names(t, console_capture);
  if (!tape_folder.empty()) {
    check_tape_run(t, program, tape_folder);
    check_long_data_root(t, program, tape_folder);
    check_held_working_copy(t, program, tape_folder);
    check_held_bios_index(t, program, tape_folder);
  }
  std::printf("%d passed, %d failed\n", t.passed, t.failed);
  return t.failed == 0 ? 0 : 1;
}
