// The smoke driver's steps for the files a Windows user meets: a data root deeper than
// the classic 260 characters, and files another program holds open without sharing them.
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "frontend/win32/smoke_dialog_steps.hpp"
#include "util/crc32.hpp"
#include "util/folder_walk.hpp"

namespace plena::frontend::win32::smoke {

namespace fs = std::filesystem;

namespace {

// Native command ids are 1000 + 256 × kind + index.
constexpr std::uint32_t toggle_mute_id = 10472;

// A folder that already exists counts as made, so a repeated run over the same place can go on.
// GetLastError is read straight after the failed call, before anything else can change it.
bool make_folder(const fs::path& folder) {
  return CreateDirectoryW(long_path_form(folder).c_str(), nullptr) != FALSE || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Held as a program that opens a file for itself alone holds it.
class HeldFile {
 public:
  // Share mode 0 makes other opens of the file fail with a sharing violation while this handle
  // lives. OPEN_EXISTING needs the file to be written first. A failed open leaves held() false,
  // which the steps test before they count a run as proof.
  explicit HeldFile(const fs::path& file)
      : handle_(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldFile() {
    if (held()) CloseHandle(handle_);
  }
  // A copy would close the same handle a second time.
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Replaces whatever the file held. The handle is closed before returning, after a failed write
// too, because a HeldFile opened next on the same path asks for sole access and would be refused
// while this one was open.
bool write_bytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  // WriteFile may succeed with fewer bytes than asked, so the count is compared as well.
  const bool ok =
      WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) != FALSE && done == bytes.size();
  CloseHandle(out);
  return ok;
}

// Keeps the end of a long log: of 1000 bytes, the last 400, from offset 600 on.
std::string log_excerpt(const std::optional<std::vector<std::uint8_t>>& log) {
  if (!log) return "sin registro";
  std::string text(log->begin(), log->end());
  return text.size() > 400 ? text.substr(text.size() - 400) : text;
}

}  // namespace

// Builds a data root past the classic limit, puts a ROM in its bios folder and expects a headless
// run over it to end with 0. The working folder and the log stay in the short `folder`, so the
// depth lies in -datadir alone.
void check_long_data_root(Tally& t, const fs::path& program, const fs::path& folder) {
  // Nine folders of 40 characters: the bios folder lies about 400 characters deep.
  fs::path root = folder / L"largo";
  bool made = make_folder(root);
  for (int i = 0; i < 9 && made; ++i) {
    // 35 characters, one digit and four underscores make 40; with the separator each turn adds 41,
    // so nine turns add 369. The length holds while i has one digit.
    root /= L"carpeta_con_un_nombre_largo_numero_" + std::to_wstring(i) + L"____";
    made = make_folder(root);
  }
  // By default the Win32 calls refuse paths of this length, so both names go through
  // long_path_form. The last FALSE lets the copy replace a ROM left by an earlier run.
  made = made && make_folder(root / L"bios") &&
         CopyFileW(long_path_form(folder / L"data" / L"bios" / L"spectrum.rom").c_str(),
                   long_path_form(root / L"bios" / L"spectrum.rom").c_str(), FALSE) != FALSE;
  // After a failure root still ends in the folder that could not be made, so this length shows
  // about how deep the loop got.
  const std::string depth = std::to_string((root / L"bios").native().size()) + " caracteres";
  if (!made) {
    t.check(false, "ruta larga: carpetas de la prueba hechas", depth);
    return;
  }
  // The path is passed as it is, not in long_path_form: reaching that deep is left to the program
  // under test.
  Run run(program, L"zx-spectrum-48k -headless -frames 10 -output largo -datadir \"" + root.wstring() + L"\"", folder,
          folder / L"largo.txt");
  const auto code = run.wait(run_wait_ms);
  t.check(code == 0u, "ruta larga: la ROM de una carpeta bios de mas de 260 caracteres se encuentra",
          depth + ", " + (code ? std::to_string(*code) : "no termino") + ": " +
              log_excerpt(bytes_of(folder / L"largo.txt")));
}

// Writes and holds the file where the run is expected to keep its working copy of the disk, then
// wants exit code 2 and a message naming the cause. The disk and the ROM are looked for first,
// since a run without them could fail for another reason.
void check_held_working_copy(Tally& t, const fs::path& program, const fs::path& folder) {
  const auto disk = bytes_of(folder / L"blanco.dsk");
  if (!disk || !fs::exists(folder / L"data" / L"bios" / L"40092.ic7")) {
    t.check(false, "copia en uso: el disco y las ROM del +3 estan", "falta blanco.dsk o la ROM");
    return;
  }
  // Eight hex digits and the terminator fill the nine places. %08x pads with zeros, so a CRC of
  // 0x1a2b gives 00001a2b and the name "blanco [00001a2b].dsk".
  wchar_t crc[9] = {};
  swprintf(crc, 9, L"%08x", crc32_of(*disk));
  const fs::path saves = folder / L"data" / L"saves" / L"zx-spectrum-plus3";
  fs::create_directories(saves);
  const fs::path copy = saves / (L"blanco [" + std::wstring(crc) + L"].dsk");
  const bool written = write_bytes(copy, *disk);
  // Declared before run and so destroyed after it: the file stays held for as long as the Run
  // exists.
  HeldFile held(copy);
  Run run(program, L"zx-spectrum-plus3 blanco.dsk -headless -frames 10 -output copia -datadir data", folder,
          folder / L"copia.txt");
  const auto code = run.wait(run_wait_ms);
  const auto log = bytes_of(folder / L"copia.txt");
  t.check(written && held.held() && code == 2u && holds(log, "en uso por otro programa") && !holds(log, "(internal)"),
          "copia en uso: otro programa la tiene abierta, se dice y termina con 2",
          (code ? std::to_string(*code) : "no termino") + ": " + log_excerpt(log));
  // += adds to the file name itself, where / would start a new component: the lock looked for is
  // "blanco [00001a2b].dsk.lock", beside the copy.
  fs::path lock = copy;
  lock += L".lock";
  std::error_code ec;
  t.check(!fs::exists(lock, ec), "copia en uso: no queda archivo de bloqueo al terminar", lock.string());
}

// Holds each output file in turn and expects the run that should write it to end with the case's
// code, name the file in its log and leave the old bytes alone.
void check_held_outputs(Tally& t, const fs::path& program, const fs::path& work) {
  const fs::path folder = work / L"held-outputs";
  fs::create_directories(folder / L"data" / L"config");
  const std::vector<std::uint8_t> old_bytes = {'{', '}', '\n'};
  // The first case needs no extra arguments, because both runs are given -output out; the second
  // adds a trace file and holds that instead.
  const struct {
    const wchar_t* file;
    const wchar_t* arguments;
    std::uint32_t code;
    const char* told;
    const char* name;
  } cases[] = {
      {L"out.bmp", L"", 7, "out.bmp: el archivo esta en uso por otro programa",
       "captura en uso: se dice y termina con 7"},
      {L"t.txt", L" -trace t.txt", 7, "t.txt: el archivo esta en uso por otro programa",
       "rastreo en uso: se dice y termina con 7"},
  };
  for (const auto& c : cases) {
    const fs::path held_path = folder / c.file;
    const bool written = write_bytes(held_path, old_bytes);
    std::optional<DWORD> code;
    {
      // The inner block releases the file before bytes_of reads it below; inside, that read would
      // meet the same sharing violation as the program. Run is destroyed first, so the process is
      // dealt with while the file is still held.
      HeldFile held(held_path);
      Run run(program, L"test-pattern -headless -frames 3 -output out -datadir data" + std::wstring(c.arguments),
              folder, folder / L"log.txt");
      code = run.wait(run_wait_ms);
      // If the file was not really held, the outcome proves nothing: dropping the code makes the
      // check fail.
      if (!held.held()) code.reset();
    }
    const auto log = bytes_of(folder / L"log.txt");
    // The log must not repeat the reading prefix or blame permissions. Comparing the bytes catches
    // a program that emptied the file before it failed.
    t.check(written && code == c.code && holds(log, c.told) && !holds(log, "no se pudo leer: no se pudo leer") &&
                !holds(log, "permiso denegado") && bytes_of(held_path) == old_bytes,
            c.name, (code ? std::to_string(*code) : "no termino o no se tuvo") + ": " + log_excerpt(log));
  }
}

// The bios index another program holds: the run still finds its ROM, says why the index
// could be neither read nor kept, and leaves the held file as it was.
void check_held_bios_index(Tally& t, const fs::path& program, const fs::path& folder) {
  // A data root of its own keeps the held index away from the steps that use folder/data.
  const fs::path root = folder / L"indice";
  fs::create_directories(root / L"data" / L"bios");
  fs::create_directories(root / L"data" / L"config");
  const fs::path index = root / L"data" / L"config" / L"bios-index.json";
  const std::vector<std::uint8_t> old_bytes = {'{', '}', '\n'};
  const bool ready = CopyFileW((folder / L"data" / L"bios" / L"spectrum.rom").c_str(),
                               (root / L"data" / L"bios" / L"spectrum.rom").c_str(), FALSE) != FALSE &&
                     write_bytes(index, old_bytes);
  std::optional<DWORD> code;
  {
    // Held until the block ends, so that the index can be read back for the comparison afterwards.
    HeldFile held(index);
    Run run(program, L"zx-spectrum-48k -headless -frames 3 -output out -datadir data", root, root / L"log.txt");
    code = run.wait(run_wait_ms);
    if (!held.held()) code.reset();
  }
  const auto log = bytes_of(root / L"log.txt");
  // Here 0 is expected, where a held output gives 7: losing the index must not stop the run.
  t.check(ready && code == 0u && holds(log, "bios-index.json: el archivo esta en uso por otro programa") &&
              !holds(log, "no se pudo leer: no se pudo leer") && !holds(log, "permiso denegado") &&
              bytes_of(index) == old_bytes,
          "indice de bios en uso: se dice, la corrida sigue y el archivo queda",
          (code ? std::to_string(*code) : "no termino o no se tuvo") + ": " + log_excerpt(log));
}

// Runs with a window rather than -headless, because the save is set off by a menu command. The
// exit code appears in the detail but is not part of the verdict.
void check_held_configuration(Tally& t, const fs::path& program, const fs::path& work) {
  const fs::path folder = work / L"config-held";
  const fs::path config = folder / L"data" / L"config";
  fs::create_directories(config);
  const std::string text = "{\"schema_version\": 1}\n";
  const std::vector<std::uint8_t> layer(text.begin(), text.end());
  const bool written = write_bytes(config / L"global.json", layer);
  std::optional<DWORD> code;
  bool held_now = false;
  {
    HeldFile held(config / L"global.json");
    // Kept in a variable because the check comes after the block, when the HeldFile is gone.
    held_now = held.held();
    Run run(program, L"test-pattern -datadir data", folder, folder / L"log.txt");
    HWND frame = run.started() ? find_window(run.id(), L"PlenumbraFrame") : nullptr;
    if (frame != nullptr) {
      // The command waits until the frame has its menu, a sign that its setup has come that far.
      eventually([&] { return GetMenu(frame) != nullptr; });
      post_command(frame, toggle_mute_id);
      // The failed save has to reach the log before WM_CLOSE is posted. Run opens the log with
      // read sharing, so it can be polled while the program still writes.
      eventually([&] { return holds(bytes_of(folder / L"log.txt"), "no se pudieron guardar las preferencias"); });
      PostMessageW(frame, WM_CLOSE, 0, 0);
    }
    code = run.wait(run_wait_ms);
  }
  const auto log = bytes_of(folder / L"log.txt");
  std::error_code ec;
  // The layer must keep its bytes and no .bak may appear beside it, so a save that stops halfway
  // fails the check too.
  t.check(written && held_now && holds(log, "no se pudo escribir: ") &&
              holds(log, "global.json: el archivo esta en uso por otro programa") &&
              bytes_of(config / L"global.json") == layer && !fs::exists(config / L"global.json.bak", ec),
          "configuracion en uso: el ajuste no guardado se dice con su razon y el archivo queda",
          (code ? std::to_string(*code) : "no termino") + ": " + log_excerpt(log));
}

// Starts nothing itself: it reads a capture made earlier. A missing capture leaves the text empty,
// and the check fails.
void check_console_names(Tally& t, const fs::path& capture) {
  const auto shown = bytes_of(capture);
  // The terminal's copy of the console: the escape sequences around what it draws (a blank
  // may come as a cursor move) are dropped, the letters stay.
  std::string text;
  if (shown) {
    for (std::size_t i = 0; i < shown->size(); ++i) {
      const char c = static_cast<char>((*shown)[i]);
      if (c != '\x1b') {
        text.push_back(c);
        continue;
      }
      // A ']' opens a sequence that runs to the BEL byte; the others run to the first byte from
      // '@' to '~'. In ESC [ 3 1 m the scan starts at the 3 and stops at the m, and the outer ++i
      // steps past it. An ESC as last byte gets kind '\0' and ends both loops.
      const char kind = i + 1 < shown->size() ? static_cast<char>((*shown)[i + 1]) : '\0';
      const char end = kind == ']' ? '\x07' : '\0';
      for (i += 2; i < shown->size(); ++i) {
        const char d = static_cast<char>((*shown)[i]);
        if (end != '\0' ? d == end : (d >= '@' && d <= '~')) break;
      }
    }
  }
  // C3 B1 and C3 BC are ñ and ü in UTF-8. Bytes taken for Latin-1 and encoded again would turn ñ
  // into C3 83 C2 B1, so a C3 83 in the text marks a name encoded twice.
  const bool right = text.find("nope") != std::string::npos && text.find("\xC3\xB1") != std::string::npos &&
                     text.find("\xC3\xBC.tap") != std::string::npos && text.find("\xC3\x83") == std::string::npos;
  t.check(right, "consola: un nombre fuera de ASCII se ve tal cual", text.size() > 300 ? text.substr(0, 300) : text);
}

}  // namespace plena::frontend::win32::smoke
