#include <algorithm>
#include <array>
#include <map>

#include <fmt/format.h>

#include "cores/spectrum/basic_text.hpp"
#include "cores/spectrum/spectrum_core_machine.hpp"
#include "cores/spectrum/spectrum_keywords.hpp"
#include "cores/spectrum/spectrum_messages.hpp"
#include "devices/program_lines.hpp"
#include "devices/typed_text.hpp"
#include "devices/typing_options.hpp"

namespace plena::cores::spectrum {

namespace {

constexpr std::uint16_t sysvar_err_sp = 0x5C3D;
constexpr std::uint16_t sysvar_vars = 0x5C4B;
constexpr std::uint16_t sysvar_dest = 0x5C4D;
constexpr std::uint16_t sysvar_prog = 0x5C53;
constexpr std::uint16_t sysvar_nxtlin = 0x5C55;
constexpr std::uint16_t sysvar_datadd = 0x5C57;
constexpr std::uint16_t sysvar_e_line = 0x5C59;
constexpr std::uint16_t sysvar_k_cur = 0x5C5B;
constexpr std::uint16_t sysvar_ch_add = 0x5C5D;
constexpr std::uint16_t sysvar_x_ptr = 0x5C5F;
constexpr std::uint16_t sysvar_worksp = 0x5C61;
constexpr std::uint16_t sysvar_stkbot = 0x5C63;
constexpr std::uint16_t sysvar_stkend = 0x5C65;
constexpr std::uint16_t sysvar_mem = 0x5C68;
constexpr std::uint16_t sysvar_flagx = 0x5C71;
constexpr std::uint16_t sysvar_ramtop = 0x5CB2;
// The 48K editor's error handler address, on the stack where ERR_SP points at the prompt.
constexpr std::uint16_t main_loop_return = 0x107F;
// Code run here pages the TR-DOS ROM in.
constexpr std::uint16_t trdos_entry_first = 0x3D00;
constexpr std::uint16_t trdos_entry_last = 0x3DFF;
constexpr std::uint8_t token_new = 0xE6;
constexpr std::uint8_t token_rem = 0xEA;
constexpr std::uint8_t token_run = 0xF7;
// The room BASIC keeps free below the machine stack whenever it makes room.
constexpr std::uint32_t free_margin = 80;
// The editor's error return sits this far below RAMTOP after a power-on, and the machine
// stack of the waiting editor this far below the error return.
constexpr std::uint64_t error_return_depth = 7;
constexpr std::uint64_t stack_below_error_return = 8;
// Where BASIC keeps its program and the top of its memory after a power-on.
constexpr std::uint64_t default_prog = 23755;
constexpr std::uint64_t default_ramtop = 65367;
constexpr std::uint64_t default_ramtop_16k = 32599;
// Line number and length before a stored line's text.
constexpr std::uint64_t line_header_size = 4;
constexpr std::uint32_t highest_line = 9999;

TypedLine command_line(std::uint8_t token) { return TypedLine{0, 0, false, {TokenCell{token, token_keyword}}}; }

void add_issue(TypingStatus& status, std::uint64_t line, TypingIssueCode code, std::string detail = {}) {
  status.issues.push_back(TypingIssue{line, code, std::move(detail)});
}

// A bracket or a quote the line leaves open (or a bracket closed that was never opened),
// outside a REM: the reason BASIC's check would give, empty when there is none.
std::string_view bracket_problem(std::span<const TokenCell> cells) {
  bool in_string = false;
  int depth = 0;
  for (const TokenCell& cell : cells) {
    if (cell.kind == token_keyword) {
      if (!in_string && cell.value == token_rem) break;
      continue;
    }
    if (cell.value == '"') {
      in_string = !in_string;
    } else if (!in_string && cell.value == '(') {
      ++depth;
    } else if (!in_string && cell.value == ')') {
      if (--depth < 0) return msg::unclosed_bracket;
    } else if (!in_string && cell.value == ':' && depth != 0) {
      return msg::unclosed_bracket;
    }
  }
  if (in_string) return msg::unclosed_quote;
  return depth != 0 ? msg::unclosed_bracket : std::string_view();
}

// The 128 editors turn <=, >= and <> into their tokens wherever they meet them, inside a
// string or the text of a REM too, where the line as written keeps the two characters.
bool operator_in_text(std::span<const TokenCell> cells) {
  bool in_string = false;
  bool in_rem = false;
  for (std::size_t index = 0; index < cells.size(); ++index) {
    if (cells[index].kind != token_character) {
      in_rem = in_rem || (!in_string && cells[index].value == token_rem);
      continue;
    }
    const std::uint8_t value = cells[index].value;
    if (value == '"' && !in_rem) in_string = !in_string;
    if (!(in_string || in_rem) || index + 1 == cells.size() || cells[index + 1].kind != token_character) continue;
    const std::uint8_t next = cells[index + 1].value;
    if ((value == '<' && (next == '=' || next == '>')) || (value == '>' && next == '=')) return true;
  }
  return false;
}

// The graphics characters of UDG T and U share their codes with SPECTRUM and PLAY, which
// the 128 editors turn them into wherever they stand.
bool keyword_graphics(std::span<const TokenCell> cells) {
  constexpr std::uint8_t udg_t = 0xA3;
  constexpr std::uint8_t udg_u = 0xA4;
  return std::ranges::any_of(cells, [](const TokenCell& cell) {
    return cell.kind == token_character && (cell.value == udg_t || cell.value == udg_u);
  });
}

// Past its longest line (in the characters typed, found against every 128 ROM with the text
// of a REM or a string; lines of other statements go a little further on some of them) the
// editor overruns its buffers.
bool too_long_for_128k(const TypedLine& line, bool basic128) {
  constexpr std::size_t longest_typed_line = 463;
  return typed_128k_cells(line, basic128).size() > longest_typed_line;
}

// What a 128 editor makes of a line typed into it otherwise than it is written, each with
// the reason the typed method gives for refusing such a line.
struct EditorChange {
  bool (*changes)(const TypedLine& line, bool basic128);
  std::string_view reason;
};
constexpr std::array editor_128k_changes{
    EditorChange{[](const TypedLine& line, bool) { return operator_in_text(line.cells); }, msg::operator_in_text_128k},
    EditorChange{[](const TypedLine& line, bool) { return keyword_graphics(line.cells); }, msg::udg_keyword_128k},
    EditorChange{too_long_for_128k, msg::line_too_long_128k},
};

// The reason a 128 editor would store the line otherwise, empty when it takes it as it is.
std::string_view typed_128k_change(const TypedLine& line, bool basic128) {
  for (const EditorChange& change : editor_128k_changes) {
    if (change.changes(line, basic128)) return change.reason;
  }
  return {};
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool same_word(std::string_view name, std::string_view keyword) {
  return name.size() == keyword.size() && std::equal(name.begin(), name.end(), keyword.begin(), [](char a, char b) {
           return (is_letter(a) ? static_cast<char>(a & ~0x20) : a) == b;
         });
}

// The 128K editors hold back a typed < or > until the next character shows whether it
// begins <=, >= or <>, while the letters of a name go to a word buffer of nine places to be
// matched against the keywords. A name that is no keyword is let out of that buffer past
// the waiting sign unless a space ends it with room to spare, so the line reaches BASIC as
// `1n<` for `1<n`: the editor refuses it, or stores another line.
bool sign_before_name(std::string_view text, std::span<const Keyword> keywords) {
  constexpr std::size_t spaced_name_limit = 8;
  std::size_t pos = 0;
  while (pos < text.size() && (is_blank(text[pos]) || (text[pos] >= '0' && text[pos] <= '9'))) ++pos;
  bool in_string = false;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '"') in_string = !in_string;
    if (in_string || c == '"') {
      ++pos;
      continue;
    }
    if (c == '\\') {
      const std::size_t close = pos + 1 < text.size() && text[pos + 1] == '{' ? text.find('}', pos) : pos + 1;
      pos = close == std::string_view::npos ? text.size() : close + 1;
      continue;
    }
    if (is_letter(c)) {
      std::size_t end = pos;
      while (end < text.size() && is_letter(text[end])) ++end;
      // The text of a REM goes through as it is.
      if (same_word(text.substr(pos, end - pos), "REM")) return false;
      pos = end;
      continue;
    }
    ++pos;
    if ((c != '<' && c != '>') || pos == text.size()) continue;
    if (text[pos] == '=' || (c == '<' && text[pos] == '>')) {
      ++pos;
      continue;
    }
    if (!is_letter(text[pos])) continue;
    std::size_t end = pos + 1;
    while (end < text.size() && (is_letter(text[end]) || text[end] == '$' || text[end] == '#')) ++end;
    const std::string_view name = text.substr(pos, end - pos);
    const bool keyword =
        std::any_of(keywords.begin(), keywords.end(), [name](const Keyword& k) { return same_word(name, k.text); });
    const bool spaced = end < text.size() && is_blank(text[end]) && name.size() <= spaced_name_limit;
    if (!keyword && !spaced) return true;
    pos = end;
  }
  return false;
}

}  // namespace

void SpectrumCoreMachine::cancel_typing() {
  pending_program.reset();
  typist.stop();
  if (basic_typer.active()) basic_typer.stop();
  held_keys = {};
}

sdk::Result<void> SpectrumCoreMachine::type_text(std::string_view text) {
  TextKeys keys = spectrum_text_keys(text);
  if (keys.keys.empty()) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(msg::nothing_typable)});
  }
  if (keys.skipped > 0) {
    const std::string warning = fmt::format(msg::characters_skipped, keys.skipped);
    plena_log_request request{PLENA_LOG_WARN, warning.c_str(), warning.size()};
    host.send(PLENA_HOST_LOG, &request);
  }
  // The text takes the place of any start-up keys; each key waits for the ROM to ask for it,
  // so a text given while the machine starts, loads or runs simply waits.
  start_up.start_text(typist, text_typer.start(std::move(keys.keys)), false);
  basic_job = false;
  return {};
}

sdk::Result<void> SpectrumCoreMachine::basic_load(std::string_view program, std::string_view options_json) {
  const nlohmann::json options_value = nlohmann::json::parse(options_json, nullptr, false);
  if (options_value.is_discarded()) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(msg::options_not_json)});
  }
  if (!basic_dialect) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_UNSUPPORTED, std::string(msg::no_basic_dialect)});
  }
  const auto options = read_typing_options(options_value);
  if (!options) {
    return std::unexpected(
        sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(msg::basic_load_prefix) + options.error()});
  }
  cancel_typing();
  // The disk's own start, like the boot keys of other media, gives way to the program.
  cancel_trdos_start();
  basic_job = true;
  basic_fast = options->fast;
  if (options->method == TypingMethod::inject && machine.frame == 0 && !at_basic_prompt(editor128())) {
    // Asked for before the machine has run since its power-on (a program given at start-up),
    // the injection cannot find the prompt yet: it waits for it as typing does, and the
    // program is read once there, where the editor in charge is known.
    TypingStatus status;
    status.program = true;
    // What refuses the file is known before the machine starts, as it is for typing; the
    // editor that will be in charge is the one the typer chooses from the start menu.
    const bool basic128 = basic_dialect == BasicDialect::basic128;
    if (!read_program(program, *options, basic128, basic128, status)) {
      status.outcome = TypingOutcome::failed;
      basic_typer.fail(std::move(status));
      apply_input();
      return {};
    }
    status.issues.clear();
    pending_program = PendingProgram{std::string(program), *options, 0};
    basic_typer.await_prompt(std::move(status));
    apply_input();
    return {};
  }
  start_basic_job(program, *options);
  return {};
}

// The lines of a program text as the editor in charge would store them, refused the same
// way whichever method loads them: what the text shows by itself, the stored bytes, and the
// room the program needs. No value when the job has to end (its issues are in `status`).
std::optional<std::vector<TypedLine>> SpectrumCoreMachine::read_program(std::string_view program,
                                                                        const TypingOptions& options, bool basic128,
                                                                        bool to_128k_editor, TypingStatus& status) {
  std::vector<NumberedLine> text_lines = split_text_lines(program);
  status.lines_total = text_lines.size();
  const bool stop = options.on_syntax_error == TypingErrorAction::stop;
  // Injected lines take the tokens as written; typed ones meet the editor.
  const bool typed_128k = to_128k_editor && options.method == TypingMethod::type;
  if (options.numbering) {
    if (auto issue = number_lines(text_lines, *options.numbering, highest_line)) {
      status.issues.push_back(std::move(*issue));
      return std::nullopt;
    }
  }
  std::vector<TypedLine> lines;
  const bool stop_on_unknown = options.on_unknown_char == TypingErrorAction::stop;
  for (const NumberedLine& text_line : text_lines) {
    auto tokens = tokenise_line(text_line.text, basic128, stop_on_unknown);
    if (!tokens) {
      add_issue(status, text_line.source_line, static_cast<TypingIssueCode>(tokens.error().code),
                std::move(tokens.error().detail));
      // A start-up program (stopping at the first refused line) is refused whole, by both
      // methods, before anything is typed or written.
      if (tokens.error().code == line_error_character || stop) return std::nullopt;
      continue;
    }
    if (tokens->skipped > 0) {
      add_issue(status, text_line.source_line, TypingIssueCode::character, std::move(tokens->first_skipped));
    }
    // Both methods refuse the line BASIC's own check would refuse for what the text shows
    // by itself; the typed line would otherwise only fail once typed, the injected one when run.
    // So too, typed, the line a 128 editor cannot take as written.
    std::string_view problem = bracket_problem(tokens->cells);
    if (problem.empty() && typed_128k && sign_before_name(text_line.text, keywords(true))) {
      problem = msg::sign_before_name_128k;
    }
    if (!problem.empty()) {
      add_issue(status, text_line.source_line, TypingIssueCode::syntax, std::string(problem));
      if (stop) return std::nullopt;
      continue;
    }
    lines.push_back(TypedLine{text_line.source_line, tokens->number.value_or(0), tokens->number.has_value(),
                              std::move(tokens->cells)});
  }

  // The bytes each line is stored as: what the injector writes and the typed line is
  // compared with once entered. A line that cannot be stored is refused here.
  std::vector<std::uint8_t> sandbox = make_number_sandbox(machine.rom_bank(machine.tape_rom));
  const NumberFormFn number_form = number_form_function(sandbox);
  bool stopped = false;
  std::erase_if(lines, [&](TypedLine& line) {
    if (stopped || !line.has_number || line.cells.empty()) return stopped;
    // The 128K editors drop one space from the end of a line as they enter it: typed, the
    // line keeps it; stored, either way, it has not.
    std::span<const LineCell> kept = line.cells;
    if (to_128k_editor && kept.back().kind == token_character && kept.back().value == ' ') {
      kept = kept.first(kept.size() - 1);
    }
    auto bytes = embed_number_forms(kept, number_form);
    if (!bytes) {
      stopped = stop;
      add_issue(status, line.source_line, TypingIssueCode::number, std::move(bytes.error().detail));
      return true;
    }
    if (!frame_line(line.number, *bytes)) {
      stopped = stop;
      add_issue(status, line.source_line, TypingIssueCode::line_too_long);
      return true;
    }
    line.stored = std::move(*bytes);
    return false;
  });
  if (stopped) return std::nullopt;
  // A line a 128 editor would store otherwise is refused before the first key is typed.
  if (typed_128k) {
    for (const TypedLine& line : lines) {
      const std::string_view change = typed_128k_change(line, basic128);
      if (change.empty()) continue;
      add_issue(status, line.source_line, TypingIssueCode::syntax, std::string(change));
      if (stop) return std::nullopt;
    }
    std::erase_if(lines, [basic128](const TypedLine& line) { return !typed_128k_change(line, basic128).empty(); });
  }
  // The room the method needs, measured before the first key or byte.
  if (!program_fits(lines, options.new_program, basic128, options.method == TypingMethod::type)) {
    add_issue(status, 0, TypingIssueCode::memory);
    return std::nullopt;
  }
  return lines;
}

// Where the 128K editor will take the typed lines: in charge now, or once the typer has
// chosen 128 BASIC from the start menu of a machine still starting.
bool SpectrumCoreMachine::to_128k_editor() const {
  return editor128() || (basic_dialect == BasicDialect::basic128 && !at_basic_prompt(false));
}

void SpectrumCoreMachine::start_basic_job(std::string_view program, const TypingOptions& options) {
  const bool basic128 = editor128();

  TypingStatus status;
  status.program = true;
  const bool typed = options.method == TypingMethod::type;
  auto lines = read_program(program, options, basic128, typed ? to_128k_editor() : basic128, status);
  if (!lines) {
    status.outcome = TypingOutcome::failed;
    basic_typer.fail(std::move(status));
    apply_input();
    return;
  }
  if (!typed) {
    inject_program(*lines, options.new_program, basic128, status);
    if (status.outcome == TypingOutcome::failed) {
      basic_typer.fail(std::move(status));
      apply_input();
      return;
    }
    std::erase_if(*lines, [](const TypedLine& line) { return line.has_number; });
  } else if (options.new_program) {
    lines->insert(lines->begin(), command_line(token_new));
  }
  if (options.run) lines->push_back(command_line(token_run));
  basic_typer.reset(std::move(*lines), basic128, options.on_syntax_error, std::move(status));
  apply_input();
}

void SpectrumCoreMachine::follow_pending_program() {
  if (basic_typer.prompt_reached()) {
    const PendingProgram job = std::move(*pending_program);
    pending_program.reset();
    start_basic_job(job.text, job.options);
    return;
  }
  if (!basic_typer.active()) {
    pending_program.reset();
    return;
  }
  if (++pending_program->frames < pending_program_frames) return;
  TypingStatus status = basic_typer.status();
  status.issues.push_back(TypingIssue{0, TypingIssueCode::not_at_prompt, {}});
  status.outcome = TypingOutcome::failed;
  pending_program.reset();
  basic_typer.fail(std::move(status));
  held_keys = {};
  apply_input();
}

// Whether the program, once in, leaves BASIC the room its own check asks of every insertion:
// 80 bytes between the end of its workspace and the machine stack, which at the prompt lies
// 8 bytes below the editor's error return (ERR_SP). A typed line is inserted while the edit
// line still holds it (its number and its stored bytes), so each typed line needs that much
// more room at the moment it goes in. Measured from the system variables at
// the prompt, else (a program given at power-on) from what the ROM sets up.
bool SpectrumCoreMachine::program_fits(std::span<const TypedLine> lines, bool new_program, bool basic128,
                                       bool typed) const {
  std::map<std::uint16_t, std::uint64_t> sizes;
  std::uint64_t prog = default_prog;
  std::uint64_t variables = 1;  // the end marker of an empty area
  std::uint64_t work_area = 2;  // an empty edit line: ENTER and the end marker
  std::uint64_t stack = (machine.ram_banks == 1 ? default_ramtop_16k : default_ramtop) - error_return_depth;
  if (at_basic_prompt(basic128)) {
    const auto prog_now = sysvar(sysvar_prog);
    const auto vars_now = sysvar(sysvar_vars);
    const auto e_line_now = sysvar(sysvar_e_line);
    const auto stkend_now = sysvar(sysvar_stkend);
    const auto err_sp_now = sysvar(sysvar_err_sp);
    const auto ramtop_now = sysvar(sysvar_ramtop);
    if (!prog_now || !vars_now || !e_line_now || !stkend_now || !err_sp_now || !ramtop_now ||
        !(*prog_now <= *vars_now && *vars_now < *e_line_now && *e_line_now <= *stkend_now)) {
      return false;
    }
    prog = *prog_now;
    work_area = *stkend_now - *e_line_now;
    // The 128K editors may wait on a stack of their own, below the program area.
    stack = *err_sp_now > *stkend_now && *err_sp_now <= *ramtop_now ? *err_sp_now : *ramtop_now - error_return_depth;
    if (!new_program) {
      variables = *e_line_now - *vars_now;
      if (const auto old_program = read_ram(*prog_now, *vars_now)) {
        for (const ProgramLine& line : split_program_lines(*old_program)) {
          sizes[line.number] = line_header_size + line.text.size() + 1;
        }
      }
    }
  }
  std::uint64_t total = 0;
  for (const auto& [number, size] : sizes) total += size;
  // The +2A and +3 editors ask one byte more of a typed line, as found against the ROMs at
  // their limit.
  const std::uint64_t typed_line_extra = basic128 && machine.paging_scheme == PagingScheme::plus3 ? 1 : 0;
  const auto fits = [&](std::uint64_t edit_line) {
    return prog + total + variables + std::max(work_area, edit_line) + free_margin + stack_below_error_return <= stack;
  };
  for (const TypedLine& line : lines) {
    if (!line.has_number) continue;
    if (const auto old = sizes.find(line.number); old != sizes.end()) {
      total -= old->second;
      sizes.erase(old);
    }
    const std::uint64_t stored =
        line.cells.empty() ? 1 : std::max<std::uint64_t>(line.stored.size(), line.cells.size() + 1);
    if (!line.cells.empty()) {
      sizes[line.number] = line_header_size + stored;
      total += line_header_size + stored;
    }
    if (typed && !fits(std::to_string(line.number).size() + stored + typed_line_extra)) return false;
  }
  return fits(0);
}

std::uint16_t SpectrumCoreMachine::error_stack_word(std::uint16_t offset) const {
  const auto word = [this](std::uint16_t address) {
    return static_cast<std::uint16_t>(machine.peek(address) | machine.peek(static_cast<std::uint16_t>(address + 1))
                                                                  << 8);
  };
  return word(static_cast<std::uint16_t>(word(sysvar_err_sp) + offset));
}

bool SpectrumCoreMachine::editor_waits(bool basic128) const {
  if (machine.cartridge || machine.ula.rows_read_last != 0xFF || (machine.peek(sysvar_flagx) & 0x20) != 0) {
    return false;
  }
  if (basic128) {
    return machine.paged_basic_rom() == 0u &&
           (machine.ram_banks <= 7 || (machine.memory[machine.ram_offset + 7 * 0x4000 + 0x2C0D] & 0x02) == 0);
  }
  return machine.paged_basic_rom() == machine.tape_rom && error_stack_word(0) == main_loop_return;
}

// The 48K editor keeps its caller's return address above its error entry and the error
// entry it replaced; TR-DOS calls it through a return into its own entry area.
bool SpectrumCoreMachine::editor_called_from_trdos() const {
  const std::uint16_t caller = error_stack_word(4);
  return machine.beta && caller >= trdos_entry_first && caller <= trdos_entry_last;
}

bool SpectrumCoreMachine::at_basic_prompt(bool basic128) const {
  return editor_waits(basic128) && (basic128 || !editor_called_from_trdos());
}

bool SpectrumCoreMachine::keys_awaited() const { return start_menu_shown() || editor_waits(editor128()); }

void SpectrumCoreMachine::cancel_trdos_start() {
  if (!trdos_start || !machine.beta) return;
  trdos_start = false;
  machine.paging &= static_cast<std::uint8_t>(~0x10);
  machine.beta->paged = false;
  machine.apply_paging();
}

void SpectrumCoreMachine::inject_program(std::span<const TypedLine> lines, bool new_program, bool basic128,
                                         TypingStatus& status) {
  const auto not_at_prompt = [&status] {
    add_issue(status, 0, TypingIssueCode::not_at_prompt);
    status.outcome = TypingOutcome::failed;
  };
  const bool at_prompt = at_basic_prompt(basic128);
  if (!at_prompt || machine.ram_banks < 1 || machine.ram_banks == 4 || machine.ram_banks == 5) {
    return not_at_prompt();
  }
  const auto word = [this](std::uint16_t address) -> std::optional<std::uint16_t> {
    const auto bytes = read_ram(address, address + 2u);
    if (!bytes) return std::nullopt;
    return static_cast<std::uint16_t>((*bytes)[0] | (*bytes)[1] << 8);
  };
  const auto prog = word(sysvar_prog);
  const auto vars = word(sysvar_vars);
  const auto e_line = word(sysvar_e_line);
  const auto stkend = word(sysvar_stkend);
  const auto ramtop = word(sysvar_ramtop);
  if (!prog || !vars || !e_line || !stkend || !ramtop ||
      !(*prog <= *vars && *vars < *e_line && *e_line <= *stkend && *stkend <= *ramtop)) {
    return not_at_prompt();
  }
  const auto old_program = read_ram(*prog, *vars);
  const auto old_variables = read_ram(*vars, *e_line);
  const auto work_area = read_ram(*e_line, *stkend);
  if (!old_program || !old_variables || !work_area) return not_at_prompt();

  std::map<std::uint16_t, std::vector<std::uint8_t>> table;
  if (!new_program) {
    for (const ProgramLine& line : split_program_lines(*old_program)) {
      std::vector<std::uint8_t> text(line.text.begin(), line.text.end());
      text.push_back(0x0D);
      if (auto framed = frame_line(line.number, text)) table[line.number] = std::move(*framed);
    }
  }
  std::vector<std::uint8_t> sandbox = make_number_sandbox(machine.rom_bank(machine.tape_rom));
  const NumberFormFn number_form = number_form_function(sandbox);
  for (const TypedLine& line : lines) {
    if (!line.has_number) continue;
    if (line.cells.empty()) {
      table.erase(line.number);
      ++status.lines_done;
      continue;
    }
    // The bytes were worked out as the lines were read, in the editor's form.
    auto bytes = line.stored.empty() ? embed_number_forms(line.cells, number_form)
                                     : std::expected<std::vector<std::uint8_t>, LineError>(line.stored);
    if (!bytes) {
      add_issue(status, line.source_line, TypingIssueCode::number, std::move(bytes.error().detail));
      continue;
    }
    auto framed = frame_line(line.number, *bytes);
    if (!framed) {
      add_issue(status, line.source_line, TypingIssueCode::line_too_long);
      continue;
    }
    table[line.number] = std::move(*framed);
    ++status.lines_done;
  }

  std::vector<std::uint8_t> image;
  for (const auto& [number, framed] : table) image.insert(image.end(), framed.begin(), framed.end());
  const std::uint64_t program_length = image.size();
  if (new_program) {
    image.push_back(0x80);
  } else {
    image.insert(image.end(), old_variables->begin(), old_variables->end());
  }
  const std::uint64_t new_e_line = *prog + image.size();
  image.insert(image.end(), work_area->begin(), work_area->end());

  if (!program_fits(lines, new_program, basic128, false) || *prog + image.size() + free_margin > *ramtop) {
    status.lines_done = 0;
    add_issue(status, 0, TypingIssueCode::memory);
    status.outcome = TypingOutcome::failed;
    return;
  }
  for (std::uint64_t i = 0; i < image.size(); ++i) poke_ram(static_cast<std::uint32_t>(*prog + i), image[i]);
  const auto moved = static_cast<std::uint16_t>(new_e_line);
  for (const std::uint16_t pointer : {sysvar_e_line, sysvar_k_cur, sysvar_ch_add, sysvar_x_ptr, sysvar_worksp,
                                      sysvar_stkbot, sysvar_stkend, sysvar_mem, sysvar_nxtlin}) {
    relocate_sysvar(pointer, *e_line, moved);
  }
  const auto vars_at = static_cast<std::uint16_t>(*prog + program_length);
  set_sysvar(sysvar_vars, vars_at);
  set_sysvar(sysvar_dest, vars_at);
  set_sysvar(sysvar_datadd, static_cast<std::uint16_t>(*prog - 1));
}

sdk::Result<std::string> SpectrumCoreMachine::basic_list() const {
  if (!basic_dialect) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_UNSUPPORTED, std::string(msg::no_basic_dialect)});
  }
  if (machine.ram_banks < 1 || machine.ram_banks == 4 || machine.ram_banks == 5) return std::string();
  const auto prog = read_ram(sysvar_prog, sysvar_prog + 2u);
  const auto vars = read_ram(sysvar_vars, sysvar_vars + 2u);
  if (!prog || !vars) return std::string();
  const std::uint32_t first = (*prog)[0] | (*prog)[1] << 8;
  const std::uint32_t end = (*vars)[0] | (*vars)[1] << 8;
  if (end < first) return std::string();
  const auto image = read_ram(first, end);
  if (!image) return std::string();
  return list_program(*image, editor128());
}

std::string SpectrumCoreMachine::typing_status() const {
  TypingStatus text_status;
  const TypingStatus* status = &basic_typer.status();
  TypingStatus program_status;
  // A machine still starting may yet come to its prompt.
  if (basic_job && basic_typer.before_prompt() && !start_up.starting) {
    program_status = basic_typer.status();
    program_status.issues.push_back(TypingIssue{0, TypingIssueCode::not_at_prompt, {}});
    status = &program_status;
  }
  if (!basic_job) {
    text_status = plena::text_status(start_up, typist, keyboard, machine.tape.playing || disk_controller_busy());
    status = &text_status;
  }
  // Details hold bytes of the user's text: a stray byte must not stop the status answering.
  return write_typing_status(*status).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void SpectrumCoreMachine::typing_stop() {
  start_up.stop_text(typist);
  if (basic_typer.active()) basic_typer.stop();
  held_keys = {};
  apply_input();
}

}  // namespace plena::cores::spectrum
