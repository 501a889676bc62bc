// The smoke driver's steps that drive the running program through its frame: each posts
// what a menu item, a toolbar button or a key would send and waits for the effect.
#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>
#include <string_view>

#include "frontend/win32/smoke_dialog_steps.hpp"
#include "frontend/win32/smoke_support.hpp"
#include "frontend/win32/toolkit.hpp"

namespace plena::frontend::win32::smoke {

namespace fs = std::filesystem;

namespace {
// Native command ids are 1000 + 256 × kind + index.
constexpr std::uint32_t screenshot_id = 2792;
// By the formula above, 3816 is 1000 + 256 × 11 + 0.
constexpr std::uint32_t fullscreen_id = 3816;
constexpr std::uint32_t picture_settings_id = 4840;
constexpr std::uint32_t pause_id = 8936;
constexpr std::uint32_t tape_recorder_id = 16616;
// Control ids inside a dialog, below 1000 and so outside the range of the command formula.
constexpr int picture_reset_id = 780;
constexpr int tape_list_id = 700;
// A window that should not appear is given this long to show it does not.
constexpr DWORD absent_wait_ms = 2'000;

// In screen coordinates, so it can be compared with monitor_rect. The rectangle stays all zeros if
// the window is gone.
RECT window_rect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

// Left, top, then width x height: edges 100, 50, 900, 650 read "100, 50, 800 x 600".
std::string rect_text(const RECT& r) {
  return std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right - r.left) + " x " +
         std::to_string(r.bottom - r.top);
}

RECT monitor_rect(HWND window) {
  // GetMonitorInfoW fails unless cbSize is set first. rcMonitor is the whole screen, taskbar
  // included, which is what a fullscreen frame has to cover; rcWork would leave the taskbar out.
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcMonitor;
}

// For a failed check: the process's dialogs and whether the frame owns them.
std::string dialogs_of(DWORD process_id, HWND frame) {
  struct Found {
    DWORD process_id;
    HWND frame;
    std::string text;
  } found{process_id, frame, {}};
  // The callback has no captures, as a Win32 function pointer requires, so its state travels
  // through the LPARAM. It returns TRUE throughout to list every dialog of the process, where
  // match_window stops at the first hit.
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* f = reinterpret_cast<Found*>(data);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (process == f->process_id && std::wstring_view(name) == dialog_class) {
          f->text += GetWindow(window, GW_OWNER) == f->frame ? "[dialogo del marco] " : "[dialogo sin el marco] ";
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.text.empty() ? "ningun dialogo" : found.text;
}

// The program keeps one folder per machine under it.
bool any_bmp_in(const fs::path& folder) {
  // With the error code, a folder that does not exist yet gives an empty walk instead of an
  // exception, and the caller polls again.
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec) && entry.path().extension() == L".bmp") return true;
  }
  return false;
}

// Any .bmp satisfies the check, so the screenshots folder has to start without one.
void check_screenshot(Tally& t, HWND frame, const fs::path& datadir) {
  post_command(frame, screenshot_id);
  t.check(eventually([&] { return any_bmp_in(datadir / L"screenshots"); }),
          "marco: 2792 guarda una captura .bmp en screenshots");
}

// The same command enters and leaves fullscreen. Style and rectangle are taken before the first
// post, because the second has to bring back exactly these.
void check_fullscreen(Tally& t, HWND frame) {
  const LONG_PTR style = GetWindowLongPtrW(frame, GWL_STYLE);
  const RECT before = window_rect(frame);
  const RECT screen = monitor_rect(frame);
  post_command(frame, fullscreen_id);
  // Style and size may change at different moments, so each poll wants all of it together: popup,
  // no caption, and the frame equal to the monitor.
  const bool popup = eventually([&] {
    const LONG_PTR now = GetWindowLongPtrW(frame, GWL_STYLE);
    const RECT r = window_rect(frame);
    return (now & WS_POPUP) != 0 && (now & WS_CAPTION) == 0 && EqualRect(&r, &screen) != 0;
  });
  t.check(popup, "marco: 3816 pone el marco WS_POPUP sobre toda la pantalla",
          rect_text(window_rect(frame)) + " en una pantalla " + rect_text(screen));
  post_command(frame, fullscreen_id);
  const bool back = eventually([&] {
    const RECT r = window_rect(frame);
    return GetWindowLongPtrW(frame, GWL_STYLE) == style && EqualRect(&r, &before) != 0;
  });
  t.check(back, "marco: el segundo 3816 devuelve su estilo y su rectangulo",
          rect_text(window_rect(frame)) + " en lugar de " + rect_text(before));
}

// Where a slider's thumb is drawn on the screen, as a fraction of the slider's width: the
// middle of the columns that a grey upright edge crosses (the thumb's sides; the channel
// is a level line, the ticks are dots). None while no such edge shows.
std::optional<double> thumb_fraction(HWND slider) {
  // The pixels are copied from the screen, not asked of the control, so the slider must be visible
  // and uncovered while this runs.
  RECT r{};
  GetWindowRect(slider, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  if (width < 16 || height < 8) return std::nullopt;
  HDC screen = GetDC(nullptr);
  HDC copy = CreateCompatibleDC(screen);
  HBITMAP pixels = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(copy, pixels);
  BitBlt(copy, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  int first = -1;
  int last = -1;
  // The focus rectangle's dotted sides lie at the slider's own edges.
  for (int x = 4; x < width - 4; ++x) {
    int grey = 0;
    for (int y = 0; y < height; ++y) {
      const COLORREF c = GetPixel(copy, x, y);
      // Grey means a channel sum below 540: (160, 160, 160) gives 480 and counts, (200, 200, 200)
      // gives 600 and does not.
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 180) ++grey;
    }
    // A column counts when at least a third of it is grey: 10 pixels in a slider 30 high. Level
    // lines and dots fall short of that.
    if (grey * 3 < height) continue;
    if (first < 0) first = x;
    last = x;
  }
  // A bitmap cannot be deleted while selected into a device context, so the old one goes back
  // first.
  SelectObject(copy, old);
  DeleteObject(pixels);
  DeleteDC(copy);
  ReleaseDC(nullptr, screen);
  // Edges spread over more than a quarter of the width are not one thumb. Otherwise the midpoint
  // counts: columns 96 and 104 of 200 give 0.5.
  if (first < 0 || last - first > width / 4) return std::nullopt;
  return (first + last) / 2.0 / width;
}

// Each slider opens with its thumb where its value is (brightness 0 in the middle of
// -50..50, not at the left end).
void check_slider_thumbs(Tally& t, HWND dialog) {
  constexpr int first_slider_id = 760;
  std::string detail;
  const bool all = eventually([&] {
    // Cleared on each try, so a failure reports the last look and not every one before it.
    detail.clear();
    bool right = true;
    for (int index = 0; index < 4; ++index) {
      HWND slider = GetDlgItem(dialog, first_slider_id + index);
      if (slider == nullptr) return false;
      const auto low = static_cast<double>(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0));
      const auto high = static_cast<double>(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0));
      const auto value = static_cast<double>(SendMessageW(slider, TBM_GETPOS, 0, 0));
      // For brightness 0 in -50..50 this is 50 / 100 = 0.5. An empty range gives 0 instead of a
      // division by zero.
      const double want = high > low ? (value - low) / (high - low) : 0.0;
      const auto seen = thumb_fraction(slider);
      detail += std::to_string(static_cast<int>(value)) + " en " + std::to_string(static_cast<int>(want * 100)) +
                "%: mando en " + (seen ? std::to_string(static_cast<int>(*seen * 100)) + "%" : "ninguna parte") + "; ";
      // The tenth of slack on each side allows for the margins in which the thumb cannot travel: a
      // value of 0.5 accepts a thumb between 0.4 and 0.6.
      right = right && seen && *seen > want - 0.1 && *seen < want + 0.1;
    }
    return right;
  });
  t.check(all, "ajustes de imagen: cada deslizador abre con el mando en su valor", detail);
}

// Recognises the dialog by its reset button. The step waits until the dialog is gone, which
// check_no_tape_recorder needs: that one fails on any dialog the frame owns.
void check_picture_settings(Tally& t, DWORD process_id, HWND frame) {
  post_command(frame, picture_settings_id);
  HWND dialog = find_dialog(process_id, frame, {picture_reset_id});
  t.check(dialog != nullptr, "ajustes de imagen: 4840 abre el dialogo del marco", dialogs_of(process_id, frame));
  if (dialog == nullptr) return;
  check_slider_thumbs(t, dialog);
  // Posted messages reach the dialog in the order they were sent, so the reset is handled while it
  // is still open.
  post_command(dialog, picture_reset_id);
  post_command(dialog, IDCANCEL);
  t.check(eventually([&] { return IsWindow(dialog) == FALSE; }) && IsWindow(frame) != FALSE,
          "ajustes de imagen: 780 y luego IDCANCEL lo cierran y la corrida sigue");
}

// The test pattern has no tape deck: the command only reports that.
void check_no_tape_recorder(Tally& t, DWORD process_id, HWND frame) {
  post_command(frame, tape_recorder_id);
  // Passing takes the whole wait, since only its end shows that no dialog came.
  t.check(find_window(process_id, dialog_class, frame, absent_wait_ms) == nullptr,
          "grabadora: sin casete en la maquina 16616 no abre nada");
}

// Accepts whatever is added after the plain title, so the wording of the pause mark can change
// freely.
bool title_marked(HWND frame, const std::wstring& plain) {
  const std::wstring now = get_text(frame);
  return now.size() > plain.size() && now.starts_with(plain);
}
}  // namespace

// The steps in between run with the machine paused. Their order matters at both ends: the title is
// recorded before the first pause and must come back unchanged after the last.
void check_frame_commands(Tally& t, DWORD process_id, HWND frame, const fs::path& datadir) {
  std::wstring title;
  // The title is polled until it has text: an empty one would make any later title look marked.
  eventually([&] { return !(title = get_text(frame)).empty(); });
  post_command(frame, pause_id);
  t.check(eventually([&] { return title_marked(frame, title); }), "marco: 8936 pausa y marca el titulo");

  check_screenshot(t, frame, datadir);
  check_fullscreen(t, frame);
  check_picture_settings(t, process_id, frame);
  check_no_tape_recorder(t, process_id, frame);
  check_machine_dialogs(t, process_id, frame);
  check_tool_windows(t, process_id, frame);

  post_command(frame, pause_id);
  t.check(eventually([&] { return get_text(frame) == title; }), "marco: el ultimo 8936 quita la marca del titulo");
}

// Starts its own run with a tape loaded, the counterpart of check_no_tape_recorder. An early
// return leaves the process to Run's destructor.
void check_tape_run(Tally& t, const fs::path& program, const fs::path& folder) {
  Run run(program, L"zx-spectrum-48k program.tap -datadir data", folder);
  HWND frame = run.started() ? find_window(run.id(), L"PlenumbraFrame") : nullptr;
  t.check(frame != nullptr, "grabadora: la maquina con casete abre su marco");
  if (frame == nullptr) return;
  eventually([&] { return GetMenu(frame) != nullptr; });
  post_command(frame, pause_id);
  post_command(frame, tape_recorder_id);
  HWND dialog = find_dialog(run.id(), frame, {tape_list_id});
  HWND list = dialog != nullptr ? GetDlgItem(dialog, tape_list_id) : nullptr;
  t.check(list != nullptr, "grabadora: 16616 abre un dialogo del marco con la lista 700", dialogs_of(run.id(), frame));
  if (list != nullptr) {
    // The key goes to the list, not to the dialog, so closing depends on the program turning Esc
    // in a child control into a cancel. The 1 is the key's repeat count.
    PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 1);
    t.check(eventually([&] { return IsWindow(dialog) == FALSE; }) && IsWindow(frame) != FALSE,
            "grabadora: Esc la cierra por el gancho de mensajes");
  }
  // Posted whether or not the recorder opened, so that the run can still end by itself and show
  // its exit code.
  PostMessageW(frame, WM_CLOSE, 0, 0);
  const auto code = run.wait(run_wait_ms);
  t.check(code == 0u, "grabadora: la corrida termina con 0", code ? std::to_string(*code) : "no termino");
}

}  // namespace plena::frontend::win32::smoke
