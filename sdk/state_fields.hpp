#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

// A state block's fields are listed once, in a function over the direction:
//
//   constexpr auto ppi_fields = [](auto& io, auto& ppi) {
//     io.field("control", ppi.control);
//     io.field("latch_a", ppi.latch_a);
//   };
//
// StateSave walks the list to append the fields and StateLoad to read them back, so that
// what is written and what is read cannot drift apart. Each value takes the encoding of its
// type: integers their width, booleans one byte, enumerations their underlying type, byte
// arrays their bytes as they are, other arrays each element in turn. A field's name only
// names it in a reader's message. Conditions on the machine's shape (a chip fitted or not)
// are plain `if`s in the list; a step that belongs to one direction only is an
// `if constexpr (Io::loading)`.
namespace plena::sdk {

namespace state_detail {

template <class T>
concept ByteRange = requires(T& value) {
  std::span<const std::uint8_t>(value);
};

template <class T>
concept Scalar = std::is_integral_v<T> || std::is_enum_v<T>;

}  // namespace state_detail

class StateSave {
 public:
  static constexpr bool loading = false;

  explicit StateSave(StateWriter& writer) noexcept : writer_(writer) {}

  template <class T>
  void field(std::string_view name, const T& value) {
    if constexpr (std::is_enum_v<T>) {
      field(name, std::to_underlying(value));
    } else if constexpr (std::same_as<T, bool>) {
      writer_.put_bool(value);
    } else if constexpr (std::is_integral_v<T>) {
      put_bits(static_cast<std::make_unsigned_t<T>>(value));
    } else if constexpr (state_detail::ByteRange<const T>) {
      writer_.put_bytes(std::span<const std::uint8_t>(value));
    } else {
      for (const auto& element : value) {
        field(name, element);
      }
    }
  }

  // A value kept in the block at another width W (a narrow counter stored wide).
  template <class W, class T>
  void field_as(std::string_view name, const T& value) {
    field(name, static_cast<W>(value));
  }

  // A byte that only tells zero from non-zero, stored as a boolean.
  void flag(std::string_view name, const std::uint8_t& value) { field(name, value != 0); }

  // A time that may be pending, stored in 64 bits as 0 when nothing is pending and as the
  // time plus one otherwise.
  template <class T>
  void pending_time(std::string_view name, const bool& pending, const T& at) {
    field(name, pending ? std::uint64_t{at} + 1 : std::uint64_t{0});
  }

  template <class Self, class Fields>
  void block(std::string_view name, std::uint16_t version, Self& self, const Fields& fields) {
    writer_.begin_block(name, version);
    fields(*this, self);
    writer_.end_block();
  }

  // A part that writes its own blocks, given what else it needs for them.
  template <class Part, class... Context>
  void part(Part& part, const Context&... context) {
    part.save_state(writer_, context...);
  }

  // Whether the state holds this block next in that older version: never when saving, which
  // writes the current one.
  bool older_block_next(std::string_view, std::uint16_t) const noexcept { return false; }

  StateWriter& writer() noexcept { return writer_; }

 private:
  template <class U>
  void put_bits(U bits) {
    if constexpr (sizeof(U) == 1) {
      writer_.put_u8(bits);
    } else if constexpr (sizeof(U) == 2) {
      writer_.put_u16(bits);
    } else if constexpr (sizeof(U) == 4) {
      writer_.put_u32(bits);
    } else {
      writer_.put_u64(bits);
    }
  }

  StateWriter& writer_;
};

class StateLoad {
 public:
  static constexpr bool loading = true;

  // A trial load reads every field as a real one does but stores none of them.
  enum class Mode { store, trial };

  explicit StateLoad(StateReader& reader, Mode mode = Mode::store) noexcept : reader_(reader), mode_(mode) {}

  template <class T>
  void field(std::string_view name, T& value) {
    if constexpr (state_detail::Scalar<T>) {
      T read = value;
      get(name, read);
      if (mode_ == Mode::store) {
        value = read;
      }
    } else if constexpr (state_detail::ByteRange<T>) {
      field(name, std::span<std::uint8_t>(value));
    } else {
      for (auto& element : value) {
        field(name, element);
      }
    }
  }

  // Bytes the machine reaches through a view (its RAM).
  void field(std::string_view name, std::span<std::uint8_t> bytes) {
    if (mode_ == Mode::store) {
      reader_.read_bytes(name, bytes);
      return;
    }
    std::vector<std::uint8_t> scratch(bytes.size());
    reader_.read_bytes(name, scratch);
  }

  template <class W, class T>
  void field_as(std::string_view name, T& value) {
    auto wide = static_cast<W>(value);
    field(name, wide);
    if (mode_ == Mode::store) {
      value = static_cast<T>(wide);
    }
  }

  void flag(std::string_view name, std::uint8_t& value) {
    bool set = value != 0;
    field(name, set);
    if (mode_ == Mode::store) {
      value = set ? 1 : 0;
    }
  }

  // A stored time past what T holds reads as nothing pending.
  template <class T>
  void pending_time(std::string_view name, bool& pending, T& at) {
    std::uint64_t stored = pending ? std::uint64_t{at} + 1 : 0;
    field(name, stored);
    if (mode_ == Mode::store) {
      pending = stored != 0 && stored - 1 <= std::numeric_limits<T>::max();
      at = pending ? static_cast<T>(stored - 1) : T{0};
    }
  }

  template <class Self, class Fields>
  void block(std::string_view name, std::uint16_t version, Self& self, const Fields& fields) {
    reader_.begin_block(name, version);
    fields(*this, self);
    reader_.end_block();
  }

  // A part that reads its own blocks; a trial load walks field lists only.
  template <class Part, class... Context>
  void part(Part& part, const Context&... context) {
    part.load_state(reader_, context...);
  }

  // Whether the state holds this block next in that older version, to be read in its fields.
  bool older_block_next(std::string_view name, std::uint16_t version) const noexcept {
    return reader_.next_version(name) == version;
  }

  StateReader& reader() noexcept { return reader_; }

 private:
  template <class T>
  void get(std::string_view name, T& value) {
    if constexpr (std::is_enum_v<T>) {
      auto raw = std::to_underlying(value);
      get(name, raw);
      value = static_cast<T>(raw);
    } else if constexpr (std::same_as<T, bool>) {
      reader_.read_bool(name, value);
    } else {
      auto bits = static_cast<std::make_unsigned_t<T>>(value);
      if constexpr (sizeof(T) == 1) {
        reader_.read_u8(name, bits);
      } else if constexpr (sizeof(T) == 2) {
        reader_.read_u16(name, bits);
      } else if constexpr (sizeof(T) == 4) {
        reader_.read_u32(name, bits);
      } else {
        reader_.read_u64(name, bits);
      }
      value = static_cast<T>(bits);
    }
  }

  StateReader& reader_;
  Mode mode_;
};

// One block, written or read through its field list.
template <class Self, class Fields>
void save_block(StateWriter& writer, std::string_view name, std::uint16_t version, Self& self, const Fields& fields) {
  StateSave io(writer);
  io.block(name, version, self, fields);
}

template <class Self, class Fields>
void load_block(StateReader& reader, std::string_view name, std::uint16_t version, Self& self, const Fields& fields) {
  StateLoad io(reader);
  io.block(name, version, self, fields);
}

// Reads blocks so that a failed read changes nothing: a trial over a copy of the reader
// first, then, when the trial passed, the read itself, which meets the same bytes and cannot
// fail. `walk` takes a StateLoad and walks field lists only (no part reading for itself).
template <class Walk>
void load_whole(StateReader& reader, const Walk& walk) {
  StateReader trial = reader;
  StateLoad check(trial, StateLoad::Mode::trial);
  walk(check);
  if (trial.failed()) {
    reader = std::move(trial);
    return;
  }
  StateLoad load(reader);
  walk(load);
}

}  // namespace plena::sdk
