/*
 * Runs an EmulationSession against the fake core: a configuration is built and given to start,
 * commands go in through one queue and events come back through another. wait_for moves events
 * into `seen` up to the wanted one. The fixture never clears `seen`, so the helpers that search it
 * cover the whole test so far.
 */
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "session/core_host.hpp"
#include "session/emulation_session.hpp"
#include "session/session_fake_core.hpp"

namespace plena::test {

// A registered session fake core, a definition for it and a configuration to start a
// session with; the events a session posted are gathered in `seen`.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(register_core(cores, session_fake_entry).has_value());
    definition.id = "sfake-a";
    definition.core = "sfake";
    definition.refresh_hz = 50.0;
  }

  SessionConfig make_config(nlohmann::json document = nlohmann::json::object(), bool paused = true) {
    SessionConfig config;
    // The configuration points at `cores` and `definition` instead of holding copies, so neither
    // may go away, nor `cores` grow, while it is in use.
    config.core = &cores[0];
    config.definition = &definition;
    config.document = std::move(document);
    // The callback writes `log` under log_mutex, so a test that reads `log` while a session exists
    // takes the same mutex.
    config.logger = Logger{[this](LogLevel level, std::string_view text) {
                             std::lock_guard lock(log_mutex);
                             log.emplace_back(level, std::string(text));
                           },
                           LogLevel::debug};
    config.start_paused = paused;
    return config;
  }

  void start(SessionConfig config) { session = std::make_unique<EmulationSession>(std::move(config)); }

  void send(SessionCommand command) { ASSERT_TRUE(session->commands.push(std::move(command), 1000)); }

  // Takes events until one of kind Wanted has come (true) or five seconds passed.
  template <class Wanted>
  bool wait_for() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      for (SessionEvent& event : session->events.take_all()) {
        const bool found = std::holds_alternative<Wanted>(event);
        seen.push_back(std::move(event));
        if (found) return true;
      }
      // Looked at only after the queue has been emptied, so events that are already there count
      // even when the time is up.
      if (std::chrono::steady_clock::now() > until) return false;
      session->events.wait(20);
    }
  }

  template <class Kind>
  std::vector<Kind> seen_of() const {
    std::vector<Kind> found;
    for (const SessionEvent& event : seen) {
      if (const auto* e = std::get_if<Kind>(&event)) found.push_back(*e);
    }
    return found;
  }

  std::vector<std::size_t> seen_kinds() const {
    std::vector<std::size_t> kinds;
    for (const SessionEvent& event : seen) kinds.push_back(event.index());
    return kinds;
  }

  // Runs n frames and waits for them.
  events::RunFramesDone run_frames(uint64_t n, std::optional<uint64_t> stop_after_load = std::nullopt) {
    commands::RunFrames run;
    run.frames = n;
    run.stop_after_load = stop_after_load;
    send(run);
    EXPECT_TRUE(wait_for<events::RunFramesDone>());
    // `seen` keeps the results of earlier runs too; the last one is this run's, unless the wait
    // above timed out.
    const auto done = seen_of<events::RunFramesDone>();
    return done.empty() ? events::RunFramesDone{} : done.back();
  }

  std::vector<CoreRecord> cores;
  MachineDefinition definition;
  std::mutex log_mutex;
  std::vector<std::pair<LogLevel, std::string>> log;
  // Declared after what its configuration points at and logs to: members are destroyed in reverse
  // order, so the session goes first.
  std::unique_ptr<EmulationSession> session;
  std::vector<SessionEvent> seen;
};

}  // namespace plena::test
