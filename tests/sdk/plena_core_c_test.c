/* Compiled as C: the interface header must stay plain C, with the table layout the host
   checks. */
#include "sdk/plena_core.h"

#include <stddef.h>

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
_Static_assert(sizeof(plena_core_api) == 296, "table of 8 bytes and 36 pointers");
_Static_assert(offsetof(plena_core_api, info) == 8, "first slot after the two numbers");
_Static_assert(offsetof(plena_core_api, create) == 8 + 2 * 8, "slot 2");
_Static_assert(offsetof(plena_core_api, media_seek) == 8 + 13 * 8, "slot 13");
_Static_assert(offsetof(plena_core_api, run_frame) == 8 + 19 * 8, "slot 19");
_Static_assert(offsetof(plena_core_api, load_state) == 8 + 27 * 8, "slot 27");
_Static_assert(offsetof(plena_core_api, set_option) == 8 + 30 * 8, "slot 30");
_Static_assert(offsetof(plena_core_api, last_error) == 8 + 35 * 8, "last slot");
_Static_assert(sizeof(plena_media_unit) == 40, "media unit record");
_Static_assert(sizeof(plena_input_device) == 24, "input device record");
#endif

static plena_status c_info(plena_core_info* out) {
  static const char* const ids[] = {"c-machine"};
  out->id = "c";
  out->name = "C";
  out->version = "1";
  out->machine_count = 1;
  out->machine_ids = ids;
  return PLENA_STATUS_OK;
}

static bool c_callback(void* user_data, uint32_t request, void* payload) {
  (void)payload;
  *(uint32_t*)user_data = request;
  return request == PLENA_HOST_PIXEL_FORMAT;
}

/* Called from the C++ test: fills a table's header and first slot from C, and sends one
   request through a C host callback. */
uint32_t plena_c_header_probe(plena_core_api* table, plena_core_info* info) {
  uint32_t seen = 0;
  plena_pixel_format_request request = {PLENA_PIXEL_XRGB8888};
  plena_create_params params = {"c-machine", "{}", c_callback, &seen};
  table->contract_version = PLENA_CONTRACT_VERSION;
  table->table_size = (uint32_t)sizeof(plena_core_api);
  table->info = c_info;
  if (table->info(info) != PLENA_STATUS_OK) {
    return 0;
  }
  if (!params.callback(params.user_data, PLENA_HOST_PIXEL_FORMAT, &request)) {
    return 0;
  }
  return seen;
}
