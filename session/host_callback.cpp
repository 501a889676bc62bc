/*
 * Answers the requests a core makes of the host while it runs. `host_callback` receives the
 * context as an untyped pointer, and `answer` picks a handler by request number and casts the
 * payload to the structure that number implies. Handlers either fill the payload, often with
 * pointers into the context, or store what the core declared in the context. The result is true
 * when the request was met and false when it was refused, unknown or failed.
 */
#include <algorithm>
#include <string_view>

#include "session/core_host.hpp"

namespace plena {

namespace {

bool answer_log(HostContext& context, plena_log_request& request) {
  if (request.text == nullptr) return false;
  // Levels above 3 are brought down to 3 before the cast, so a core sending 7 still gets a valid
  // LogLevel.
  const auto level = static_cast<LogLevel>(std::min<uint32_t>(request.level, 3));
  if (context.logger.passes(level)) {
    try {
      context.logger.sink(level, std::string_view(request.text, request.text_length));
    } catch (...) {
      // A sink that fails loses the line; the core still gets its answer.
    }
  }
  // True even when the logger filters the line out: the request itself was well formed.
  return true;
}

bool answer_folder(const HostContext& context, plena_folder_request& request) {
  // Cleared first, so a refused number leaves no stale pointer. A folder with no path set also
  // gives null, but with a true result.
  request.path = nullptr;
  if (request.folder < 1 || request.folder > 3) return false;
  // Folder numbers start at 1: 1 is BIOS, 2 saves and 3 states, at indexes 0 to 2.
  const std::string& folder = context.folders_utf8[request.folder - 1];
  if (!folder.empty()) request.path = folder.c_str();
  return true;
}

bool answer_audio_format(HostContext& context, const plena_audio_format& request) {
  // A zero rate or channel count is refused and the format declared earlier stays; a valid one
  // replaces it.
  if (request.sample_rate == 0 || request.channels == 0) return false;
  context.audio_format = AudioFormat{request.sample_rate, request.channels};
  return true;
}

// The result is false for every key; the value is nulled so the core does not read whatever the
// field held before.
bool answer_setting(plena_setting_request& request) {
  // No host setting is kept for cores.
  if (request.key != nullptr) request.value = nullptr;
  return false;
}

bool answer_rom(const HostContext& context, plena_rom_request& request) {
  if (request.name == nullptr) return false;
  const std::string_view name = request.name;
  // Names must match exactly, case included, and the first image wins if two share a name.
  const auto found = std::find_if(context.rom_images.begin(), context.rom_images.end(),
                                  [&](const RomImage& image) { return image.name == name; });
  if (found == context.rom_images.end()) {
    request.data = nullptr;
    request.size = 0;
    return false;
  }
  // The core gets a view of the image, not a copy, so `rom_images` must not change while the core
  // may still read it.
  request.data = found->bytes.data();
  request.size = found->bytes.size();
  request.crc32 = found->crc32;
  return true;
}

bool answer_other_machine(HostContext& context, const plena_machine_hint& request) {
  // Machine ids are short; anything longer is no id at all.
  if (request.machine_id == nullptr || request.length < 1 || request.length > 64) return false;
  // Copies by length, so the id needs no terminator, and a later hint replaces an earlier one.
  context.other_machine.assign(request.machine_id, request.length);
  return true;
}

bool answer_linked_file(HostContext& context, plena_linked_file_request& request) {
  // Clearing before the resolver runs means that a refusal, a miss or an exception from it all
  // leave the payload empty.
  request.data = nullptr;
  request.size = 0;
  request.path = nullptr;
  if (request.name == nullptr || !context.resolve_linked_file) return false;
  auto file = context.resolve_linked_file(std::string_view(request.name));
  if (!file) return false;
  // The context takes ownership so the pointers stay valid after this call returns. The next file
  // found overwrites it, which ends the life of the pointers given before; a miss leaves them
  // alone.
  context.last_linked_file = std::move(*file);
  request.data = context.last_linked_file.bytes.data();
  request.size = context.last_linked_file.bytes.size();
  request.path = context.last_linked_file.name.c_str();
  return true;
}

// Works like `answer_linked_file`: the name lives in the context until the next successful request
// replaces it. A kind past the last known one is refused before it reaches the function that makes
// names.
bool answer_medium_name(HostContext& context, plena_medium_name_request& request) {
  request.name = nullptr;
  if (request.extension == nullptr || !context.new_medium_file_name || request.kind > PLENA_MEDIA_SNAPSHOT)
    return false;
  auto name = context.new_medium_file_name(request.kind, std::string_view(request.extension));
  if (!name) return false;
  context.last_medium_name = std::move(*name);
  request.name = context.last_medium_name.c_str();
  return true;
}

// The request number is the only clue to the payload's type, so each case must cast to the
// structure the core sends with it.
bool answer(HostContext& context, uint32_t request, void* payload) {
  switch (request) {
    case PLENA_HOST_LOG: return answer_log(context, *static_cast<plena_log_request*>(payload));
    case PLENA_HOST_FOLDER: return answer_folder(context, *static_cast<plena_folder_request*>(payload));
    // A yes or no question: the answer is the return value alone and the payload is left as it
    // was.
    case PLENA_HOST_PIXEL_FORMAT: {
      const uint32_t format = static_cast<plena_pixel_format_request*>(payload)->format;
      return std::find(context.pixel_formats.begin(), context.pixel_formats.end(), format) !=
             context.pixel_formats.end();
    }
    case PLENA_HOST_AUDIO_FORMAT: return answer_audio_format(context, *static_cast<plena_audio_format*>(payload));
    case PLENA_HOST_VIDEO_GEOMETRY: {
      const auto& g = *static_cast<plena_video_geometry*>(payload);
      context.video_geometry = VideoGeometry{g.width, g.height, g.max_width, g.max_height, g.aspect};
      return true;
    }
    case PLENA_HOST_SETTING: return answer_setting(*static_cast<plena_setting_request*>(payload));
    case PLENA_HOST_ROM: return answer_rom(context, *static_cast<plena_rom_request*>(payload));
    case PLENA_HOST_FAST_LOAD:
      context.fast_loading = static_cast<plena_fast_load_request*>(payload)->active != 0;
      return true;
    case PLENA_HOST_OTHER_MACHINE: return answer_other_machine(context, *static_cast<plena_machine_hint*>(payload));
    case PLENA_HOST_LINKED_FILE: return answer_linked_file(context, *static_cast<plena_linked_file_request*>(payload));
    case PLENA_HOST_MEDIUM_NAME: return answer_medium_name(context, *static_cast<plena_medium_name_request*>(payload));
    // A number this host does not know is refused rather than treated as an error, and its payload
    // is not touched.
    default: return false;
  }
}

}  // namespace

// The core calls this through a plain function pointer. Being noexcept, it would end the program
// if an exception got out, so a failed allocation or a throwing resolver becomes false here.
bool CoreHost::host_callback(void* user_data, uint32_t request, void* payload) noexcept {
  if (user_data == nullptr || payload == nullptr) return false;
  try {
    return answer(*static_cast<HostContext*>(user_data), request, payload);
  } catch (...) {
    return false;
  }
}

}  // namespace plena
