// State machines: which transitions fire, what they use up, and what the current
// state reports.
#include "tests/anim/AnimTestSupport.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

namespace duskrun::test {
namespace {

// Idle, Run and Jump loop (one second each); Attack plays once (half a second) and
// goes back to Idle at its end; Hurt is reached from any state.
const char* kFighter = R"({
  "type": "AnimatorController",
  "parameters": [
    {"name": "Speed", "type": "Float"},
    {"name": "Grounded", "type": "Bool", "default": true},
    {"name": "SkillNo", "type": "Int"},
    {"name": "Attack", "type": "Trigger"},
    {"name": "Hurt", "type": "Trigger"},
    {"name": "AttackSpeed", "type": "Float", "default": 1}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "tag": "Grounded", "transitions": [
      {"to": "Run", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.1},
                                   {"parameter": "Grounded", "mode": "If"}]},
      {"to": "Jump", "conditions": [{"parameter": "Grounded", "mode": "IfNot"}]},
      {"to": "Attack", "conditions": [{"parameter": "Attack"}]},
      {"to": "Skill", "conditions": [{"parameter": "SkillNo", "mode": "Equals", "threshold": 2}]}
    ]},
    {"name": "Run", "tag": "Grounded", "transitions": [
      {"to": "Idle", "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 0.1}]}
    ]},
    {"name": "Jump", "tag": "Airborne", "transitions": [
      {"to": "Idle", "conditions": [{"parameter": "Grounded", "mode": "If"}]}
    ]},
    {"name": "Attack", "tag": "IsAttacking", "speedParameter": "AttackSpeed", "transitions": [
      {"to": "Idle", "exitTime": 1}
    ]},
    {"name": "Skill", "tag": "IsSkilling", "transitions": [
      {"to": "Idle", "exitTime": 1, "conditions": [{"parameter": "SkillNo", "mode": "NotEquals", "threshold": 2}]}
    ]},
    {"name": "Hurt", "transitions": [{"to": "Idle", "exitTime": 1}]}
  ],
  "anyState": [{"to": "Hurt", "conditions": [{"parameter": "Hurt"}]}]
})";

// Skill and Hurt are given no clip, so they last the default one second. Cases that wait for their
// exit times depend on that length.
std::shared_ptr<AnimatorController> fighter() {
  auto attack = clipFrom(R"({"type": "AnimationClip", "length": 0.5, "loop": false})", "attack");
  auto loop = clipFrom(R"({"type": "AnimationClip", "length": 1.0, "loop": true})", "loop");
  return controllerFrom(kFighter, {{"Idle", loop}, {"Run", loop}, {"Jump", loop}, {"Attack", attack}});
}

// One row of the table: play `start`, apply `set`, run for `seconds`, and compare the current
// state's name with `expected`.
struct TransitionCase {
  const char* name;
  const char* start;
  std::function<void(Animator&)> set;
  double seconds;
  const char* expected;
};

TEST(AnimatorTransitions, TableOfCases) {
  // At 60 frames a second, 0.05 s is three frames, enough for a plain condition to fire. The
  // attack rows sit on both sides of its half-second clip: 0.4 s is 24 frames and 0.55 s is 33. At
  // double speed, 0.3 s plays 0.6 s of the clip.
  const TransitionCase cases[] = {
      {"a float above its threshold starts the run", "Idle", [](Animator& a) { a.setFloat("Speed", 0.5f); }, 0.05,
       "Run"},
      {"a float on its threshold is not above it", "Idle", [](Animator& a) { a.setFloat("Speed", 0.1f); }, 0.05,
       "Idle"},
      {"every condition must hold", "Idle",
       [](Animator& a) {
         // Speed alone would allow Run, which stands first in Idle's list. The false Grounded
         // rules it out and satisfies Jump instead.
         a.setFloat("Speed", 1.0f);
         a.setBool("Grounded", false);
       },
       0.05, "Jump"},
      {"a float below its threshold stops the run", "Run", [](Animator& a) { a.setFloat("Speed", 0.0f); }, 0.05,
       "Idle"},
      {"a bool tested with IfNot", "Idle", [](Animator& a) { a.setBool("Grounded", false); }, 0.05, "Jump"},
      {"a trigger starts the attack", "Idle", [](Animator& a) { a.setTrigger("Attack"); }, 0.05, "Attack"},
      {"a reset trigger starts nothing", "Idle",
       [](Animator& a) {
         a.setTrigger("Attack");
         a.resetTrigger("Attack");
       },
       0.05, "Idle"},
      {"an attack holds until its exit time", "Attack", [](Animator&) {}, 0.4, "Attack"},
      {"an attack goes back at its exit time", "Attack", [](Animator&) {}, 0.55, "Idle"},
      {"the speed parameter shortens the attack", "Attack", [](Animator& a) { a.setFloat("AttackSpeed", 2.0f); }, 0.3,
       "Idle"},
      {"an int equal to the threshold", "Idle", [](Animator& a) { a.setInt("SkillNo", 2); }, 0.05, "Skill"},
      {"an int not equal to the threshold", "Idle", [](Animator& a) { a.setInt("SkillNo", 3); }, 0.05, "Idle"},
      {"exit time waits for its condition", "Skill", [](Animator& a) { a.setInt("SkillNo", 2); }, 1.5, "Skill"},
      {"exit time with its condition", "Skill", [](Animator& a) { a.setInt("SkillNo", 0); }, 1.05, "Idle"},
      {"any state reaches Hurt from the run", "Run",
       [](Animator& a) {
         // Keeps Run's own way back to Idle, taken below 0.1, from competing with the any-state
         // transition.
         a.setFloat("Speed", 1.0f);
         a.setTrigger("Hurt");
       },
       0.05, "Hurt"},
      {"any state reaches Hurt from the attack", "Attack", [](Animator& a) { a.setTrigger("Hurt"); }, 0.05, "Hurt"},
  };
  useGameContent();
  auto controller = fighter();
  ASSERT_NE(controller, nullptr);
  for (const TransitionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh rig per row keeps parameters and unused triggers from leaking into the next one. The
    // parsed controller can be shared because the state being played belongs to the animator.
    AnimRig rig;
    Animator* animator = rig.animated(controller);
    animator->play(c.start);
    // Applied after play() and before the first frame, so that frame already sees the new values.
    c.set(*animator);
    rig.seconds(c.seconds);
    EXPECT_EQ(animator->currentState().name, c.expected);
  }
}

TEST(AnimatorTransitions, TriggersAreUsedUpOnlyByTheTransitionThatTestsThem) {
  useGameContent();
  AnimRig rig;
  Animator* animator = rig.animated(fighter());
  animator->setFloat("Speed", 1.0f);
  rig.frames(1);
  ASSERT_EQ(animator->currentState().name, "Run");
  // Run has no way to attack: the trigger waits.
  animator->setTrigger("Attack");
  rig.frames(3);
  EXPECT_EQ(animator->currentState().name, "Run");
  // A trigger can be read with getBool, which shows that it is still set without using it up.
  EXPECT_TRUE(animator->getBool("Attack"));
  animator->setFloat("Speed", 0.0f);
  // A single frame takes a single transition here: Run goes to Idle, and the waiting trigger has
  // to wait for the next frame to start the attack.
  rig.frames(1);
  ASSERT_EQ(animator->currentState().name, "Idle");
  rig.frames(1);
  EXPECT_EQ(animator->currentState().name, "Attack");
  EXPECT_FALSE(animator->getBool("Attack")) << "the attack used it up";
  // Once the attack is over, nothing sends it round again.
  rig.seconds(1.0);
  EXPECT_EQ(animator->currentState().name, "Idle");
}

TEST(AnimatorTransitions, AnyStateDoesNotRestartTheStateItLeadsTo) {
  useGameContent();
  AnimRig rig;
  Animator* animator = rig.animated(fighter());
  animator->setTrigger("Hurt");
  rig.frames(1);
  ASSERT_EQ(animator->currentState().name, "Hurt");
  // Half of Hurt's one second, so its exit time is not reached and the state can change only
  // through the any-state transition.
  rig.seconds(0.5);
  animator->setTrigger("Hurt");
  rig.frames(1);
  EXPECT_EQ(animator->currentState().name, "Hurt");
  // About 0.52 is expected after the extra frame. A restart would have put the value back near
  // zero.
  EXPECT_GT(animator->currentState().normalizedTime, 0.45) << "not started over";
}

TEST(AnimatorTransitions, ExitTimeBelowOneComesRoundInEveryLoop) {
  useGameContent();
  auto loop = clipFrom(R"({"type": "AnimationClip", "length": 1.0})", "loop");
  auto controller = controllerFrom(R"({
    "type": "AnimatorController",
    "parameters": [{"name": "Go", "type": "Bool"}],
    "states": [
      {"name": "A", "transitions": [{"to": "B", "exitTime": 0.5, "conditions": [{"parameter": "Go"}]}]},
      {"name": "B"}
    ]})",
                                   {{"A", loop}});
  AnimRig rig;
  Animator* animator = rig.animated(controller);
  // The exit point at 0.5 goes by while Go is still false. The time is then 1.2, so a plain "past
  // 0.5" test would fire as soon as Go is set, while the rule checked here waits for 1.5.
  rig.seconds(1.2, 0.05);
  animator->setBool("Go", true);
  rig.seconds(0.2, 0.05);
  EXPECT_EQ(animator->currentState().name, "A") << "1.2 to 1.4: the loop's exit point is still ahead";
  // Three more steps of 0.05 carry the time from 1.4 to 1.55, just over the second loop's exit
  // point.
  rig.seconds(0.15, 0.05);
  EXPECT_EQ(animator->currentState().name, "B") << "taken at 1.5";
}

// A step that waits for its strike: the trigger set early is kept, and the transition
// fires in the step that plays past the event, with the event already called.
TEST(AnimatorTransitions, AfterEventWaitsForTheEventAndKeepsTheTrigger) {
  useGameContent();
  // EvtPing comes first to show that another event does not release the wait, and the second
  // EvtAttack shows that the first one is enough.
  auto swing = clipFrom(R"({"type": "AnimationClip", "length": 0.5, "loop": false,
    "events": [{"time": 0.1, "function": "EvtPing"}, {"time": 0.3, "function": "EvtAttack", "int": 0},
               {"time": 0.4, "function": "EvtAttack", "int": 1}]})",
                        "swing");
  // Rest catches a wait that never ends: A would go there at the end of the clip, and the check
  // for B would fail.
  auto controller = controllerFrom(R"({
    "type": "AnimatorController",
    "parameters": [{"name": "Next", "type": "Trigger"}],
    "states": [
      {"name": "A", "transitions": [{"to": "B", "afterEvent": "EvtAttack", "conditions": [{"parameter": "Next"}]},
                                    {"to": "Rest", "exitTime": 1}]},
      {"name": "B"},
      {"name": "Rest"}
    ]})",
                                   {{"A", swing}});
  ASSERT_TRUE(controller);
  struct Case {
    double setAt;     // seconds into A the trigger is set
    double arriveBy;  // B by this time
  };
  // The first case sets the trigger before the strike at 0.3 and must wait for it. The second sets
  // it at 0.35, when the strike has already played, so the very next step may leave.
  for (const Case c : {Case{0.02, 0.3}, Case{0.35, 0.36}}) {
    SCOPED_TRACE(c.setAt);
    AnimRig rig;
    Animator* animator = rig.animated(controller);
    std::vector<std::string> journal;
    auto* log = animator->object().addComponent<EventLog>();
    log->journal = &journal;
    rig.seconds(c.setAt, 0.01);
    animator->setTrigger("Next");
    double leftAt = -1.0;
    for (int i = 0; i < 60 && leftAt < 0.0; ++i) {
      rig.frames(1, 0.01);
      // The loop index counts from zero, so i + 1 steps have run since the trigger was set. In the
      // second case i is 0, which gives 0.35 + 0.01 = 0.36.
      if (animator->currentState().name != "A") leftAt = c.setAt + (i + 1) * 0.01;
      else EXPECT_TRUE(animator->getBool("Next")) << "kept while it waits";
    }
    EXPECT_EQ(animator->currentState().name, "B");
    // The tolerance is one step of 0.01 s plus a little for rounding.
    EXPECT_NEAR(leftAt, c.arriveBy, 0.011);
    ASSERT_FALSE(journal.empty());
    // Both cases leave A before 0.4, so the second strike must not appear in the journal.
    EXPECT_EQ(journal.back(), "log:EvtAttack(0)") << "the strike came first, and only the first counts";
  }
}

TEST(AnimatorTransitions, AfterEventIsReportedWhereItCannotWait) {
  useGameContent();
  // Has to exist before the parse below, because the reports are written while the document is
  // read.
  LogCapture log;
  // A sheet's clip carries no events.
  const char* text = R"({
    "type": "AnimatorController",
    "parameters": [{"name": "Go", "type": "Trigger"}],
    "states": [
      {"name": "A", "clip": "hero0/atk1", "transitions": [
        {"to": "B", "afterEvent": "EvtAttack", "conditions": [{"parameter": "Go"}]}]},
      {"name": "B"}
    ],
    "anyState": [{"to": "B", "afterEvent": "EvtPing", "conditions": [{"parameter": "Go"}]}]})";
  // Parsed directly and not through controllerFrom, so that the document name in the messages is
  // one the test chooses.
  auto controller = AnimatorController::parse(parseJson(text), "waits.json");
  ASSERT_TRUE(controller);
  EXPECT_TRUE(log.contains("waits.json: states.A.transitions[0].afterEvent")) << log.text();
  EXPECT_TRUE(log.contains("has no event \"EvtAttack\"")) << log.text();
  EXPECT_TRUE(log.contains("waits.json: anyState[0].afterEvent")) << log.text();
  // The unusable wait is removed and the transition itself stays, so its trigger condition alone
  // decides.
  EXPECT_TRUE(controller->states[0].transitions[0].afterEvent.empty()) << "an event it lacks never holds it back";
}

// A printf format: %s receives the interruption mode. Any other percent sign added to this text
// would have to be doubled.
const char* kFade = R"({
  "type": "AnimatorController",
  "parameters": [{"name": "Next", "type": "Trigger"}, {"name": "Cut", "type": "Trigger"}],
  "states": [
    {"name": "A", "transitions": [
      {"to": "B", "duration": 0.2, "interruption": "%s", "conditions": [{"parameter": "Next"}]},
      {"to": "C", "conditions": [{"parameter": "Cut"}]}
    ]},
    {"name": "B"},
    {"name": "C"}
  ]})";

TEST(AnimatorTransitions, CrossFadesAndTheirInterruptions) {
  struct Case {
    const char* source;
    const char* afterCut;
  };
  // Both rows raise Cut during the fade from A to B. "None" lets the fade finish in B, while
  // "Current" lets A's other transition take over and lead to C.
  const Case cases[] = {{"None", "B"}, {"Current", "C"}};
  useGameContent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    char json[1024];
    // snprintf cuts the text off at the buffer's size, so a longer kFade needs a larger buffer or
    // the JSON ends early.
    std::snprintf(json, sizeof json, kFade, c.source);
    AnimRig rig;
    Animator* animator = rig.animated(controllerFrom(json));
    animator->setTrigger("Next");
    rig.frames(1, 0.05);
    // One frame of 0.05 s is well inside the 0.2 fade. Until the fade ends, the state being left
    // is still the current one and the target is reported as the next.
    ASSERT_TRUE(animator->isInTransition());
    EXPECT_EQ(animator->currentState().name, "A");
    EXPECT_EQ(animator->nextState().name, "B");
    animator->setTrigger("Cut");
    rig.frames(1, 0.05);
    // Runs well past the rest of the fade, so both rows have settled. B has no transitions, so in
    // the first row the unused Cut trigger cannot move it on.
    rig.seconds(0.3, 0.05);
    EXPECT_FALSE(animator->isInTransition());
    EXPECT_EQ(animator->currentState().name, c.afterCut);
  }
}

TEST(AnimatorState, TagsAndNormalisedTime) {
  useGameContent();
  AnimRig rig;
  Animator* animator = rig.animated(fighter());
  // Read before any frame has run: the animator is already in its default state at time zero.
  AnimatorStateInfo info = animator->currentState();
  EXPECT_EQ(info.name, "Idle");
  EXPECT_TRUE(info.isTag("Grounded"));
  EXPECT_DOUBLE_EQ(info.normalizedTime, 0.0);
  rig.seconds(1.5, 0.05);
  info = animator->currentState();
  EXPECT_NEAR(info.normalizedTime, 1.5, 1e-6) << "loops count on past 1";
  animator->setFloat("AttackSpeed", 0.5f);
  animator->setTrigger("Attack");
  // This frame makes the transition and adds no time to Attack; the four that follow supply the
  // 0.2 s measured below.
  rig.frames(1, 0.05);
  rig.frames(4, 0.05);
  info = animator->currentState();
  EXPECT_TRUE(info.isTag("IsAttacking"));
  EXPECT_FALSE(info.isTag("Grounded"));
  EXPECT_NEAR(info.normalizedTime, 0.2, 1e-6) << "0.2 s at half speed: 0.1 s of a 0.5 s clip";
  animator->speed = 2.0f;
  // Two frames are 0.1 s. Times 0.5 from the parameter and 2 from the animator, that is again 0.1
  // s of clip, a further 0.2 of its length.
  rig.frames(2, 0.05);
  EXPECT_NEAR(animator->currentState().normalizedTime, 0.4, 1e-6) << "the animator's own speed multiplies";
}

TEST(AnimatorState, StartStateAndTimeSpreadACrowd) {
  useGameContent();
  AnimRig rig;
  SceneObject* object = rig.engine.world().createObject("crowd");
  // The object is off while the start values are set, so that the animator begins with them when
  // it is switched on. No frame is run before the checks. Run's clip is one second long, so 0.25 s
  // is also a quarter of it.
  object->setActive(false);
  auto* animator = object->addComponent<Animator>();
  animator->setController(fighter());
  animator->startState = "Run";
  animator->startTime = 0.25f;
  object->setActive(true);
  EXPECT_EQ(animator->currentState().name, "Run");
  EXPECT_NEAR(animator->currentState().normalizedTime, 0.25, 1e-6);
}

TEST(AnimatorParameters, DampedFloatEasesWithoutOvershootAtAnyFrameRate) {
  useGameContent();
  // Eases Speed from 0 towards 1 and returns where it got to. No engine frames are run: the easing
  // happens inside setFloat, driven by the dt passed to it.
  auto valueAfter = [](double seconds, double dt) {
    AnimRig rig;
    Animator* animator = rig.animated(fighter());
    float previous = 0.0f;
    bool monotonic = true;
    // Rounded to the nearest whole step: 0.1 s is 3 steps at 30 frames a second, 6 at 60 and 14 at
    // 144. The last covers only about 0.097 s, which the 0.03 tolerance below has to absorb.
    const int steps = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < steps; ++i) {
      animator->setFloat("Speed", 1.0f, 0.1f, static_cast<float>(dt));
      const float v = animator->getFloat("Speed");
      // Each step may neither fall back nor go past the target, and one bad step keeps the flag
      // false to the end.
      monotonic = monotonic && v >= previous && v <= 1.0f;
      previous = v;
    }
    EXPECT_TRUE(monotonic);
    return previous;
  };
  const float at30 = valueAfter(0.1, 1.0 / 30.0);
  const float at60 = valueAfter(0.1, 1.0 / 60.0);
  const float at144 = valueAfter(0.1, 1.0 / 144.0);
  EXPECT_GT(at60, 0.4f);
  EXPECT_LT(at60, 0.8f) << "eased, not set";
  EXPECT_NEAR(at30, at60, 0.03f);
  EXPECT_NEAR(at144, at60, 0.03f);
  EXPECT_GT(valueAfter(0.6, 1.0 / 60.0), 0.98f);

  AnimRig rig;
  Animator* animator = rig.animated(fighter());
  // Leaves an easing under way. If its motion survived the plain write that follows, the last
  // damped call, whose target equals the current value, would still move it.
  animator->setFloat("Speed", 1.0f, 0.1f, 0.05f);
  animator->setFloat("Speed", 0.25f);
  EXPECT_FLOAT_EQ(animator->getFloat("Speed"), 0.25f) << "an undamped write sets the value";
  animator->setFloat("Speed", 0.25f, 0.1f, 0.05f);
  EXPECT_FLOAT_EQ(animator->getFloat("Speed"), 0.25f) << "and stops the easing that ran before it";
}

TEST(AnimatorParameters, WrongNamesAndTypesAreReportedAndChangeNothing) {
  useGameContent();
  AnimRig rig;
  Animator* animator = rig.animated(fighter());
  LogCapture log;
  // Grounded is a Bool that starts true, so the check further down shows that the rejected write
  // did not alter it.
  animator->setFloat("Grounded", 3.0f);
  animator->setBool("Nope", true);
  EXPECT_TRUE(log.contains("\"Grounded\" is not a float"));
  EXPECT_TRUE(log.contains("no parameter \"Nope\""));
  EXPECT_TRUE(animator->getBool("Grounded"));
  EXPECT_TRUE(animator->hasParameter("SkillNo"));
  EXPECT_FALSE(animator->hasParameter("Nope"));
}

// --- state hooks ------------------------------------------------------------------------

std::vector<std::string>* gHookJournal = nullptr;

// Writes its calls to the shared journal, prefixed with the label its state's JSON gave it.
// Updates are counted per hook but only the first is written; the total appears in the exit entry,
// so the journal stays short and still proves the count.
class JournalHook : public StateHook {
public:
  std::string label;
  int updates = 0;
  void note(const std::string& what) {
    // Without a journal the hook stays silent, so other tests can use controllers that contain it.
    if (gHookJournal) gHookJournal->push_back(label + "." + what);
  }
  void onStateEnter(Animator&, const AnimatorStateInfo& state) override { note("enter:" + state.name); }
  void onStateUpdate(Animator&, const AnimatorStateInfo&) override {
    if (++updates == 1) note("update");
  }
  void onStateExit(Animator&, const AnimatorStateInfo& state) override {
    note("exit:" + state.name + ":" + std::to_string(updates));
  }
};

// The registered type name and field name are what the JSON below refers to, so renaming either
// one here means changing those documents too.
DUSKRUN_STATE_HOOK(JournalHook) { type.field("label", &JournalHook::label); }

TEST(StateHooks, EnterUpdateAndExitWithTheirOwnFieldsPerState) {
  std::vector<std::string> journal;
  gHookJournal = &journal;
  useGameContent();
  auto controller = controllerFrom(R"({
    "type": "AnimatorController",
    "parameters": [{"name": "Go", "type": "Trigger"}],
    "states": [
      {"name": "Combo1", "hooks": [{"type": "JournalHook", "label": "first"}],
       "transitions": [{"to": "Combo2", "conditions": [{"parameter": "Go"}]}]},
      {"name": "Combo2", "hooks": [{"type": "JournalHook", "label": "second"}]}
    ]})");
  ASSERT_NE(controller, nullptr);
  {
    // The inner scope destroys the rig while the journal is still connected. The expected list
    // ends with an update, so tearing down must not report any exits.
    AnimRig rig;
    // The two animators share one controller. Had they shared its hooks as well, their updates
    // would be added together and the exit would not report 4.
    Animator* a = rig.animated(controller, "a");
    Animator* b = rig.animated(controller, "b");
    rig.frames(3);
    a->setTrigger("Go");
    rig.frames(2);
    EXPECT_EQ(a->currentState().name, "Combo2");
    EXPECT_EQ(b->currentState().name, "Combo1");
  }
  // The journal is a local of this test, so the global pointer must be dropped before it goes out
  // of scope.
  gHookJournal = nullptr;
  // Two animators enter Combo1, each with its own hook; only the first goes on, after
  // the fourth update of its hook.
  const std::vector<std::string> expected = {"first.enter:Combo1", "first.update",        "first.enter:Combo1",
                                             "first.update",       "first.exit:Combo1:4", "second.enter:Combo2",
                                             "second.update"};
  // The order matters too: in the first frame, one animator enters and updates before the other
  // enters.
  EXPECT_EQ(journal, expected);
}

TEST(AnimatorControllerDocument, MembersOfTheWrongKindAreReportedNotThrown) {
  useGameContent();
  // Each row puts a wrong kind of JSON value in one place, such as a number for a type or an array
  // for a name, and gives a part of the message that must name the problem.
  const struct {
    const char* json;
    const char* report;
  } cases[] = {
      {R"({"type": 7})", "type: is not an animator controller"},
      {R"({"type": "AnimatorController", "states": [5, {"name": "A"}]})", "states[0]: needs a name of its own"},
      {R"({"type": "AnimatorController", "states": [{"name": ["A"]}]})", "states[0]: needs a name of its own"},
      {R"({"type": "AnimatorController", "states": [{"name": "A", "transitions": [{"to": 5}]}]})", "no state"},
      {R"({"type": "AnimatorController", "parameters": [{"name": "p", "type": "Bool"}],
          "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": [1], "mode": "If"}]}]}]})",
       "conditions[0]"},
      {R"({"type": "AnimatorController", "states": [{"name": "A", "hooks": [{"type": {}}]}]})", "no state hook type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Errors accumulate in the shared Content instance, so without this a row could pass on a
    // message left by an earlier one.
    Content::instance().clearErrors();
    EXPECT_NO_THROW(AnimatorController::parse(parseJson(c.json), "anim/Broken.json"));
    const auto& errors = Content::instance().errors();
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
      // rfind with position 0 tests for a prefix: the message must start with the document's name,
      // and the row's text may stand anywhere after it.
      return e.rfind("anim/Broken.json: ", 0) == 0 && e.find(c.report) != std::string::npos;
    })) << (errors.empty() ? std::string("no report") : errors.front());
  }
}

TEST(StateHooks, UnknownHookTypesAndFieldsAreReportedAtLoad) {
  useGameContent();
  // "lable" is misspelt on purpose. The unknown field is reported but its hook is kept, while the
  // unknown hook type is dropped, which makes two errors and one remaining hook.
  auto controller = controllerFrom(R"({
    "type": "AnimatorController",
    "states": [{"name": "S", "hooks": [{"type": "NoSuchHook"}, {"type": "JournalHook", "lable": "typo"}]}]})");
  ASSERT_NE(controller, nullptr);
  const auto& errors = Content::instance().errors();
  // An exact count works because useGameContent cleared the error list at the start of the test.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("NoSuchHook"), std::string::npos);
  EXPECT_NE(errors[1].find("lable"), std::string::npos);
  EXPECT_EQ(controller->states[0].hooks.size(), 1u);
}

} // namespace
} // namespace duskrun::test
