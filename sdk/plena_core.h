/* The C interface between the host and every emulation core: one constant table of
   operations per core, the records that cross it, and the host callback. Plain C so
   that a core could be built by any compiler; texts are UTF-8 and NUL-terminated. */
#ifndef PLENA_CORE_H
#define PLENA_CORE_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define PLENA_CONTRACT_VERSION 7u

/* Result of every operation but destroy and last_error. */
typedef int32_t plena_status;
enum {
  PLENA_STATUS_OK = 0,
  PLENA_STATUS_BIOS_MISSING = 1,
  PLENA_STATUS_CONTENT_UNRECOGNIZED = 2,
  PLENA_STATUS_MEDIA_UNSUPPORTED = 3,
  PLENA_STATUS_OPTION_INVALID = 4,
  PLENA_STATUS_STATE_INCOMPATIBLE = 5,
  PLENA_STATUS_INVALID_ARGUMENT = 6,
  PLENA_STATUS_BUFFER_TOO_SMALL = 7,
  PLENA_STATUS_UNSUPPORTED = 8,
  PLENA_STATUS_INTERNAL = 9,
  PLENA_STATUS_WRONG_MACHINE = 10
};

typedef uint32_t plena_media_kind;
enum {
  PLENA_MEDIA_NONE = 0, /* the core decides by the content's extension */
  PLENA_MEDIA_TAPE = 1,
  PLENA_MEDIA_DISK = 2,
  PLENA_MEDIA_CARTRIDGE = 3,
  PLENA_MEDIA_SNAPSHOT = 4
};

typedef uint32_t plena_pixel_format;
enum { PLENA_PIXEL_XRGB8888 = 1, PLENA_PIXEL_RGB565 = 2 };

/* Reset kinds: a reset keeps RAM, a power cycle clears it. */
enum { PLENA_RESET_SOFT = 0, PLENA_RESET_POWER_CYCLE = 1 };

/* Orders of media_control. */
enum {
  PLENA_MEDIA_PLAY = 1,
  PLENA_MEDIA_STOP = 2,
  PLENA_MEDIA_REWIND = 3,
  PLENA_MEDIA_TURN_OVER = 4,
  PLENA_MEDIA_PROTECT_ON = 5,
  PLENA_MEDIA_PROTECT_OFF = 6
};

/* Memory kinds of memory; the save memory of media unit n is PLENA_MEMORY_MEDIUM + n. */
enum { PLENA_MEMORY_SAVE_RAM = 1, PLENA_MEMORY_SYSTEM_RAM = 2, PLENA_MEMORY_VIDEO = 3, PLENA_MEMORY_MEDIUM = 256 };

/* Input device kinds; "none" on an empty port is a joystick. */
enum {
  PLENA_INPUT_JOYSTICK = 1,
  PLENA_INPUT_KEYBOARD = 2,
  PLENA_INPUT_MOUSE = 3,
  PLENA_INPUT_PADDLES = 4,
  PLENA_INPUT_ANALOG = 5,
  PLENA_INPUT_LIGHTGUN = 6
};

/* Opaque to the host; every family's instance derives from it. */
typedef struct plena_instance plena_instance;

typedef struct plena_core_info {
  const char* id;
  const char* name;
  const char* version;
  uint32_t machine_count;
  const char* const* machine_ids;
} plena_core_info;

typedef bool (*plena_host_callback)(void* user_data, uint32_t request, void* payload);

typedef uint32_t plena_host_request;
enum {
  PLENA_HOST_LOG = 1,
  PLENA_HOST_FOLDER = 2,
  PLENA_HOST_PIXEL_FORMAT = 3,
  PLENA_HOST_AUDIO_FORMAT = 4,
  PLENA_HOST_VIDEO_GEOMETRY = 5,
  PLENA_HOST_SETTING = 6,
  PLENA_HOST_ROM = 7,
  PLENA_HOST_FAST_LOAD = 8,
  PLENA_HOST_OTHER_MACHINE = 9,
  PLENA_HOST_LINKED_FILE = 10,
  PLENA_HOST_MEDIUM_NAME = 11
};

/* Levels of PLENA_HOST_LOG, in the order of the host's log levels; larger counts as error. */
enum { PLENA_LOG_DEBUG = 0, PLENA_LOG_INFO = 1, PLENA_LOG_WARN = 2, PLENA_LOG_ERROR = 3 };

typedef struct plena_log_request {
  uint32_t level;
  const char* text;
  size_t text_length;
} plena_log_request;

typedef struct plena_folder_request {
  uint32_t folder;
  const char* path; /* out */
} plena_folder_request;

typedef struct plena_pixel_format_request {
  uint32_t format;
} plena_pixel_format_request;

typedef struct plena_audio_format {
  uint32_t sample_rate;
  uint32_t channels;
} plena_audio_format;

typedef struct plena_video_geometry {
  uint32_t width;
  uint32_t height;
  uint32_t max_width;
  uint32_t max_height;
  double aspect;
} plena_video_geometry;

typedef struct plena_setting_request {
  const char* key;
  const char* value; /* out */
} plena_setting_request;

typedef struct plena_rom_request {
  const char* name;
  const uint8_t* data; /* out, valid for the life of the instance */
  size_t size;         /* out */
  uint32_t crc32;      /* out */
} plena_rom_request;

typedef struct plena_fast_load_request {
  uint8_t active;
} plena_fast_load_request;

typedef struct plena_machine_hint {
  const char* machine_id;
  size_t length;
} plena_machine_hint;

typedef struct plena_linked_file_request {
  const char* name;
  const uint8_t* data; /* out */
  size_t size;         /* out */
  const char* path;    /* out */
} plena_linked_file_request;

typedef struct plena_medium_name_request {
  plena_media_kind kind;
  const char* extension;
  const char* name; /* out */
} plena_medium_name_request;

typedef struct plena_create_params {
  const char* machine_id;
  const char* definition_json;
  plena_host_callback callback;
  void* user_data;
} plena_create_params;

/* Borrowed for the call only; a core copies what it keeps. */
typedef struct plena_content {
  plena_media_kind kind;
  const char* name;
  const uint8_t* data;
  size_t size;
  const char* path;
} plena_content;

typedef struct plena_media_unit {
  plena_media_kind kind;
  const char* label;
  const char* medium;
  uint8_t loaded;
  uint8_t modified;
  uint32_t sides;
  uint32_t side_b;
  uint8_t write_protected;
} plena_media_unit;

typedef struct plena_media_position {
  uint64_t position;
  uint64_t length;
  uint8_t active;
  /* 1 when the core follows what the machine takes from the unit's disk: `loads` then counts
     the sectors of files its read commands took and the boot sectors the machine ran, from
     power on. 0 for a unit whose reads the core does not follow. */
  uint8_t loads_followed;
  uint64_t loads;
} plena_media_position;

typedef struct plena_video_frame {
  const uint32_t* pixels;
  uint32_t width;
  uint32_t height;
  uint32_t pitch;
  plena_pixel_format pixel_format;
  double aspect;
} plena_video_frame;

typedef struct plena_audio_buffer {
  const int16_t* samples;
  uint32_t frame_count;
  uint32_t channels;
  uint32_t sample_rate;
} plena_audio_buffer;

typedef struct plena_input_device {
  uint32_t kind;
  const char* id;
  const char* label;
} plena_input_device;

/* Buttons bits 0 to 5: up, down, left, right, fire, second fire. keys holds 256 machine
   keys, bit k of byte k/8, and is read only on the keyboard port. */
typedef struct plena_input_state {
  uint64_t buttons;
  int16_t x;
  int16_t y;
  uint8_t keys[32];
} plena_input_state;

typedef struct plena_memory_view {
  uint8_t* data;
  size_t size;
} plena_memory_view;

typedef void (*plena_trace_fn)(void* user, const char* text, size_t length);

typedef struct plena_core_api {
  uint32_t contract_version;
  uint32_t table_size;
  plena_status (*info)(plena_core_info* out);
  plena_status (*machine_info)(const char* machine_id, char* buf, size_t* len);
  plena_status (*create)(const plena_create_params* params, plena_instance** out);
  void (*destroy)(plena_instance* instance);
  plena_status (*reset)(plena_instance* instance, uint32_t kind);
  plena_status (*load_content)(plena_instance* instance, const plena_content* content);
  plena_status (*media_list)(plena_instance* instance, plena_media_unit* out, uint32_t* count);
  plena_status (*media_insert)(plena_instance* instance, uint32_t unit, const plena_content* content);
  plena_status (*media_eject)(plena_instance* instance, uint32_t unit);
  plena_status (*media_position)(plena_instance* instance, uint32_t unit, plena_media_position* out);
  plena_status (*media_control)(plena_instance* instance, uint32_t unit, uint32_t order);
  plena_status (*media_save)(plena_instance* instance, uint32_t unit, uint8_t* buf, size_t* len);
  plena_status (*media_blocks)(plena_instance* instance, uint32_t unit, char* buf, size_t* len);
  plena_status (*media_seek)(plena_instance* instance, uint32_t unit, uint32_t block);
  plena_status (*type_text)(plena_instance* instance, const char* text);
  plena_status (*basic_load)(plena_instance* instance, const char* program, const char* options_json);
  plena_status (*basic_list)(plena_instance* instance, char* buf, size_t* len);
  plena_status (*typing_status)(plena_instance* instance, char* buf, size_t* len);
  plena_status (*typing_stop)(plena_instance* instance);
  plena_status (*run_frame)(plena_instance* instance);
  plena_status (*run_ticks)(plena_instance* instance, uint64_t ticks);
  plena_status (*video)(plena_instance* instance, plena_video_frame* out);
  plena_status (*audio)(plena_instance* instance, plena_audio_buffer* out);
  plena_status (*input_devices)(plena_instance* instance, plena_input_device* out, uint32_t* count);
  plena_status (*set_input)(plena_instance* instance, uint32_t port, const plena_input_state* state);
  plena_status (*state_size)(plena_instance* instance, size_t* out);
  plena_status (*save_state)(plena_instance* instance, uint8_t* buf, size_t capacity, size_t* out_len);
  plena_status (*load_state)(plena_instance* instance, const uint8_t* data, size_t len);
  plena_status (*memory)(plena_instance* instance, uint32_t kind, plena_memory_view* out);
  plena_status (*options)(plena_instance* instance, char* buf, size_t* len);
  plena_status (*set_option)(plena_instance* instance, const char* id, const char* json_value, uint8_t* out);
  plena_status (*trace)(plena_instance* instance, plena_trace_fn fn, void* user);
  plena_status (*registers)(plena_instance* instance, char* buf, size_t* len);
  plena_status (*peek)(plena_instance* instance, uint32_t address, uint8_t* out);
  plena_status (*poke)(plena_instance* instance, uint32_t address, uint8_t value);
  const char* (*last_error)(const plena_instance* instance);
} plena_core_api;

typedef const plena_core_api* (*plena_core_entry_fn)(void);

/* The built-in cores; the registry lists them in the order test, spectrum, zx81_ace,
   cpc, msx, and is defined where all five are linked together. */
const plena_core_api* plena_core_entry_test(void);
const plena_core_api* plena_core_entry_spectrum(void);
const plena_core_api* plena_core_entry_zx81_ace(void);
const plena_core_api* plena_core_entry_cpc(void);
const plena_core_api* plena_core_entry_msx(void);
#define PLENA_BUILTIN_CORE_COUNT 5
extern const plena_core_entry_fn plena_builtin_cores[PLENA_BUILTIN_CORE_COUNT];

#ifdef __cplusplus
}
#endif

#endif
