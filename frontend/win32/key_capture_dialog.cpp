/*
 * Runs a small modal box that waits for one key press or gamepad control and offers it to the
 * editor's pending row. Keys reach an invisible focused field, whose window procedure filters them
 * and sends the scan code on to the dialog procedure; gamepads are sampled there on a timer. Both
 * paths change the shared InputEditor through the capture plan functions and close the box once
 * the capture has ended. The editor should be capturing before the box opens, since a poll that
 * finds no capture pending closes it.
 */
#include "frontend/win32/input_config_dialog.hpp"

#include <commctrl.h>

#include "frontend/win32/key_capture_plan.hpp"
#include "frontend/win32/toolkit.hpp"

namespace plena::frontend {

namespace {

using namespace win32;

constexpr wchar_t capture_class[] = L"PlenumbraKeyCapture";
constexpr int capture_field_id = 107;
constexpr UINT_PTR poll_timer = 1;
constexpr UINT key_message = WM_APP + 1;

struct CaptureTarget {
  config::InputEditor* editor;
  const GamepadSampler* sampler;
};

// The invisible field that takes every key from the dialog manager (Tab, Enter and Esc
// included) and hands each press to the box with its scan code.
LRESULT CALLBACK key_capture_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const bool repeat = (lparam & (1 << 30)) != 0;
      const bool extended = (lparam & (1 << 24)) != 0;
      const bool plain_ctrl = wparam == VK_CONTROL && !extended;
      bool altgr_follows = false;
      MSG next{};
      // AltGr arrives as a left Ctrl press and an extended Alt press with the same time stamp.
      // Peeking without removing leaves the Alt message queued, so it is still handled as a press
      // of its own.
      if (plain_ctrl && PeekMessageW(&next, window, WM_KEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE)) {
        altgr_follows = next.wParam == VK_MENU && (next.lParam & (1 << 24)) != 0 &&
                        next.time == static_cast<DWORD>(GetMessageTime());
      }
      if (forwards_key_press(repeat, plain_ctrl, altgr_follows)) {
        // Bits 16 to 23 hold the scan code and bit 24 the extended flag: an lparam of 0x01380001
        // gives code 0x38 with flag 1.
        SendMessageW(GetParent(window), key_message, (lparam >> 16) & 0xFF, extended ? 1 : 0);
      }
      return 0;
    }
    case WM_SYSKEYUP:
    case WM_SYSCHAR: return 0;  // Alt neither opens a menu nor beeps
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

void register_capture_class() {
  WNDCLASSEXW field{};
  field.cbSize = sizeof field;
  field.lpfnWndProc = key_capture_window_proc;
  field.hInstance = GetModuleHandleW(nullptr);
  field.lpszClassName = capture_class;
  RegisterClassExW(&field);  // registered by an earlier run: that one serves
}

bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

INT_PTR CALLBACK key_capture_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    const auto* target = reinterpret_cast<const CaptureTarget*>(lparam);
    register_capture_class();
    create_control(dialog, L"Static", ui_text_wide(capture_prompt_text(*target->editor)), 0, {7, 7, 216, 20}, -1);
    HWND field = create_control(dialog, capture_class, L"", WS_TABSTOP, {0, 0, 1, 1}, capture_field_id);
    create_control(dialog, L"Button", ui_text_wide(UiText::chooser_cancel), BS_PUSHBUTTON | WS_TABSTOP,
                   {167, 31, 56, 14}, IDCANCEL);
    SetTimer(dialog, poll_timer, gamepad_poll_ms, nullptr);
    SetFocus(field);
    return FALSE;
  }
  const auto* target = reinterpret_cast<const CaptureTarget*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG find no target yet.
  if (target == nullptr) return FALSE;
  config::InputEditor& editor = *target->editor;
  switch (message) {
    case WM_TIMER:
      if (wparam != poll_timer) return FALSE;
      {
        std::span<const config::GamepadSample> samples;
        // With a null or empty sampler the span stays empty and the poll still runs.
        if (target->sampler != nullptr && *target->sampler) samples = (*target->sampler)();
        if (capture_gamepad_poll(editor, samples)) EndDialog(dialog, IDOK);
      }
      return TRUE;
    case key_message: {
      // The field sends the press synchronously, so these are the modifiers held at that key
      // message, not at a later moment.
      const HeldModifiers modifiers{held(VK_CONTROL), held(VK_MENU), held(VK_SHIFT)};
      if (capture_key_press(editor, static_cast<std::uint8_t>(wparam), lparam != 0, modifiers)) {
        EndDialog(dialog, IDOK);
      }
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDCANCEL) {
        // Without this the row would stay pending after the box has gone.
        editor.capturing = false;
        EndDialog(dialog, IDOK);
      }
      return TRUE;
    case WM_DESTROY: KillTimer(dialog, poll_timer); return FALSE;
    default: return FALSE;
  }
}

}  // namespace

void run_key_capture(HWND parent, config::InputEditor& editor, const GamepadSampler* sampler) {
  // The target can live on this stack frame because the modal call returns only after the box has
  // closed. The outcome is left in the editor; the dialog's own result is not used.
  CaptureTarget target{&editor, sampler};
  const DialogTemplate words =
      make_dialog_template(ui_text_wide(UiText::input_change_control), key_capture_width, key_capture_height);
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), parent,
                          key_capture_dialog_proc, reinterpret_cast<LPARAM>(&target));
}

}  // namespace plena::frontend
