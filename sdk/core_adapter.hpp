/*
 * Builds the C operation table for one machine family, so that the family can be written with
 * ordinary C++ methods, results and exceptions. Each slot checks its arguments, then calls the
 * machine inside run_family or guarded, which turn errors and exceptions into a status and a
 * stored text. Values go back through store_in, text_into or answer_array. The create slot makes
 * the Instance that the other slots cast back to, so a handle belongs to the adapter type that
 * made it. State loading has its own path, which protects the running machine from a refused
 * state.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "sdk/adapter_support.hpp"
#include "sdk/host_link.hpp"
#include "sdk/instance.hpp"
#include "sdk/messages.hpp"
#include "sdk/plena_core.h"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::sdk {

// What a machine family may leave out. The adapter answers a missing one with the
// feature's text and unsupported, after the same argument checks.
namespace feature {
// These concepts test only that a call with such arguments compiles; the return type is not looked
// at. A method with a wrong name or parameter list therefore counts as missing, and its slot
// answers unsupported instead of failing to build.
template <class M>
concept media_blocks = requires(M& m) {
  m.media_blocks(std::uint32_t{});
};
template <class M>
concept media_seek = requires(M& m) {
  m.media_seek(std::uint32_t{}, std::uint32_t{});
};
template <class M>
concept type_text = requires(M& m, std::string_view text) {
  m.type_text(text);
};
template <class M>
concept basic_load = requires(M& m, std::string_view text) {
  m.basic_load(text, text);
};
template <class M>
concept basic_list = requires(M& m) {
  m.basic_list();
};
template <class M>
concept typing_status = requires(M& m) {
  m.typing_status();
};
template <class M>
concept typing_stop = requires(M& m) {
  m.typing_stop();
};
template <class M>
concept peek = requires(M& m) {
  m.peek(std::uint32_t{});
};
template <class M>
concept poke = requires(M& m) {
  m.poke(std::uint32_t{}, std::uint8_t{});
};
// The two hooks from here on have no slot of their own: load_state and media_saved's caller,
// media_save, run them when the machine has them.
template <class M>
concept after_load_state = requires(M& m) {
  m.after_load_state();
};
template <class M>
concept media_saved = requires(M& m) {
  m.media_saved(std::uint32_t{});
};
// A family whose machine copies into an independent machine may declare
// `static constexpr bool load_state_into_copy = true;`: a state is then read into a copy
// that replaces the machine only when the whole state was accepted, so no failure can
// leave a half-loaded machine.
template <class F>
concept load_state_into_copy = requires {
  requires F::load_state_into_copy;
};
}  // namespace feature

// Turns a machine family into a complete operation table.
//
// The family type gives: `id`, `name`, `version` (const char*) and `machine_ids` (an array
// of const char*); `using Machine = ...`; static `machine_info(std::string_view id)`
// giving a JSON text; static `create(std::string_view id, const nlohmann::json&
// definition, HostLink host)` giving a std::unique_ptr<Machine>. The machine gives one
// operation per slot from reset to poke (see the calls below); save_state(StateWriter&)
// and load_state(StateReader&) over its blocks; optionally after_load_state() and
// media_saved(unit). Every operation may give its value, nothing, or a
// std::expected<value, CoreError>, and may throw.
template <class Family>
class CoreAdapter {
 public:
  using Machine = typename Family::Machine;

  // The host holds only the plena_instance base. The casts in machine() and load_state are
  // unchecked, so they rely on self having been made by this adapter's create.
  struct Instance final : plena_instance {
    explicit Instance(std::unique_ptr<Machine> owned) noexcept : machine(std::move(owned)) {}
    std::unique_ptr<Machine> machine;
  };

  // Hands out the address of a static table, so the caller has nothing to free.
  static const plena_core_api* api() noexcept { return &table; }

  // The record takes the family's own pointers, so the id, name, version and machine id array must
  // stay alive for as long as a host may read them.
  static plena_status info(plena_core_info* out) noexcept {
    if (out == nullptr) {
      return fail(nullptr, PLENA_STATUS_INVALID_ARGUMENT, msg::info_null);
    }
    *out = plena_core_info{Family::id, Family::name, Family::version,
                           static_cast<std::uint32_t>(std::size(Family::machine_ids)), std::data(Family::machine_ids)};
    return PLENA_STATUS_OK;
  }

  static plena_status machine_info(const char* machine_id, char* buf, std::size_t* len) noexcept {
    if (machine_id == nullptr) {
      return fail(nullptr, PLENA_STATUS_INVALID_ARGUMENT, msg::machine_info_null);
    }
    // A null len gives the bare status without an error text; options and registers treat theirs
    // the same way.
    if (len == nullptr) {
      return PLENA_STATUS_INVALID_ARGUMENT;
    }
    return run_family(
        nullptr, [&] { return Family::machine_info(std::string_view(machine_id)); },
        [&](const auto& text) -> plena_status { return answer_text(text, buf, len); });
  }

  static plena_status create(const plena_create_params* params, plena_instance** out) noexcept {
    // Cleared before anything can fail, so a host that ignores the status finds null and not an
    // old pointer.
    if (out != nullptr) {
      *out = nullptr;
    }
    if (params == nullptr || out == nullptr || params->machine_id == nullptr || params->definition_json == nullptr) {
      return fail(nullptr, PLENA_STATUS_INVALID_ARGUMENT, msg::create_null);
    }
    return guarded(nullptr, [&]() -> plena_status {
      // The last argument turns parse exceptions off, so bad JSON comes back as a discarded value
      // and gets its own message. Valid JSON that is not an object, such as [1], is refused as
      // well.
      const auto definition = nlohmann::json::parse(params->definition_json, nullptr, false);
      if (definition.is_discarded() || !definition.is_object()) {
        return fail(nullptr, PLENA_STATUS_INVALID_ARGUMENT, msg::definition_json_invalid);
      }
      const std::string_view id = params->machine_id;
      // Checked before the family is called, so Family::create only receives ids from its own
      // list.
      if (!implements(id)) {
        return fail(nullptr, PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::machine_not_in_core, Family::id, id));
      }
      auto made = outcome([&] {
        return Family::create(id, definition, HostLink{params->callback, params->user_data});
      });
      if (!made) {
        return fail(nullptr, made.error());
      }
      // A null machine would be dereferenced by every later call, so it is stopped here as an
      // internal error.
      if (*made == nullptr) {
        return fail(nullptr, PLENA_STATUS_INTERNAL, msg::family_returned_null);
      }
      *out = new Instance(std::move(*made));
      return PLENA_STATUS_OK;
    });
  }

  static constexpr auto destroy = &destroy_instance;

  static plena_status reset(plena_instance* self, std::uint32_t kind) noexcept {
    // A bad kind with a valid self is stored on that instance; with a null self there is no
    // instance to hold the text.
    if (self == nullptr || kind > PLENA_RESET_POWER_CYCLE) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::reset_invalid);
    }
    return run_family(self, [&] { return machine(self).reset(kind); });
  }

  static plena_status load_content(plena_instance* self, const plena_content* content) noexcept {
    if (self == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::load_content_null);
    }
    // The content check sits inside the catch-all because it builds strings and may throw. The
    // family's load_content must give nothing or a Result<void>, since no other result converts to
    // this return type.
    return run_family(self, [&]() -> Result<void> {
      auto view = check_content(content);
      if (!view) {
        return std::unexpected(std::move(view.error()));
      }
      return outcome([&] { return machine(self).load_content(*view); });
    });
  }

  // *count carries the array's capacity in and the number of units out, so a first call with a
  // null array and 0 learns the size. An empty list succeeds even with a null array.
  static plena_status media_list(plena_instance* self, plena_media_unit* out, std::uint32_t* count) noexcept {
    if (self == nullptr || count == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::media_list_null);
    }
    return run_family(
        self, [&] { return machine(self).media_list(); },
        [&](const auto& units) -> plena_status {
          return answer_array<plena_media_unit>(self, "media_list", std::span<const plena_media_unit>(units), out,
                                                count);
        });
  }

  static plena_status media_insert(plena_instance* self, std::uint32_t unit, const plena_content* content) noexcept {
    if (self == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::media_insert_null);
    }
    // Takes the same path as load_content, with the same limit on what the family's method may
    // return; the unit number goes to the family unchecked.
    return run_family(self, [&]() -> Result<void> {
      auto view = check_content(content);
      if (!view) {
        return std::unexpected(std::move(view.error()));
      }
      return outcome([&] { return machine(self).media_insert(unit, *view); });
    });
  }

  static plena_status media_eject(plena_instance* self, std::uint32_t unit) noexcept {
    if (self == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::media_eject_null);
    }
    return run_family(self, [&] { return machine(self).media_eject(unit); });
  }

  static plena_status media_position(plena_instance* self, std::uint32_t unit, plena_media_position* out) noexcept {
    if (self == nullptr || out == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::media_position_null);
    }
    // *out is written only on success; after an error the host's record is as it was.
    return run_family(
        self, [&] { return machine(self).media_position(unit); }, store_in(out));
  }

  static plena_status media_control(plena_instance* self, std::uint32_t unit, std::uint32_t order) noexcept {
    if (self == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::media_control_null);
    }
    // One range test is enough only while the order constants run without gaps from PLAY to
    // PROTECT_OFF; an order added outside that range is refused here until the bounds change.
    if (order < PLENA_MEDIA_PLAY || order > PLENA_MEDIA_PROTECT_OFF) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::media_control_order);
    }
    return run_family(self, [&] { return machine(self).media_control(unit, order); });
  }

  static plena_status media_save(plena_instance* self, std::uint32_t unit, std::uint8_t* buf,
                                 std::size_t* len) noexcept {
    if (self == nullptr || len == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::media_save_null);
    }
    return run_family(
        self, [&] { return machine(self).media_save(unit); },
        [&](const auto& medium) -> plena_status {
          const std::span<const std::uint8_t> bytes(medium);
          // Has to be read before *len is replaced with the real size, which the host gets even
          // when its buffer is too small.
          const std::size_t capacity = *len;
          *len = bytes.size();
          // An empty medium needs no buffer, so a null one is accepted then. For a 100-byte
          // medium, a null buffer or a capacity of 99 fails and leaves 100 in *len.
          if (capacity < bytes.size() || (buf == nullptr && !bytes.empty())) {
            // Returning here skips media_saved, so asking for the size of a non-empty medium does
            // not mark it as saved.
            return fail(self, PLENA_STATUS_BUFFER_TOO_SMALL, msg::media_save_small);
          }
          if (!bytes.empty()) {
            std::memcpy(buf, bytes.data(), bytes.size());
          }
          // The host now holds the medium; the family clears its modified flag.
          if constexpr (feature::media_saved<Machine>) {
            (void)outcome([&] { return machine(self).media_saved(unit); });
          }
          return PLENA_STATUS_OK;
        });
  }

  static plena_status media_blocks(plena_instance* self, std::uint32_t unit, char* buf, std::size_t* len) noexcept {
    if (self == nullptr || len == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::media_blocks_null);
    }
    // Comes after the null checks, so bad arguments give the same answer whether or not the family
    // has tapes. The discarded branch is never instantiated, which lets a machine without the
    // method compile.
    if constexpr (!feature::media_blocks<Machine>) {
      return fail(self, PLENA_STATUS_UNSUPPORTED, msg::no_tape);
    } else {
      return run_family(
          self, [&] { return machine(self).media_blocks(unit); }, text_into(buf, len));
    }
  }

  static plena_status media_seek(plena_instance* self, std::uint32_t unit, std::uint32_t block) noexcept {
    if (self == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::media_seek_null);
    }
    // Seeking is tested apart from listing, so a machine may offer media_blocks without
    // media_seek.
    if constexpr (!feature::media_seek<Machine>) {
      return fail(self, PLENA_STATUS_UNSUPPORTED, msg::no_tape);
    } else {
      return run_family(self, [&] { return machine(self).media_seek(unit, block); });
    }
  }

  static plena_status type_text(plena_instance* self, const char* text) noexcept {
    if (self == nullptr || text == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::type_text_null);
    }
    if constexpr (!feature::type_text<Machine>) {
      return fail(self, PLENA_STATUS_UNSUPPORTED, msg::no_typed_text);
    } else {
      // The view points into the host's string, which is only sure to last for this call; a
      // machine that types over many frames needs its own copy.
      return run_family(self, [&] { return machine(self).type_text(std::string_view(text)); });
    }
  }

  static plena_status basic_load(plena_instance* self, const char* program, const char* options_json) noexcept {
    if (self == nullptr || program == nullptr || options_json == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::basic_load_null);
    }
    if constexpr (!feature::basic_load<Machine>) {
      return fail(self, PLENA_STATUS_UNSUPPORTED, msg::no_basic);
    } else {
      // The options go to the machine as raw text: unlike the value in set_option, they are not
      // parsed here.
      return run_family(
          self, [&] { return machine(self).basic_load(std::string_view(program), std::string_view(options_json)); });
    }
  }

  static plena_status basic_list(plena_instance* self, char* buf, std::size_t* len) noexcept {
    if (self == nullptr || len == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::basic_list_null);
    }
    if constexpr (!feature::basic_list<Machine>) {
      return fail(self, PLENA_STATUS_UNSUPPORTED, msg::no_basic);
    } else {
      // The listing is a temporary that lives until answer_text has copied it, so the machine may
      // return a std::string by value.
      return run_family(
          self, [&] { return machine(self).basic_list(); }, text_into(buf, len));
    }
  }

  static plena_status typing_status(plena_instance* self, char* buf, std::size_t* len) noexcept {
    if (self == nullptr || len == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::typing_status_null);
    }
    if constexpr (!feature::typing_status<Machine>) {
      return fail(self, PLENA_STATUS_UNSUPPORTED, msg::no_keyboard);
    } else {
      // The status is a text answer, so *len counts the closing NUL and a short buffer gives
      // buffer_too_small without an error text.
      return run_family(
          self, [&] { return machine(self).typing_status(); }, text_into(buf, len));
    }
  }

  static plena_status typing_stop(plena_instance* self) noexcept {
    if (self == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::typing_stop_null);
    }
    if constexpr (!feature::typing_stop<Machine>) {
      return fail(self, PLENA_STATUS_UNSUPPORTED, msg::no_keyboard);
    } else {
      // This form of run_family drops a returned value and reports only success or the error.
      return run_family(self, [&] { return machine(self).typing_stop(); });
    }
  }

  static plena_status run_frame(plena_instance* self) noexcept {
    if (self == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::run_frame_null);
    }
    // An exception thrown in the middle of a frame ends as an internal status here and does not
    // reach the host; nothing rolls the machine back.
    return run_family(self, [&] { return machine(self).run_frame(); });
  }

  static plena_status run_ticks(plena_instance* self, std::uint64_t ticks) noexcept {
    if (self == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::run_ticks_null);
    }
    // The tick count is passed on in full, 0 included; how it is treated is up to the machine.
    return run_family(self, [&] { return machine(self).run_ticks(ticks); });
  }

  static plena_status video(plena_instance* self, plena_video_frame* out) noexcept {
    if (self == nullptr || out == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::video_null);
    }
    // Copies the machine's frame record into the host's struct, so the returned type must be
    // assignable to plena_video_frame.
    return run_family(
        self, [&] { return machine(self).video(); }, store_in(out));
  }

  static plena_status audio(plena_instance* self, plena_audio_buffer* out) noexcept {
    if (self == nullptr || out == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::audio_null);
    }
    return run_family(
        self, [&] { return machine(self).audio(); }, store_in(out));
  }

  static plena_status input_devices(plena_instance* self, plena_input_device* out, std::uint32_t* count) noexcept {
    if (self == nullptr || count == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::input_devices_null);
    }
    // The returned container must be contiguous to become a span, and it lives until answer_array
    // has copied it out.
    return run_family(
        self, [&] { return machine(self).input_devices(); },
        [&](const auto& devices) -> plena_status {
          return answer_array<plena_input_device>(self, "input_devices", std::span<const plena_input_device>(devices),
                                                  out, count);
        });
  }

  static plena_status set_input(plena_instance* self, std::uint32_t port, const plena_input_state* state) noexcept {
    if (self == nullptr || state == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::set_input_null);
    }
    // The state is passed by reference to the host's memory, so a machine that needs it after this
    // call has to copy it.
    return run_family(self, [&] { return machine(self).set_input(port, *state); });
  }

  static plena_status state_size(plena_instance* self, std::size_t* out) noexcept {
    if (self == nullptr || out == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::state_size_null);
    }
    // The size is found by writing the whole state and counting, so this costs about as much as
    // save_state. It describes the machine at this moment, not after further frames.
    return run_family(
        self, [&] { return serialise(machine(self)); },
        [&](const std::vector<std::uint8_t>& state) -> plena_status {
          *out = state.size();
          return PLENA_STATUS_OK;
        });
  }

  static plena_status save_state(plena_instance* self, std::uint8_t* buf, std::size_t capacity,
                                 std::size_t* out_len) noexcept {
    // A null buffer is allowed with capacity 0, which turns the call into a size query: *out_len
    // is set and a non-empty state gives buffer_too_small.
    if (self == nullptr || out_len == nullptr || (buf == nullptr && capacity > 0)) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::save_state_invalid);
    }
    return run_family(
        self, [&] { return serialise(machine(self)); },
        [&](const std::vector<std::uint8_t>& state) -> plena_status {
          *out_len = state.size();
          if (capacity < state.size()) {
            return fail(self, PLENA_STATUS_BUFFER_TOO_SMALL, msg::save_state_small);
          }
          if (!state.empty()) {
            std::memcpy(buf, state.data(), state.size());
          }
          return PLENA_STATUS_OK;
        });
  }

  static plena_status load_state(plena_instance* self, const std::uint8_t* data, std::size_t len) noexcept {
    if (self == nullptr || (data == nullptr && len > 0)) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::load_state_invalid);
    }
    // Null data with length 0 becomes an empty state and goes through the same reading as any
    // other, so the reader decides whether to accept it.
    const std::span<const std::uint8_t> incoming =
        data != nullptr ? std::span<const std::uint8_t>(data, len) : std::span<const std::uint8_t>();
    // Refers to the Instance and not its machine, because the copy path replaces the machine
    // pointer itself.
    auto& owner = *static_cast<Instance*>(self);
    return guarded(self, [&]() -> plena_status {
      if constexpr (feature::load_state_into_copy<Family>) {
        static_assert(std::is_copy_constructible_v<Machine>, "load_state_into_copy needs a copyable machine");
        // The copy starts from the current machine, so whatever load_state does not set keeps its
        // present value.
        auto scratch = std::make_unique<Machine>(*owner.machine);
        if (auto read = read_state(*scratch, incoming); !read) {
          return fail(self, read.error());
        }
        // Swapping pointers cannot fail; the old machine is destroyed with scratch. References to
        // the old machine object do not carry over to the new one.
        owner.machine.swap(scratch);
      } else {
        // A machine cannot be read back halfway, so the current state is kept first and
        // read back over whatever a refused state left behind.
        auto backup = serialise(*owner.machine);
        // Without a backup there would be no way back, so the load is given up before the machine
        // has been touched.
        if (!backup) {
          return fail(self, backup.error());
        }
        if (auto read = read_state(*owner.machine, incoming); !read) {
          // The backup takes the same route as the incoming state, so load_state must accept
          // whatever save_state writes for this way back to work.
          if (!read_state(*owner.machine, *backup)) {
            // Whatever was read stays in place; the family's own checks make it safe to run.
            if constexpr (feature::after_load_state<Machine>) {
              (void)outcome([&] { return owner.machine->after_load_state(); });
            }
            return fail(self, PLENA_STATUS_INTERNAL, msg::restore_failed);
          }
          // The host gets the reason its state was refused, even though the restore that followed
          // succeeded.
          return fail(self, read.error());
        }
      }
      // Runs on the machine that will go on running, after the swap in the copy path, so the hook
      // may rebuild anything derived from the loaded values.
      if constexpr (feature::after_load_state<Machine>) {
        if (auto after = outcome([&] { return owner.machine->after_load_state(); }); !after) {
          return fail(self, after.error());
        }
      }
      return PLENA_STATUS_OK;
    });
  }

  // The machine's state as it would be written now; a writer's error is internal.
  static Result<std::vector<std::uint8_t>> serialise(Machine& m) {
    StateWriter writer;
    // An error from the family's own save_state keeps its status; finish is called only once all
    // the machine's blocks were written.
    if (auto wrote = outcome([&] { return m.save_state(writer); }); !wrote) {
      return std::unexpected(std::move(wrote.error()));
    }
    auto bytes = writer.finish();
    if (!bytes) {
      return std::unexpected(CoreError{PLENA_STATUS_INTERNAL, std::move(bytes.error())});
    }
    return std::move(*bytes);
  }

  static plena_status memory(plena_instance* self, std::uint32_t kind, plena_memory_view* out) noexcept {
    if (self == nullptr || out == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::memory_null);
    }
    // The kind is not checked here, so the machine must answer an unknown one itself.
    return run_family(
        self, [&] { return machine(self).memory(kind); }, store_in(out));
  }

  static plena_status options(plena_instance* self, char* buf, std::size_t* len) noexcept {
    if (self == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::options_null);
    }
    // Tested apart from self, so a null len leaves the instance's stored error text alone.
    if (len == nullptr) {
      return PLENA_STATUS_INVALID_ARGUMENT;
    }
    return run_family(
        self, [&] { return machine(self).options(); }, text_into(buf, len));
  }

  static plena_status set_option(plena_instance* self, const char* id, const char* json_value,
                                 std::uint8_t* out) noexcept {
    if (self == nullptr || id == nullptr || json_value == nullptr || out == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::set_option_null);
    }
    // Uses guarded directly because the answer form of run_family needs a value to pass on, and a
    // set_option that gives nothing must still write *out.
    return guarded(self, [&]() -> plena_status {
      const auto value = nlohmann::json::parse(json_value, nullptr, false);
      // Any JSON value is accepted, not just objects: true, 3 and "abc" in quotes parse, while a
      // bare abc is refused with the option's id in the text.
      if (value.is_discarded()) {
        return fail(self, PLENA_STATUS_OPTION_INVALID, std::string(msg::option_json_invalid) + id);
      }
      auto flag = outcome([&] { return machine(self).set_option(std::string_view(id), value); });
      if (!flag) {
        return fail(self, flag.error());
      }
      // A family that returns nothing reports 0; otherwise its value is narrowed to one byte, so
      // true gives 1.
      if constexpr (std::is_void_v<typename decltype(flag)::value_type>) {
        *out = 0;
      } else {
        *out = static_cast<std::uint8_t>(*flag);
      }
      return PLENA_STATUS_OK;
    });
  }

  static plena_status trace(plena_instance* self, plena_trace_fn fn, void* user) noexcept {
    if (self == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::trace_null);
    }
    // Both pointers are handed on as they come, null included, so the machine decides what a null
    // function means.
    return run_family(self, [&] { return machine(self).trace(fn, user); });
  }

  static plena_status registers(plena_instance* self, char* buf, std::size_t* len) noexcept {
    if (self == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::registers_null);
    }
    if (len == nullptr) {
      return PLENA_STATUS_INVALID_ARGUMENT;
    }
    // As with the other texts, the host may call once with a null buffer for the length and again
    // to fill it; the registers can change if the machine runs in between.
    return run_family(
        self, [&] { return machine(self).registers(); }, text_into(buf, len));
  }

  static plena_status peek(plena_instance* self, std::uint32_t address, std::uint8_t* out) noexcept {
    if (self == nullptr || out == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::peek_null);
    }
    // Tested separately from poke, so a machine may allow reading memory without writing it.
    if constexpr (!feature::peek<Machine>) {
      return fail(self, PLENA_STATUS_UNSUPPORTED, msg::no_addressable_memory);
    } else {
      return run_family(
          self, [&] { return machine(self).peek(address); }, store_in(out));
    }
  }

  static plena_status poke(plena_instance* self, std::uint32_t address, std::uint8_t value) noexcept {
    if (self == nullptr) {
      return fail(self, PLENA_STATUS_INVALID_ARGUMENT, msg::poke_null);
    }
    if constexpr (!feature::poke<Machine>) {
      return fail(self, PLENA_STATUS_UNSUPPORTED, msg::no_addressable_memory);
    } else {
      // Address and value reach the machine unchecked; a range error has to come from its poke.
      return run_family(self, [&] { return machine(self).poke(address, value); });
    }
  }

  static constexpr auto last_error = &last_error_text;

  // The entries fill plena_core_api by position, so their order must match that struct. Several
  // slots share a signature, such as options and registers or run_frame and typing_stop, and the
  // compiler would not notice if two of those were exchanged.
  static constexpr plena_core_api table = {
      PLENA_CONTRACT_VERSION,
      sizeof(plena_core_api),
      &info,
      &machine_info,
      &create,
      destroy,
      &reset,
      &load_content,
      &media_list,
      &media_insert,
      &media_eject,
      &media_position,
      &media_control,
      &media_save,
      &media_blocks,
      &media_seek,
      &type_text,
      &basic_load,
      &basic_list,
      &typing_status,
      &typing_stop,
      &run_frame,
      &run_ticks,
      &video,
      &audio,
      &input_devices,
      &set_input,
      &state_size,
      &save_state,
      &load_state,
      &memory,
      &options,
      &set_option,
      &trace,
      &registers,
      &peek,
      &poke,
      last_error,
  };

 private:
  // Does no null check of its own: callers reach it only after testing self, and create never
  // stores a null machine.
  static Machine& machine(plena_instance* self) noexcept { return *static_cast<Instance*>(self)->machine; }

  static bool implements(std::string_view id) noexcept {
    for (const char* known : Family::machine_ids) {
      // Compares the characters and not the pointers, because the id comes from the host's own
      // memory. The match is case-sensitive.
      if (id == known) {
        return true;
      }
    }
    return false;
  }

  template <class Out>
  static auto store_in(Out* out) {
    // The pointer is captured by value, so the closure stays valid after store_in returns; the
    // host's struct only has to last for the call.
    return [out](const auto& value) -> plena_status {
      *out = value;
      return PLENA_STATUS_OK;
    };
  }

  static auto text_into(char* buf, std::size_t* len) {
    // Accepts whatever converts to a string_view, so a machine may return a std::string or a view
    // of text it keeps.
    return [buf, len](const auto& text) -> plena_status { return answer_text(std::string_view(text), buf, len); };
  }

  // Reads a whole state into the machine; a reader's error is state_incompatible. An
  // exception becomes an error here too, so that the caller can still restore.
  static Result<void> read_state(Machine& m, std::span<const std::uint8_t> bytes) noexcept {
    try {
      StateReader reader(bytes);
      if (auto read = outcome([&] { return m.load_state(reader); }); !read) {
        return std::unexpected(std::move(read.error()));
      }
      // Asked only after the machine has taken its blocks, so the reader can judge the state as a
      // whole. By then the machine has already changed, which is why load_state works with a copy
      // or a backup.
      if (auto verdict = reader.finish(); !verdict) {
        return std::unexpected(CoreError{PLENA_STATUS_STATE_INCOMPATIBLE, std::move(verdict.error())});
      }
      return {};
    } catch (const std::exception& error) {
      return std::unexpected(CoreError{PLENA_STATUS_INTERNAL, error.what()});
    } catch (...) {
      return std::unexpected(CoreError{PLENA_STATUS_INTERNAL, std::string(msg::unknown_exception)});
    }
  }
};

}  // namespace plena::sdk
