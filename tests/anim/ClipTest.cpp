// Clips: frames by time, events that are never lost or doubled, property curves.
#include "tests/anim/AnimTestSupport.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace duskrun::test {
namespace {

const char* kOneState = R"({"type": "AnimatorController", "states": [{"name": "Play"}]})";

// A one-second loop with an attack event every quarter second.
const char* kQuarterEvents = R"({
  "type": "AnimationClip", "length": 1.0, "loop": true,
  "events": [
    {"time": 0.75, "function": "EvtAttack", "int": 3},
    {"time": 0.0, "function": "EvtAttack", "int": 0},
    {"time": 0.25, "function": "EvtAttack", "int": 1},
    {"time": 0.5, "function": "EvtAttack", "int": 2}
  ]})";

// The log keeps a plain pointer to this struct's own journal, so a rig has to stay where it was
// built: a copy's log would go on writing into the first rig's journal.
struct EventRig {
  // The clip plays in the state "Play".
  explicit EventRig(const char* clipJson, const char* controllerJson = kOneState) {
    useGameContent();
    animator = rig.animated(controllerFrom(controllerJson, {{"Play", clipFrom(clipJson)}}));
    // The log goes on the animator's own object, which is where the clip's events look for a
    // component that answers them.
    log = animator->object().addComponent<EventLog>();
    log->journal = &journal;
  }
  std::vector<std::string> journal; // outlives the engine
  AnimRig rig;
  Animator* animator = nullptr;
  EventLog* log = nullptr;
};

// Builds the lines an unlabelled EventLog writes, with each event's "int" as the argument:
// attacks({0, 1}) gives "log:EvtAttack(0)" and "log:EvtAttack(1)".
std::vector<std::string> attacks(std::initializer_list<int> order) {
  std::vector<std::string> out;
  for (int i : order) out.push_back("log:EvtAttack(" + std::to_string(i) + ")");
  return out;
}

TEST(ClipEvents, EachEventOncePerLoopAtEveryFrameRate) {
  for (int fps : {30, 60, 144}) {
    SCOPED_TRACE(fps);
    // A new rig for each rate starts with an empty journal and the clip at time 0. The runs take
    // 87, 174 and 417 frames; the last ends at 417 / 144 = 2.896 s. All three therefore stop after
    // the event at 2.75 and before the one at 3.
    EventRig r(kQuarterEvents);
    // 2.9 s: three passes over 0, 0.25, 0.5 and 0.75 (the fourth pass starts at 3).
    r.rig.frames(static_cast<int>(2.9 * fps), 1.0 / fps);
    EXPECT_EQ(r.journal, attacks({0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}));
  }
}

TEST(ClipEvents, AFrameThatJumpsOverSeveralLoopsCallsEveryOccurrenceInOrder) {
  EventRig r(kQuarterEvents);
  r.animator->step(0.3f);
  // The first step reached 0.3 and called 0 and 1. This one runs to 2.6 and owes nine calls: 2 and
  // 3 of the first pass, the whole second pass, then 0, 1 and 2 of the third. The zero step and
  // the step to 2.61 after it pass no event time, so they must add nothing.
  r.animator->step(2.3f);
  r.animator->step(0.0f);
  r.animator->step(0.01f);
  EXPECT_EQ(r.journal, attacks({0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2}));
}

TEST(ClipEvents, EventsOnTheFrameBoundaryAreNeitherLostNorDoubled) {
  // Steps that land exactly on event times, in binary-exact quarters; a clip that
  // plays once reaches its end and stays there.
  const struct {
    const char* name;
    bool loop;
    // Eight quarter steps end at 2.0. The loop calls two full passes and also the event at the
    // start of the third, because an event exactly on the time reached belongs to that step.
    // Played once, the clip is at its end after four steps and the other four stay silent.
    std::vector<std::string> expected;
  } cases[] = {{"looping", true, attacks({0, 1, 2, 3, 0, 1, 2, 3, 0})},
               {"playing once", false, attacks({0, 1, 2, 3})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string clip = kQuarterEvents;
    const std::string looping = "\"loop\": true";
    // The search text must match the clip's spelling, including the single space. If it is not
    // found, replace gets npos as its position and throws std::out_of_range.
    if (!c.loop) clip.replace(clip.find(looping), looping.size(), "\"loop\": false");
    EventRig r(clip.c_str());
    for (int i = 0; i < 8; ++i) r.animator->step(0.25f);
    EXPECT_EQ(r.journal, c.expected);
  }
}

TEST(ClipEvents, AClipThatPlaysOnceCallsItsEventsOnce) {
  EventRig r(R"({"type": "AnimationClip", "length": 0.5, "loop": false,
                 "events": [{"time": 0.2, "function": "EvtMark", "string": "hit"},
                            {"time": 0.5, "function": "EvtPing"}]})");
  // The second event lies exactly on the clip's length and must still be called. The remaining 1.5
  // s check that holding the end does not call it again.
  r.rig.seconds(2.0);
  EXPECT_EQ(r.journal, (std::vector<std::string>{"log:EvtMark(hit)", "log:EvtPing"}));
}

TEST(ClipEvents, EveryComponentWithTheOperationHearsIt) {
  EventRig r(R"({"type": "AnimationClip", "length": 1, "events": [{"time": 0.1, "function": "EvtPing"}]})");
  // Both logs write into one journal, so the expected list also fixes the order: the component
  // added first hears the event first.
  auto* second = r.animator->object().addComponent<EventLog>();
  second->journal = &r.journal;
  second->label = "second";
  r.rig.seconds(0.2);
  EXPECT_EQ(r.journal, (std::vector<std::string>{"log:EvtPing", "second:EvtPing"}));
}

TEST(ClipEvents, AnEventThatSwitchesTheObjectOffEndsTheFramesEvents) {
  EventRig r(R"({"type": "AnimationClip", "length": 1,
                 "events": [{"time": 0.1, "function": "EvtSwitchOff"}, {"time": 0.15, "function": "EvtPing"}]})");
  // One step passes both 0.1 and 0.15, so the ping is already due when the first event switches
  // the object off. Two smaller steps would not test that the rest of the frame is dropped.
  r.animator->step(0.5f);
  EXPECT_EQ(r.journal, (std::vector<std::string>{"log:EvtSwitchOff"}));
}

TEST(ClipEvents, AnEventThatPlaysAnotherStateEndsTheOldStatesEvents) {
  EventRig r(R"({"type": "AnimationClip", "length": 1,
                 "events": [{"time": 0.1, "function": "EvtPlay", "string": "Other"},
                            {"time": 0.15, "function": "EvtPing"}]})",
             R"({"type": "AnimatorController", "states": [{"name": "Play"}, {"name": "Other"}]})");
  r.animator->step(0.5f);
  EXPECT_EQ(r.journal, (std::vector<std::string>{"log:EvtPlay(Other)"}));
  // The new state is current as soon as the step returns; no further frame is needed for the
  // switch.
  EXPECT_EQ(r.animator->currentState().name, "Other");
}

TEST(ClipEvents, AnEventNobodyAnswersIsReportedOnce) {
  EventRig r(R"({"type": "AnimationClip", "length": 1, "events": [{"time": 0.1, "function": "EvtNobody"}]})");
  LogCapture log;
  r.rig.seconds(2.5);
  const std::string& text = log.text();
  const size_t first = text.find("EvtNobody");
  ASSERT_NE(first, std::string::npos);
  // The search resumes one character after the first match, so a second mention fails the test
  // even if it stands in the same log line.
  EXPECT_EQ(text.find("EvtNobody", first + 1), std::string::npos);
}

TEST(ClipFrames, SpritesFollowTheClipsTime) {
  useGameContent();
  AnimRig rig;
  auto run = AnimationClip::load("hero0/run");
  ASSERT_NE(run, nullptr);
  ASSERT_EQ(run->sprites.size(), 8u);
  Animator* animator = rig.animated(controllerFrom(kOneState, {{"Play", run}}));
  auto* frames = animator->object().addComponent<FrameLog>();
  // 16 frames a second, a stride every half second; halfway through each frame so
  // rounding cannot decide.
  struct At {
    // Time since the clip started, not the length of a step.
    float time;
    const char* frame;
  };
  // Times 16 these are 0.48, 1.504 and 7.52, so frames 0, 1 and 7 show. The stride's 8 frames last
  // 0.5 s, so 0.53 and 0.97 wrap to 0.03 and 0.47 and show frames 0 and 7 again.
  const At checks[] = {{0.03f, "hero0/run/0"},
                       {0.094f, "hero0/run/1"},
                       {0.47f, "hero0/run/7"},
                       {0.53f, "hero0/run/0"},
                       {0.97f, "hero0/run/7"}};
  float played = 0.0f;
  for (const At& at : checks) {
    // The step is the distance from the previous check, so the table has to stay in ascending
    // order.
    animator->step(at.time - played);
    played = at.time;
    ASSERT_FALSE(frames->shown.empty());
    EXPECT_EQ(frames->shown.back(), at.frame) << "at " << at.time;
  }
  EXPECT_TRUE(Content::instance().errors().empty());
}

TEST(ClipFrames, ExplicitFrameTimesAndAHeldLastFrame) {
  useGameContent();
  // The frames are written latest first, so the lookups below also need them put in order of time.
  auto clip = clipFrom(R"({"type": "AnimationClip", "loop": false, "length": 1.0,
    "frames": [{"time": 0.6, "sprite": "hero1/fall/1"}, {"time": 0, "sprite": "hero1/fall/0"}]})");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->spriteAt(clip->localTime(0.59))->frame->name, "hero1/fall/0");
  EXPECT_EQ(clip->spriteAt(clip->localTime(0.61))->frame->name, "hero1/fall/1");
  // Long after the end, a clip that does not loop keeps the time at its length, which shows the
  // last frame.
  EXPECT_EQ(clip->spriteAt(clip->localTime(7.0))->frame->name, "hero1/fall/1");
}

TEST(ClipCurves, MoveAndSwitchChildren) {
  useGameContent();
  // The sword's height runs in a straight line of slope 2, since both tangents equal the slope
  // between the keys. The glow's stepped curve holds 0 until 0.5 and then becomes 1, which the
  // "active" property takes as off and on.
  auto clip = clipFrom(R"({"type": "AnimationClip", "length": 1.0, "loop": false, "curves": [
    {"path": "Sword", "property": "position.y", "curve": {"keys": [[0, 0, 2, 2], [1, 2, 2, 2]]}},
    {"path": "Sword", "property": "scale.x", "curve": {"keys": [[0, 1], [1, 1]]}},
    {"path": "Sword/Glow", "property": "active", "curve": {"keys": [[0, 0, "step", "step"], [0.5, 1, "step", "step"]]}}
  ]})");
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(Content::instance().errors().empty());
  AnimRig rig;
  Animator* animator = rig.animated(controllerFrom(kOneState, {{"Play", clip}}));
  // The children are made after the animator is set up, and the curve paths must still find them
  // by name, starting from the animator's object.
  SceneObject* sword = rig.engine.world().createObject("Sword", &animator->object());
  SceneObject* glow = rig.engine.world().createObject("Glow", sword);
  animator->step(0.25f);
  EXPECT_NEAR(sword->transform().localPosition().y, 0.5f, 1e-5f);
  EXPECT_FALSE(glow->activeSelf());
  // Clip time is now 0.75: the height is 2 * 0.75 = 1.5, and the glow's step at 0.5 has been
  // passed.
  animator->step(0.5f);
  EXPECT_NEAR(sword->transform().localPosition().y, 1.5f, 1e-5f);
  EXPECT_TRUE(glow->activeSelf());
}

TEST(ClipLoading, MalformedClipsAreReportedAndKeepWhatIsUsable) {
  struct Case {
    const char* json;
    // A piece of the message expected as the first reported error.
    const char* complaint;
  };
  const Case cases[] = {
      {R"({"type": "AnimationClip", "frames": ["hero0/idle/0"]})", "needs \"fps\""},
      {R"({"type": "AnimationClip", "fps": 10, "frames": ["hero0/idle/0", "hero0/nothing"]})", "no frame"},
      {R"({"type": "AnimationClip", "events": [{"time": -1, "function": "EvtPing"}]})", "time from 0"},
      {R"({"type": "AnimationClip", "length": 1, "events": [{"time": 2, "function": "EvtPing"}]})", "past the clip"},
      {R"({"type": "AnimationClip", "curves": [{"property": "colour", "curve": [[0, 1]]}]})", "needs a property"},
      {R"({"type": "AnimationClip", "sheetClip": "hero0/dance"})", "names no sheet clip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    useGameContent();
    auto clip = clipFrom(c.json);
    ASSERT_NE(clip, nullptr) << "a damaged clip still loads";
    // This must stop the test when the list is empty, because front() below needs at least one
    // entry.
    ASSERT_FALSE(Content::instance().errors().empty());
    EXPECT_NE(Content::instance().errors().front().find(c.complaint), std::string::npos)
        << Content::instance().errors().front();
  }
  useGameContent();
  // Content of another type and a missing file give no clip at all, unlike the damaged clips
  // above, which load with what is left of them.
  EXPECT_EQ(clipFrom(R"({"type": "SpriteSheet"})"), nullptr);
  EXPECT_EQ(AnimationClip::load("anim/NoSuchClip"), nullptr);
  EXPECT_FALSE(Content::instance().errors().empty());
}

} // namespace
} // namespace duskrun::test
