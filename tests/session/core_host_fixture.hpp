/*
 * Gives each test a host context and one registered fake core. A test calls start() when it wants
 * a running instance, then scripts that instance's answers through instance() or fail_with().
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/core_host.hpp"
#include "session/fake_core.hpp"

namespace plena::test {

// A registered fake core with one running instance of "fake-a".
class CoreHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(register_core(cores, test::fake_entry).has_value());
    context = make_host_context({}, "bios", "", "states", {1});
  }
  void TearDown() override {
    // The instance stays null when a test never calls start() or its create fails, and then there
    // is nothing to destroy.
    if (host.instance != nullptr) host.core->table->destroy(host.instance);
  }
  void start(nlohmann::json definition = nlohmann::json::object()) {
    auto made = CoreHost::create(cores[0], "fake-a", definition, &context);
    ASSERT_TRUE(made.has_value()) << made.error().message;
    host = *made;
  }
  test::FakeInstance& instance() { return fake(host.instance); }
  void fail_with(plena_status status, std::string text) {
    instance().status = status;
    instance().error_text = std::move(text);
  }

  // host.core points at cores[0], so registering another core after start() could leave it
  // dangling.
  std::vector<CoreRecord> cores;
  HostContext context;
  CoreHost host;
};

}  // namespace plena::test
