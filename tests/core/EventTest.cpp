/*
 * Checks how an event and its connections share the life of a handler. Adding a handler returns a
 * connection, and the handler stays only while that connection is held, so each test keeps its
 * connections in locals or members. Dispatch runs handlers in the order of adding, and several
 * tests change the list from inside a running handler: removing, adding, clearing, even destroying
 * the event. Journals and hit counters, captured by reference, show which handlers ran.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace duskrun {
namespace {

TEST(Event, HandlersRunInTheOrderTheyWereAdded) {
  Event<int> event;
  std::vector<std::string> calls;
  EventConnections kept;
  kept.add(event.add([&](int v) { calls.push_back("a" + std::to_string(v)); }));
  kept.add(event.add([&](int v) { calls.push_back("b" + std::to_string(v)); }));
  kept.add(event.add([&](int v) { calls.push_back("c" + std::to_string(v)); }));
  event(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1"}));
}

TEST(Event, RemovalDuringDispatchIsSafeAndTakesEffectAtOnce) {
  Event<> event;
  std::vector<std::string> calls;
  EventConnection a, b, c, d, late;
  int self = 0;
  a = event.add([&] {
    calls.push_back("a");
    c.disconnect(); // a later handler removed mid-dispatch is not called
  });
  b = event.add([&] {
    calls.push_back("b");
    b.disconnect(); // a handler removing itself
  });
  c = event.add([&] { calls.push_back("c"); });
  d = event.add([&] {
    calls.push_back("d");
    // self++ is 0 only in the first dispatch, so late is connected once rather than replaced in
    // the second.
    if (self++ == 0) late = event.add([&] { calls.push_back("late"); }); // waits for the next dispatch
  });
  event();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "d"}));
  calls.clear();
  event();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "d", "late"}));
  // a, d and late remain; b and c were disconnected during the first dispatch.
  EXPECT_EQ(event.size(), 3u);
}

// The way a component subscribes: the connection is a member, and whatever ends the
// member (the subscriber destroyed, the connection replaced or moved away) ends the
// handler with it.
TEST(Event, AHandlerLivesExactlyAsLongAsItsConnection) {
  Event<> event;
  int hits = 0;
  struct Subscriber {
    EventConnection connection;
  };
  auto subscriber = std::make_unique<Subscriber>();
  subscriber->connection = event.add([&] { ++hits; });
  EXPECT_EQ(event.size(), 1u);
  EXPECT_TRUE(subscriber->connection.connected());

  EventConnection moved = std::move(subscriber->connection);
  EXPECT_FALSE(subscriber->connection.connected());
  subscriber.reset();
  event();
  EXPECT_EQ(hits, 1) << "moving a connection keeps its handler";

  // Only the new handler runs: 1 + 10 = 11. Had the old one stayed, hits would be 12.
  moved = event.add([&] { hits += 10; });
  event();
  EXPECT_EQ(hits, 11) << "replacing a connection ends the handler it held";
  EXPECT_EQ(event.size(), 1u);

  {
    EventConnections several;
    several.add(event.add([&] { hits += 100; }));
    several.add(event.add([&] { hits += 100; }));
    EXPECT_EQ(event.size(), 3u);
  }
  // Both 100s are gone with the block, so only the held handler adds: 11 + 10 = 21.
  event();
  EXPECT_EQ(hits, 21) << "a subscriber's connections end together";
  EXPECT_EQ(event.size(), 1u);
}

TEST(Event, ClearingDropsEveryHandlerAndItsConnectionsHoldNothing) {
  Event<> event;
  int hits = 0;
  EventConnection first = event.add([&] { ++hits; });
  EventConnection second = event.add([&] {
    ++hits;
    event.clear(); // the owner dropping everything from inside a handler
  });
  event();
  EXPECT_EQ(hits, 2);
  EXPECT_TRUE(event.empty());
  EXPECT_FALSE(first.connected());
  event();
  EXPECT_EQ(hits, 2);
  // The clear already emptied this connection, so disconnecting it does nothing.
  first.disconnect();
  EXPECT_TRUE(event.empty());
}

TEST(Event, AConnectionOutlivingItsEventIsHarmless) {
  EventConnection connection;
  {
    Event<int> event;
    connection = event.add([](int) {});
    EXPECT_TRUE(connection.connected());
  }
  EXPECT_FALSE(connection.connected());
  connection.disconnect();
}

TEST(Event, AHandlerMayDestroyTheEventsOwnerWhileItRuns) {
  struct Owner {
    Event<> event;
  };
  auto owner = std::make_unique<Owner>();
  std::vector<std::string> calls;
  EventConnection first = owner->event.add([&] {
    calls.push_back("first");
    // Destroys the event while its call is still on the stack. The handlers touch only locals of
    // the test, which outlive the owner; second still runs, whereas a disconnect in mid-dispatch
    // would have skipped it.
    owner.reset();
  });
  EventConnection second = owner->event.add([&] { calls.push_back("second"); });
  owner->event();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"})) << "the run ends as it began";
  EXPECT_FALSE(first.connected());
}

} // namespace
} // namespace duskrun
