#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

#include "session/audio_ring.hpp"
#include "session/event_queue.hpp"
#include "session/wake_signal.hpp"

namespace plena {
namespace {

// Long enough that a sleeper still asleep at its end means the wake-up was lost.
constexpr int64_t lost_wakeup_ns = 30'000'000'000;

TEST(WakeSignal, ARingAfterTheTicketEndsTheWaitAtOnce) {
  WakeSignal signal;
  const uint64_t ticket = signal.ticket();
  signal.notify();
  EXPECT_TRUE(signal.wait_for(ticket, lost_wakeup_ns));
  EXPECT_FALSE(signal.wait_for(signal.ticket(), 0));
}

TEST(WakeSignal, WithoutARingTheWaitEndsAtItsTimeOut) {
  WakeSignal signal;
  signal.notify();  // before the ticket: does not count
  EXPECT_FALSE(signal.wait_for(signal.ticket(), 2'000'000));
}

TEST(WakeSignal, ASleeperOnAnotherThreadIsWoken) {
  WakeSignal signal;
  for (int round = 0; round < 50; ++round) {
    const uint64_t ticket = signal.ticket();
    std::jthread ringer([&] { signal.notify(); });
    EXPECT_TRUE(signal.wait_for(ticket, lost_wakeup_ns)) << round;
  }
}

TEST(WakeSignal, AudioWritesAndQueuedEventsRingTheReader) {
  WakeSignal signal;
  auto ring = std::make_unique<AudioRing>(&signal);
  ring->set_format(1000, 2, 100);
  EventQueue events(8, &signal);
  std::stop_source stop;

  uint64_t ticket = signal.ticket();
  std::jthread writer([&] { ring->push(std::vector<int16_t>(60, 1), 0, stop.get_token()); });
  EXPECT_TRUE(signal.wait_for(ticket, lost_wakeup_ns));
  writer.join();
  std::vector<int16_t> out(64);
  EXPECT_EQ(ring->read(out), 60u);

  ticket = signal.ticket();
  std::jthread poster([&] { events.push(events::Paused{}); });
  EXPECT_TRUE(signal.wait_for(ticket, lost_wakeup_ns));
  poster.join();
  EXPECT_EQ(events.take_all().size(), 1u);

  // The reader is left asleep while the ring holds less than a quarter of its limit
  // (200 samples here), and by a push that writes nothing.
  ticket = signal.ticket();
  ring->push(std::vector<int16_t>(40, 1), 0, stop.get_token());
  EXPECT_FALSE(signal.wait_for(ticket, 0));
  ring->push(std::vector<int16_t>(10, 1), 0, stop.get_token());
  EXPECT_TRUE(signal.wait_for(ticket, 0));
  auto silent = std::make_unique<AudioRing>(&signal);
  ticket = signal.ticket();
  silent->push(std::vector<int16_t>(20, 1), 0, stop.get_token());
  EXPECT_FALSE(signal.wait_for(ticket, 0));
}

TEST(WakeSignal, AWriterWaitingForRoomGoesOnWhenTheReaderFreesIt) {
  auto ring = std::make_unique<AudioRing>();
  ring->set_format(1000, 1, 10);  // limit of 10 samples
  std::stop_source stop;
  ASSERT_EQ(ring->push(std::vector<int16_t>(10, 1), 0, stop.get_token()).dropped, 0u);
  // Each of the writer's waits ends when the reader takes samples, so the frame goes in
  // whole long before its tries run out.
  std::jthread reader([&] {
    std::vector<int16_t> out(4);
    uint64_t taken = 0;
    while (taken < 20) taken += ring->read(out);
  });
  const auto result = ring->push(std::vector<int16_t>(10, 2), 1'000'000, stop.get_token());
  reader.join();
  EXPECT_EQ(result.dropped, 0u);
  EXPECT_FALSE(result.overrun);
}

}  // namespace
}  // namespace plena
