/*
 * Wraps one instance of the test core for the tests. The constructor creates it through the C
 * table and keeps the status, so a test can look at a refused creation; the other methods need a
 * creation that succeeded. Helpers that fetch variable-length data ask for the size first and then
 * fill a buffer.
 */
#include "test_host.hpp"

#include <zlib.h>

extern "C" const plena_core_api* plena_core_entry_test(void);

namespace plena::cores::test {

const plena_core_api& test_core() { return *plena_core_entry_test(); }

TestCore::TestCore(const nlohmann::json& definition, TestHost* host) : host_(host != nullptr ? host : &own_host_) {
  const std::string text = definition.dump();
  const plena_create_params params{"test-pattern", text.c_str(), &TestHost::callback, host_};
  status_ = api().create(&params, &instance_);
}

// Also runs after a refused creation, when instance_ is null.
TestCore::~TestCore() { api().destroy(instance_); }

void TestCore::start_trace() {
  // A lambda without captures converts to the plain C function pointer; lines_ travels as the user
  // pointer, so this object must stay in place while tracing.
  const auto collect = [](void* user, const char* line, std::size_t length) {
    static_cast<std::vector<std::string>*>(user)->emplace_back(line, length);
  };
  EXPECT_EQ(api().trace(instance_, collect, &lines_), PLENA_STATUS_OK);
}

std::string TestCore::text(plena_status (*op)(plena_instance*, char*, std::size_t*)) {
  std::size_t length = 0;
  EXPECT_EQ(op(instance_, nullptr, &length), PLENA_STATUS_BUFFER_TOO_SMALL);
  std::string out(length, '\0');
  EXPECT_EQ(op(instance_, out.data(), &length), PLENA_STATUS_OK);
  // The length includes the closing zero: {"frame":0,"tick":0} has 20 characters and reports 21.
  out.resize(length > 0 ? length - 1 : 0);
  return out;
}

std::vector<std::uint8_t> TestCore::state() {
  std::size_t size = 0;
  EXPECT_EQ(api().state_size(instance_, &size), PLENA_STATUS_OK);
  std::vector<std::uint8_t> bytes(size);
  std::size_t written = 0;
  EXPECT_EQ(api().save_state(instance_, bytes.data(), bytes.size(), &written), PLENA_STATUS_OK);
  EXPECT_EQ(written, size);
  return bytes;
}

plena_status TestCore::load(const std::vector<std::uint8_t>& bytes) {
  return api().load_state(instance_, bytes.data(), bytes.size());
}

plena_status TestCore::set_option(const char* id, const char* json) {
  // Starts at a value that is neither 0 nor 1, so the check below proves that a successful call
  // wrote it.
  std::uint8_t flag = 0xAA;
  const plena_status status = api().set_option(instance_, id, json, &flag);
  if (status == PLENA_STATUS_OK) {
    EXPECT_EQ(flag, 0);
  }
  return status;
}

plena_status TestCore::run_frames(int count) {
  for (int i = 0; i < count; ++i) {
    if (const plena_status status = api().run_frame(instance_); status != PLENA_STATUS_OK) {
      return status;
    }
  }
  return PLENA_STATUS_OK;
}

std::uint32_t TestCore::picture_crc() {
  plena_video_frame frame{};
  EXPECT_EQ(api().video(instance_, &frame), PLENA_STATUS_OK);
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(frame.pixels), static_cast<uInt>(frame.pitch * frame.height)));
}

std::uint32_t TestCore::pixel(std::uint32_t x, std::uint32_t y) {
  plena_video_frame frame{};
  EXPECT_EQ(api().video(instance_, &frame), PLENA_STATUS_OK);
  // Indexes by width, so it relies on rows without padding: (160, 120) is 120 * 320 + 160 = 38560.
  return frame.pixels[y * frame.width + x];
}

}  // namespace plena::cores::test
