// Calls by operation name: any receiver may answer a message, but a call the object
// must answer and cannot is reported, once per object and operation.
#include "TestSupport.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>

namespace duskrun::test {
namespace {

class Bell : public Component {
public:
  int rung = 0;
  int lastArg = 0;
  void Ring(int times) {
    ++rung;
    lastArg = times;
  }
};
// Makes Ring reachable by name; without this entry the message would miss, though the method
// exists.
DUSKRUN_COMPONENT(Bell) { type.operation("Ring", &Bell::Ring); }

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  // Each search resumes behind the last match, so matches do not overlap; part must not be empty,
  // or the search would stay in place.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST(Messages, AMissIsLoggedOncePerObjectAndOperationAndOnlyWhereAnAnswerIsRequired) {
  Engine engine;
  LogCapture log;
  SceneObject* tower = engine.world().createObject("Tower");
  auto* bell = tower->addComponent<Bell>();
  SceneObject* hut = engine.world().createObject("Hut");

  EXPECT_TRUE(tower->sendRequired("Ring", OpArg(3)));
  EXPECT_EQ(bell->rung, 1);
  EXPECT_EQ(bell->lastArg, 3);
  EXPECT_EQ(hut->sendMessage("Ring", OpArg(1)), 0) << "any receiver may answer: none is no fault";
  EXPECT_EQ(log.text(), "");

  // Three rounds make each miss happen three times, yet one log line apiece is expected.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(tower->sendRequired("Toll"));
    EXPECT_FALSE(hut->sendRequired("Ring", OpArg(1)));
  }
  // The same object with another operation is reported anew, so the pair decides, not the object
  // alone.
  EXPECT_FALSE(tower->sendRequired("Chime"));
  EXPECT_EQ(occurrences(log.text(), "\"Tower\" has no component with the operation \"Toll\""), 1) << log.text();
  EXPECT_EQ(occurrences(log.text(), "\"Hut\" has no component with the operation \"Ring\""), 1) << log.text();
  EXPECT_EQ(occurrences(log.text(), "\"Tower\" has no component with the operation \"Chime\""), 1) << log.text();
  // None of the misses reached the bell: still the one ring from the start.
  EXPECT_EQ(bell->rung, 1);
}

} // namespace
} // namespace duskrun::test
