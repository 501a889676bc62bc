/*
 * Runs CoreHost against function tables built by sdk::CoreAdapter for two fake families, one with
 * the optional features and one without, so the host and the adapter are checked together. A test
 * registers an entry function, creates a machine from the first record and talks to it through the
 * host. Expected answers come from state planted straight in the fake machine behind
 * host.instance. The fixture shares the records, the context and the host, and destroys the
 * instance at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/fake_family.hpp"
#include "session/core_host.hpp"

// The host against tables made by the SDK's adapter, as every built-in core is.
namespace plena {
namespace {

MachineDefinition definition_of(std::string id) {
  MachineDefinition definition;
  definition.id = std::move(id);
  return definition;
}

using Full = sdk::CoreAdapter<sdk::fake::FullFamily>;
using Bare = sdk::CoreAdapter<sdk::fake::BareFamily>;

const plena_core_api* full_entry() { return Full::api(); }
const plena_core_api* bare_entry() { return Bare::api(); }

class AdapterCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { context = make_host_context({}, "", "", "", {PLENA_PIXEL_XRGB8888}); }
  // The instance goes back to the table that made it; tests that stop at registration or at a
  // refused creation leave it null and have nothing to destroy.
  void TearDown() override {
    if (host.instance != nullptr) host.core->table->destroy(host.instance);
  }
  // Has to run before machine() or a call on host, which need the instance it stores. cores[0] is
  // the new record because the fixture's list starts empty.
  void start(plena_core_entry_fn entry) {
    ASSERT_TRUE(register_core(cores, entry).has_value());
    auto made = CoreHost::create(cores[0], "fake-a", nlohmann::json::object(), &context);
    ASSERT_TRUE(made.has_value()) << made.error().message;
    host = *made;
  }
  // F must be the family whose entry went to start(): the caller picks the type, the instance is
  // not asked.
  template <class F>
  typename F::Machine& machine() {
    return sdk::fake::machine_of<F>(host.instance);
  }

  std::vector<CoreRecord> cores;
  HostContext context;
  CoreHost host;
};

// Both families register as "fake", so the second one is refused though its entry function is
// another.
TEST_F(AdapterCoreTest, AdapterTablesPassRegistrationOnce) {
  ASSERT_TRUE(register_core(cores, full_entry).has_value());
  EXPECT_EQ(cores[0].version, "9.9.9");
  auto again = register_core(cores, bare_entry);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message, "core repetido: fake");
}

TEST_F(AdapterCoreTest, CreateFailuresKeepTheCoresText) {
  ASSERT_TRUE(register_core(cores, full_entry).has_value());
  auto refused = CoreHost::create(cores[0], "fake-a", {{"tone", 1}}, &context);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, ErrorKind::invalid_argument);
  EXPECT_EQ(refused.error().message, "definicion: /tone: fuera de rango");

  // The arguments are valid this time, so the refusal can only come from the missing pixel format.
  context.pixel_formats.clear();
  auto no_format = CoreHost::create(cores[0], "fake-a", nlohmann::json::object(), &context);
  ASSERT_FALSE(no_format.has_value());
  EXPECT_EQ(no_format.error().kind, ErrorKind::unsupported);
  EXPECT_EQ(no_format.error().message, "el programa no acepta el formato XRGB8888");
}

TEST_F(AdapterCoreTest, TwoCallAnswersOfTheAdapter) {
  start(full_entry);
  auto info = CoreHost::machine_info(cores[0], definition_of("fake-b"));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ((*info)["id"], "fake-b");

  machine<sdk::fake::FullFamily>().text = R"([{"kind":"header","name":"JUEGO","bytes":19}])";
  auto blocks = host.media_blocks(0);
  ASSERT_TRUE(blocks.has_value());
  ASSERT_EQ(blocks->size(), 1u);
  EXPECT_EQ((*blocks)[0].name, "JUEGO");

  machine<sdk::fake::FullFamily>().medium = {9, 8, 7};
  auto saved = host.media_save(0);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, (std::vector<uint8_t>{9, 8, 7}));
  // An empty medium is a success with no bytes, not an error.
  machine<sdk::fake::FullFamily>().medium.clear();
  auto empty = host.media_save(0);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());

  auto state = host.save_state();
  ASSERT_TRUE(state.has_value());
  EXPECT_FALSE(state->empty());
  auto flagged = host.set_option("flag", true);
  ASSERT_TRUE(flagged.has_value());
  EXPECT_TRUE(*flagged);
}

TEST_F(AdapterCoreTest, MissingFeaturesAreUnsupported) {
  start(bare_entry);
  auto listing = host.basic_list();
  ASSERT_FALSE(listing.has_value());
  EXPECT_EQ(listing.error().kind, ErrorKind::unsupported);
  EXPECT_EQ(listing.error().message, "la maquina no tiene BASIC");
  auto typed = host.type_text("RUN");
  ASSERT_FALSE(typed.has_value());
  EXPECT_EQ(typed.error().message, "la maquina no acepta texto tipeado");
}

TEST_F(AdapterCoreTest, LoadRefusalsKeepTheirKind) {
  start(full_entry);
  auto refused = host.load_content(Content{PLENA_MEDIA_TAPE, "mal.nada", {1}, {}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, ErrorKind::content_unrecognized);
  EXPECT_EQ(refused.error().message, "contenido no reconocido: 'mal.nada'");
  // An empty name with no bytes is accepted where an unknown name is refused.
  ASSERT_TRUE(host.load_content(Content{PLENA_MEDIA_TAPE, "", {}, {}}).has_value());
  EXPECT_EQ(machine<sdk::fake::FullFamily>().received.name, "");
}

}  // namespace
}  // namespace plena
