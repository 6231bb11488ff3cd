#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace duskrun {
namespace {

TEST(Event, HandlersRunInTheOrderTheyWereAdded) {
  Event<int> event;
  std::vector<std::string> calls;
  event.add([&](int v) { calls.push_back("a" + std::to_string(v)); });
  event.add([&](int v) { calls.push_back("b" + std::to_string(v)); });
  event.add([&](int v) { calls.push_back("c" + std::to_string(v)); });
  event(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1"}));
}

TEST(Event, RemovalDuringDispatchIsSafeAndTakesEffectAtOnce) {
  Event<> event;
  std::vector<std::string> calls;
  EventToken b = 0, c = 0;
  int self = 0;
  event.add([&] {
    calls.push_back("a");
    event.remove(c); // a later handler removed mid-dispatch is not called
  });
  b = event.add([&] {
    calls.push_back("b");
    event.remove(b); // a handler removing itself
  });
  c = event.add([&] { calls.push_back("c"); });
  event.add([&] {
    calls.push_back("d");
    if (self++ == 0) event.add([&] { calls.push_back("late"); }); // waits for the next dispatch
  });
  event();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "d"}));
  calls.clear();
  event();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "d", "late"}));
  EXPECT_EQ(event.size(), 3u);
}

TEST(Event, RemoveByKeyDropsEveryHandlerOfThatListener) {
  Event<> event;
  int listenerA = 0, listenerB = 0;
  int hits = 0;
  event.add([&] { hits += 1; }, &listenerA);
  event.add([&] { hits += 10; }, &listenerB);
  event.add([&] { hits += 100; }, &listenerA);
  event.removeKey(&listenerA);
  event();
  EXPECT_EQ(hits, 10);
}

} // namespace
} // namespace duskrun
