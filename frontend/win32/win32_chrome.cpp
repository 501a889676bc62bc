/*
 * Builds and takes down the main window and turns its messages into requests the program polls
 * for. create makes the frame, its bars and the video child, then hooks SDL's message loop;
 * destroy undoes this and also copes with a half-made window. Menu and toolbar commands pass from
 * window_proc to frame_message and merge_command, which adds them to pending_ until take_requests
 * empties it. While the user drags or resizes the frame, a timer keeps the frame callback running.
 * The remaining methods pass calls on to the tool windows and dialogs.
 */
#include "frontend/win32/win32_chrome.hpp"

#include <SDL3/SDL.h>

#include <memory>

#include "frontend/chrome_factory.hpp"
#include "frontend/win32/help_dialogs.hpp"
#include "frontend/win32/input_config_dialog.hpp"
#include "frontend/win32/machine_chooser_dialog.hpp"
#include "frontend/win32/swatch_pixels.hpp"
#include "frontend/win32/toolkit.hpp"
#include "frontend/win32/win32_messages.hpp"
#include "ui/menu_command.hpp"

namespace plena::frontend {

std::unique_ptr<NativeChrome> create_win32_chrome(std::string_view title, Logger& logger) {
  // The object sits on the heap before create runs because the window, the toolbar subclass and
  // the SDL hook all store its address.
  auto chrome = std::make_unique<win32::Win32Chrome>(GetModuleHandleW(nullptr), logger);
  if (const auto reason = chrome->create(title)) {
    logger.warn(fmt::runtime(win32::msg::chrome_failed), *reason);
    return nullptr;  // the destructor takes down what was made
  }
  return chrome;
}

}  // namespace plena::frontend

namespace plena::frontend::win32 {

namespace {
constexpr wchar_t frame_class[] = L"PlenumbraFrame";
constexpr wchar_t video_class[] = L"PlenumbraVideo";
constexpr UINT_PTR size_move_timer = 1;

void register_classes(HINSTANCE instance) {
  WNDCLASSEXW frame{};
  frame.cbSize = sizeof frame;
  frame.lpfnWndProc = Win32Chrome::window_proc;
  frame.hInstance = instance;
  // Icon resource 1 is used at both sizes, with the stock application icon standing in for a
  // missing large one. The icons are loaded as shared, so nobody destroys them.
  frame.hIcon =
      static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  if (frame.hIcon == nullptr) frame.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  frame.hIconSm =
      static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                    GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  frame.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Windows expects a system colour index plus one here, so that index 0 is not taken for "no
  // brush".
  frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  frame.lpszClassName = frame_class;
  RegisterClassExW(&frame);  // one registered already keeps working

  WNDCLASSEXW video{};
  video.cbSize = sizeof video;
  // The video child has no behaviour of its own: default handling fills it black.
  video.lpfnWndProc = DefWindowProcW;
  video.hInstance = instance;
  video.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  video.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  video.lpszClassName = video_class;
  RegisterClassExW(&video);
}
}  // namespace

Win32Chrome::Win32Chrome(HINSTANCE instance, Logger& logger) : instance_(instance), logger_(logger) {}

Win32Chrome::~Win32Chrome() { destroy(); }

std::optional<std::string_view> Win32Chrome::create(std::string_view title) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES |
                                                     ICC_TAB_CLASSES | ICC_LINK_CLASS};
  InitCommonControlsEx(&controls);
  register_classes(instance_);

  // The last argument hands this object to window_proc, which stores the handle in frame_ during
  // WM_NCCREATE. Messages sent while the window is still being created, such as the first WM_SIZE,
  // can therefore already reach frame_message, before the bars exist.
  CreateWindowExW(0, frame_class, to_wide(title).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                  CW_USEDEFAULT, 800, 600, nullptr, nullptr, instance_, this);
  if (frame_ == nullptr) return msg::no_frame;  // set on WM_NCCREATE

  const auto child = [&](const wchar_t* window_class, DWORD style, int id, HWND parent, int width, int height) {
    return CreateWindowExW(0, window_class, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  };
  toolbar_ = child(TOOLBARCLASSNAMEW, TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_TOP, 1, frame_, 0, 0);
  status_ = child(STATUSCLASSNAMEW, SBARS_SIZEGRIP, 2, frame_, 0, 0);
  // The size given here is only a start; update_layout runs once the frame is shown.
  video_ = child(video_class, WS_CLIPSIBLINGS, 0, frame_, 800, 600);
  if (toolbar_ == nullptr || status_ == nullptr || video_ == nullptr) return msg::no_bars;

  // The slider is a child of the toolbar, so its WM_HSCROLL goes there and not to the frame. That
  // is why the toolbar is subclassed with volume_proc. A missing slider is no failure: the code
  // that uses it checks for null.
  trackbar_ = child(TRACKBAR_CLASSW, TBS_NOTICKS | TBS_BOTH, 3, toolbar_, 0, 0);
  if (trackbar_ != nullptr) {
    SendMessageW(trackbar_, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
    SendMessageW(trackbar_, TBM_SETPAGESIZE, 0, 10);
    subclassed_ = SetWindowSubclass(toolbar_, volume_proc, 0, reinterpret_cast<DWORD_PTR>(this)) != FALSE;
  }
  // The toolbar must know the structure size before any button is added.
  SendMessageW(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  if (images_ != nullptr) ImageList_Destroy(images_);
  // The toolbar does not own its image list, so images_ stays this object's to destroy.
  images_ = make_swatch_images(icon_scale(dpi()));
  SendMessageW(toolbar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
  // With no text rows, button texts are not drawn and the toolbar shows them as tooltips instead.
  SendMessageW(toolbar_, TB_SETMAXTEXTROWS, 0, 0);

  ShowWindow(frame_, SW_SHOW);
  update_layout();
  SetFocus(video_);
  // Hooked last, so a creation that fails earlier leaves nothing in SDL that points at this
  // object.
  SDL_SetWindowsMessageHook(dialog_message_hook, this);
  hooked_ = true;
  return std::nullopt;
}

// Runs from the destructor and needs no complete window: each handle is checked, and what is
// released is reset, so a second call does nothing.
void Win32Chrome::destroy() {
  if (hooked_) SDL_SetWindowsMessageHook(nullptr, nullptr);
  hooked_ = false;
  // A menu attached to the frame is destroyed along with it. Only a detached one, for example
  // while the menu is hidden, has to be freed here; freeing an attached one too would destroy it
  // twice.
  if (menu_ != nullptr && (frame_ == nullptr || GetMenu(frame_) != menu_)) DestroyMenu(menu_);
  menu_ = nullptr;
  if (frame_ != nullptr) {
    // The subclass goes while the toolbar still exists, since DestroyWindow on the frame takes its
    // children with it.
    if (subclassed_) RemoveWindowSubclass(toolbar_, volume_proc, 0);
    SetWindowLongPtrW(frame_, GWLP_USERDATA, 0);  // no message reaches a chrome going away
    DestroyWindow(frame_);
  }
  frame_ = video_ = toolbar_ = status_ = trackbar_ = nullptr;
  frame_callback_ = nullptr;
  // Cleared only after the toolbar is gone, because its buttons point into these strings. The
  // image list below waits for the same reason.
  tooltips_.clear();
  for (HICON& icon : status_icons_) {
    if (icon != nullptr) DestroyIcon(icon);
    icon = nullptr;
  }
  if (images_ != nullptr) ImageList_Destroy(images_);
  images_ = nullptr;
}

int Win32Chrome::dpi() const {
  const UINT value = frame_ != nullptr ? GetDpiForWindow(frame_) : 0;
  // 96 is the Windows base DPI, that is 100 % scaling, used while there is no frame.
  return value != 0 ? static_cast<int>(value) : 96;
}

void* Win32Chrome::native_handle() { return video_; }

// Hands over everything gathered since the last call and leaves an empty set, so a request is
// delivered once.
UiRequests Win32Chrome::take_requests() { return std::exchange(pending_, UiRequests{}); }

void Win32Chrome::set_title(std::string_view title) {
  if (frame_ != nullptr) set_text(frame_, title);
}

void Win32Chrome::set_frame_callback(std::function<void()> callback) { frame_callback_ = std::move(callback); }

// GetActiveWindow looks at the calling thread's windows, so an open dialog of this thread counts
// as active just like the frame.
bool Win32Chrome::is_active() { return GetActiveWindow() != nullptr; }

// An id that decodes to no command is dropped. The request is worked out against the model of the
// last refresh, the one the visible menu and toolbar were built from.
void Win32Chrome::merge_command(std::uint32_t id) {
  const auto command = decode_native_menu_id(id);
  if (command) pending_.merge(request_for_command(command->kind, command->index, bars_.last_model()));
}

LRESULT CALLBACK Win32Chrome::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* chrome = static_cast<Win32Chrome*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(chrome));
    if (chrome != nullptr) chrome->frame_ = window;
  }
  auto* chrome = reinterpret_cast<Win32Chrome*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Covers messages that come before WM_NCCREATE and those sent after destroy has cleared the user
  // data; both get default handling.
  if (chrome == nullptr || chrome->frame_ != window) return DefWindowProcW(window, message, wparam, lparam);
  return chrome->frame_message(message, wparam, lparam);
}

LRESULT Win32Chrome::frame_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      update_layout();
      update_status_bar();
      // Windows runs its own message loop during a resize, so the program's loop stands still;
      // drawing here keeps the picture in step with the new size.
      if (in_size_move_ && frame_callback_) frame_callback_();
      return 0;
    case WM_SETFOCUS:
      // Keys should reach SDL's window, so the frame passes on any focus it receives.
      if (video_ != nullptr) SetFocus(video_);
      return 0;
    // Closing only queues SDL's quit event. The window stays until the chrome is destroyed, which
    // leaves the decision to the main loop.
    case WM_CLOSE: {
      SDL_Event event{};
      event.type = SDL_EVENT_QUIT;
      SDL_PushEvent(&event);
      return 0;
    }
    case WM_COMMAND: {
      // Menu items and toolbar buttons share one id range and are told apart no further. Ids
      // outside it fall through to default handling.
      const std::uint32_t id = LOWORD(wparam);
      if (id < first_native_menu_id || id > last_native_menu_id) break;
      merge_command(id);
      return 0;
    }
    case WM_SYSCOMMAND: {
      const UiModel& model = bars_.last_model();
      // Windows uses the low four bits of wparam itself, so they are masked off before comparing.
      // Returning 0 keeps the key from opening the menu.
      if ((wparam & 0xFFF0) == SC_KEYMENU && swallows_key_menu(lparam, model.machine_keyboard, model.can_type))
        return 0;
      break;
    }
    case WM_TIMER:
      if (wparam == size_move_timer && in_size_move_ && frame_callback_) {
        frame_callback_();
        return 0;
      }
      break;
    case WM_PARENTNOTIFY:
      // A click in a child reaches the frame only as this notice; it brings the keyboard back to
      // the video after using a bar.
      if (LOWORD(wparam) == WM_LBUTTONDOWN || LOWORD(wparam) == WM_RBUTTONDOWN) SetFocus(video_);
      break;
    case WM_ENTERSIZEMOVE:
      in_size_move_ = true;
      // Fires about every 16 ms, near 60 times a second, so frames go on even when the mouse rests
      // and no WM_SIZE comes.
      SetTimer(frame_, size_move_timer, 16, nullptr);
      return 0;
    case WM_EXITSIZEMOVE:
      in_size_move_ = false;
      KillTimer(frame_, size_move_timer);
      return 0;
    case WM_DPICHANGED: {
      // Windows suggests a rectangle that suits the new DPI. Taking it over sends WM_SIZE when the
      // size changes, and the bars are laid out again there.
      const RECT* r = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(frame_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(frame_, message, wparam, lparam);
}

// Returning true lets SDL handle the message, false drops it. IsDialogMessageW has already
// dispatched what it accepts, so passing that on would handle it twice. This is what makes Tab,
// Enter and Escape work in modeless dialogs.
bool Win32Chrome::dialog_message_hook(void* chrome, MSG* message) {
  if (message == nullptr || chrome == nullptr) return true;
  // The tool windows in their order: cheats, tape recorder, picture settings, BASIC program.
  auto* self = static_cast<Win32Chrome*>(chrome);
  for (HWND dialog : {self->cheats_.dialog(), self->tape_.dialog(), self->picture_.dialog(), self->basic_.dialog()}) {
    if (dialog != nullptr && IsDialogMessageW(dialog, message)) return false;
  }
  return true;
}

void Win32Chrome::show_tape_recorder() { tape_.show(frame_); }
bool Win32Chrome::tape_recorder_open() { return tape_.dialog() != nullptr; }
void Win32Chrome::set_tape_blocks(std::vector<MediaBlockInfo> blocks) { tape_.set_blocks(std::move(blocks)); }
void Win32Chrome::set_tape_status(TapeStatus status) { tape_.set_status(std::move(status)); }
TapeRecorderRequests Win32Chrome::take_tape_requests() { return tape_.take(); }
void Win32Chrome::show_picture_settings(PictureSettings values) { picture_.show(frame_, values); }
bool Win32Chrome::picture_settings_open() { return picture_.dialog() != nullptr; }
void Win32Chrome::set_picture_settings(PictureSettings values) { picture_.set_values(values); }
PictureRequests Win32Chrome::take_picture_requests() { return picture_.take(); }

std::optional<MachineChoice> Win32Chrome::choose_machine(std::vector<MachineChooserEntry> entries,
                                                         std::string_view preselected, bool has_game,
                                                         bool first_choice) {
  return choose_machine_dialog(frame_, std::move(entries), preselected, has_game, first_choice);
}
std::optional<config::InputEditorResult> Win32Chrome::configure_inputs(const config::JoystickMappings& mappings,
                                                                       const config::PointerSettings& pointer,
                                                                       const config::InputBindings& bindings,
                                                                       std::size_t port_count,
                                                                       config::InputSettings settings,
                                                                       GamepadSampler sampler) {
  // The dialog gets a pointer to this call's own copy of the sampler, which is gone once the call
  // returns; it must not be kept.
  return configure_inputs_dialog(frame_, mappings, pointer, bindings, port_count, settings, &sampler);
}
std::optional<std::uint64_t> Win32Chrome::step_back(const std::vector<RewindListEntry>& points) {
  return step_back_dialog(frame_, points);
}
void Win32Chrome::show_basic_program() { basic_.show(frame_); }
bool Win32Chrome::basic_program_open() { return basic_.dialog() != nullptr; }
void Win32Chrome::set_basic_file(std::string path) { basic_.set_file(std::move(path)); }
void Win32Chrome::set_typing_status(BasicProgramStatus status) { basic_.update(std::move(status)); }
BasicProgramRequests Win32Chrome::take_basic_requests() { return basic_.take(); }
void Win32Chrome::show_cheats(std::vector<Cheat> cheats, bool has_game) {
  cheats_.show(frame_, std::move(cheats), has_game);
}
bool Win32Chrome::cheats_open() { return cheats_.dialog() != nullptr; }
void Win32Chrome::refresh_cheats(RamSearchReport report) { cheats_.refresh(std::move(report)); }
CheatsModelRequests Win32Chrome::take_cheat_requests() { return cheats_.take(); }
void Win32Chrome::show_keys(const std::vector<KeysHelpRow>& rows) { keys_dialog(frame_, rows); }
// The link is the same for the drawn about box: the model carries it.
void Win32Chrome::show_about(std::string_view text) { about_dialog(frame_, text, bars_.last_model().about_link); }

}  // namespace plena::frontend::win32
