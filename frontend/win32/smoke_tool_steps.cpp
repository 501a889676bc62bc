// The smoke driver's steps for the BASIC program and cheats windows, step back, keys and
// about: each opens from its command between the driver's pause and resume and closes on
// IDCANCEL while the run goes on.
#include "frontend/win32/smoke_dialog_steps.hpp"

#include <commctrl.h>

#include <string>

#include "frontend/win32/dialog_template.hpp"
#include "frontend/win32/toolkit.hpp"
#include "util/file_io.hpp"

namespace plena::frontend::win32::smoke {

namespace {

// Native command ids are 1000 + 256 × kind + index.
constexpr std::uint32_t basic_program_command = 7912;
// By the formula above, 12264 is 1000 + 256 × 44 + 0; the next three ids also have index 0, with
// kinds 51, 77 and 78.
constexpr std::uint32_t step_back_command = 12264;
constexpr std::uint32_t cheats_command = 14056;
constexpr std::uint32_t keys_command = 20712;
constexpr std::uint32_t about_command = 20968;
constexpr int basic_issue_list_id = 870;
constexpr int cheat_list_id = 607;
constexpr int step_back_list_id = 400;
constexpr int about_banner_id = 100;
constexpr int about_link_id = 101;

// Answers TRUE to WM_INITDIALOG alone and leaves every other message to the default dialog
// handling, which is enough for a dialog that only lends its font.
INT_PTR CALLBACK measuring_dialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Every label of the dialog that has room for one line only holds its whole text. The
// text is measured in the dialog font, which a dialog of the driver's own made from the
// same template has as well.
bool one_line_labels_fit(HWND dialog, std::string& detail) {
  // The title and the 100 × 100 size do not matter here; only the font the template gives the
  // dialog is used.
  const DialogTemplate words = make_dialog_template(L"", 100, 100);
  HWND own = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()),
                                        nullptr, measuring_dialog, 0);
  // Without a dialog to measure in, the answer is a failure with no detail text.
  if (own == nullptr) return false;
  // EnumChildWindows takes a plain function pointer, so the lambda cannot capture; what it needs
  // travels through the LPARAM in this struct.
  struct Measure {
    HDC dc;
    std::string* detail;
    bool fit = true;
  } measure{GetDC(own), &detail};
  // The font comes from the driver's own dialog because a GDI font handle belongs to its process:
  // one asked of the program's dialog could not be selected here.
  HGDIOBJ old_font = SelectObject(measure.dc, reinterpret_cast<HFONT>(SendMessageW(own, WM_GETFONT, 0, 0)));
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        auto* m = reinterpret_cast<Measure*>(data);
        wchar_t name[32] = {};
        GetClassNameW(child, name, 32);
        const LONG_PTR type = GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK;
        // Other controls, and statics that are not left, centred or right text (owner-drawn ones,
        // pictures), are passed over.
        if (_wcsicmp(name, L"Static") != 0 || (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT)) return TRUE;
        const std::wstring text = get_text(child);
        TEXTMETRICW metrics{};
        SIZE size{};
        RECT client{};
        if (text.empty() || !GetTextMetricsW(m->dc, &metrics) || !GetClientRect(child, &client)) return TRUE;
        // A label at least two text lines tall can wrap, so its width is no limit. With a 16-pixel
        // font, a label 32 pixels tall is skipped and one of 31 is measured.
        if (client.bottom - client.top >= 2 * metrics.tmHeight) return TRUE;
        GetTextExtentPoint32W(m->dc, text.c_str(), static_cast<int>(text.size()), &size);
        // Text exactly as wide as the label still fits.
        if (size.cx > client.right - client.left) {
          m->fit = false;
          *m->detail += to_utf8(text) + " (" + std::to_string(size.cx) + " > " +
                        std::to_string(client.right - client.left) + "); ";
        }
        // Going on after a misfit lets the detail collect all the labels that are cut, not just
        // the first.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&measure));
  // The old font goes back before the DC is released, and the DC is released before its window is
  // destroyed.
  SelectObject(measure.dc, old_font);
  ReleaseDC(own, measure.dc);
  DestroyWindow(own);
  return measure.fit;
}

// The frame is looked at only once the dialog has gone, so a true answer means the program
// outlived the closing.
bool closes_on_cancel(HWND dialog, HWND frame) {
  cancel(dialog);
  return closes(dialog) && IsWindow(frame) != FALSE;
}

// Records an opening check, then label and closing checks that run only if the dialog appeared; a
// window that never opens therefore counts as one failure.
void check_modeless(Tally& t, DWORD process_id, HWND frame, std::uint32_t command, int list_id, const char* opens,
                    const char* closed) {
  post_command(frame, command);
  HWND dialog = find_dialog(process_id, frame, {list_id, IDCANCEL});
  // Modeless: the frame still takes input while it is open.
  t.check(dialog != nullptr && child_is(dialog, list_id, WC_LISTVIEWW) && IsWindowEnabled(frame) != FALSE, opens);
  if (dialog != nullptr) {
    std::string cut;
    const bool fit = one_line_labels_fit(dialog, cut);
    // The check's name reuses what stands before the first colon of `opens`: "trucos: 14056
    // abre..." gives "trucos: cada rotulo cabe entero". The temporary string lives until the whole
    // call ends, so its c_str() stays valid inside check.
    t.check(fit, (std::string(opens).substr(0, std::string(opens).find(':')) + ": cada rotulo cabe entero").c_str(),
            cut);
  }
  if (dialog != nullptr) t.check(closes_on_cancel(dialog, frame), closed);
}

}  // namespace

// A docs folder that already exists is fine; one that cannot be created throws.
void write_about_reference(const std::filesystem::path& datadir) {
  std::filesystem::create_directories(datadir / L"docs");
  (void)plena::write_file(datadir / L"docs" / L"cli.md", std::string_view("# plenumbra\n"));
}

// The steps run strictly in turn, each closing its window before the next command is posted. This
// matters most for step back, which disables the frame while it is open.
void check_tool_windows(Tally& t, DWORD process_id, HWND frame) {
  check_modeless(t, process_id, frame, basic_program_command, basic_issue_list_id,
                 "programa BASIC: 7912 abre la ventana sin modo con la lista 870",
                 "programa BASIC: IDCANCEL la cierra y la corrida sigue");
  check_modeless(t, process_id, frame, cheats_command, cheat_list_id,
                 "trucos: 14056 abre la ventana sin modo con la lista 607",
                 "trucos: IDCANCEL la cierra y la corrida sigue");

  post_command(frame, step_back_command);
  // Only the two buttons are waited for, because the list exists only when there are points to go
  // back to.
  HWND step_back = find_dialog(process_id, frame, {IDOK, IDCANCEL});
  t.check(step_back != nullptr && IsWindowEnabled(frame) == FALSE, "volver atras: 12264 abre el dialogo modal",
          step_back == nullptr                                  ? "no aparece"
          : GetDlgItem(step_back, step_back_list_id) != nullptr ? "con puntos"
                                                                : "sin puntos");
  if (step_back != nullptr) {
    // The frame is polled until it is enabled again, as the program ends the modal state in its
    // own time.
    t.check(closes_on_cancel(step_back, frame) && eventually([&] { return IsWindowEnabled(frame) != FALSE; }),
            "volver atras: IDCANCEL lo cierra y la corrida sigue");
  }

  post_command(frame, keys_command);
  HWND keys = find_dialog(process_id, frame, {IDOK});
  // The list is looked for by class, with a wait of its own, so it need not be among the ids
  // above.
  t.check(keys != nullptr && find_child(keys, WC_LISTVIEWW) != nullptr, "teclas: 20712 abre la lista de teclas");
  if (keys != nullptr) t.check(closes_on_cancel(keys, frame), "teclas: IDCANCEL lo cierra y la corrida sigue");

  post_command(frame, about_command);
  HWND about = find_dialog(process_id, frame, {about_banner_id, about_link_id});
  // A control 101 of another class, such as a plain Static, fails the check.
  t.check(about != nullptr && child_is(about, about_link_id, WC_LINK),
          "acerca de: 20968 abre el dialogo con el dibujo 100 y el enlace 101");
  if (about != nullptr) t.check(closes_on_cancel(about, frame), "acerca de: IDCANCEL lo cierra y la corrida sigue");
}

}  // namespace plena::frontend::win32::smoke
