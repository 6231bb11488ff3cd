// Templates, data assets and their error reports.
#include "TestSupport.h"

#include "engine/assets/AssetRef.h"
#include "engine/assets/Content.h"
#include "engine/assets/ContentSceneSource.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/FileIO.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace duskrun::test {
namespace {

// Loads templates, data assets and scenes from fixture files and checks the objects they produce
// and the reports they cause. The types declared first exist to be filled from JSON: a data asset,
// a nested record, an enum and a component with a field for each kind of value. Tests load a
// template through the Content singleton, build it into an engine's world and compare the result.
// Faults are gathered in Content's error list, which the fixture clears around each test because
// the singleton outlives them.
class TestModel : public DataAsset {
public:
  int id = 0;
  std::string name;
  std::vector<float> speeds;
};
// Registers the type with its JSON field names, which is what lets `load` fill and type-check it.
DUSKRUN_DATA_ASSET(TestModel) {
  type.field("id", &TestModel::id).field("name", &TestModel::name).field("speeds", &TestModel::speeds);
}

struct Stats {
  // The defaults differ from the 120 and 0.5 expected later, so a record that was not read would
  // show.
  int hp = 10;
  float armor = 0.0f;
};
DUSKRUN_RECORD(Stats) { type.field("hp", &Stats::hp).field("armor", &Stats::armor); }

enum class Mode { Slow, Fast };
// Registration happens while the initializer of this constant runs, before the tests start.
// Nothing reads the constant itself.
[[maybe_unused]] const bool modeNames = registerEnum<Mode>({{"Slow", Mode::Slow}, {"Fast", Mode::Fast}});

class Holder : public Component {
public:
  int count = 0;
  float speed = 0.0f;
  std::string label;
  Vec2 offset{};
  std::vector<int> list;
  Mode mode = Mode::Slow;
  Stats stats;
  Handle<SceneObject> target;
  Handle<Holder> peer;
  TemplateRef spawn;
  AssetRef<TestModel> model;
  // Not registered as a field, so content cannot set it; only the hook below does.
  bool targetSetWhenCreated = false;
  // Notes whether `target` was already resolved when the hook ran, which cannot be told
  // afterwards.
  void onCreated() override { targetSetWhenCreated = static_cast<bool>(target); }
};
// The names given here are the ones used in content files, in overrides and in the error reports
// checked below.
DUSKRUN_COMPONENT(Holder) {
  type.field("count", &Holder::count)
      .field("speed", &Holder::speed)
      .field("label", &Holder::label)
      .field("offset", &Holder::offset)
      .field("list", &Holder::list)
      .field("mode", &Holder::mode)
      .field("stats", &Holder::stats)
      .field("target", &Holder::target)
      .field("peer", &Holder::peer)
      .field("spawn", &Holder::spawn)
      .field("model", &Holder::model);
}

struct ContentFixture : ::testing::Test {
  std::filesystem::path previousRoot;
  void SetUp() override {
    // Content is shared by the whole test program, so the root found here has to be put back in
    // TearDown.
    previousRoot = Content::instance().root();
    Content::instance().setRoot(DUSKRUN_TEST_FIXTURES);
    Content::instance().clearErrors();
  }
  void TearDown() override {
    Content::instance().setRoot(previousRoot);
    Content::instance().clearErrors();
  }
};

using Templates = ContentFixture;

TEST_F(Templates, InstantiationSetsFieldsAndResolvesReferencesBeforeAnyHook) {
  Engine engine;
  auto hero = Content::instance().loadTemplate("Templates/Hero");
  ASSERT_TRUE(hero);
  SceneObject* parent = engine.world().createObject("Stage");
  parent->transform().setPosition({100, 0});
  InstantiateOptions options;
  // A world position, even with a parent: taken as local to the stage at (100, 0), it would put
  // the root at (210, 5).
  options.position = {110, 5};
  options.parent = parent;
  SceneObject* root = instantiate(engine.world(), *hero, options);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(Content::instance().errors().empty()) << Content::instance().errors().front();

  EXPECT_EQ(root->parent(), parent);
  EXPECT_EQ(root->transform().position(), (Vec2{110, 5}));
  EXPECT_EQ(root->tag(), "Player");
  EXPECT_EQ(root->layer(), Layers::index("Player"));
  auto* holder = root->getComponent<Holder>();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->count, 3);
  EXPECT_FLOAT_EQ(holder->speed, 2.5f);
  EXPECT_EQ(holder->offset, (Vec2{1, -2}));
  EXPECT_EQ(holder->list, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(holder->mode, Mode::Fast);
  EXPECT_EQ(holder->stats.hp, 120);
  EXPECT_FLOAT_EQ(holder->stats.armor, 0.5f);
  ASSERT_TRUE(holder->model);
  EXPECT_EQ(holder->model->id, 7);
  EXPECT_EQ(holder->model->speeds, (std::vector<float>{1.5f, 2.0f}));
  EXPECT_TRUE(holder->spawn);

  SceneObject* sword = root->find("Body/Sword");
  ASSERT_NE(sword, nullptr);
  EXPECT_EQ(holder->target.get(), sword);
  // The sword is a grandchild of the root, so all the objects must exist and references be linked
  // before the first hook runs.
  EXPECT_TRUE(holder->targetSetWhenCreated);
  // The sword is switched off, and both the path lookup and the reference still find it.
  EXPECT_FALSE(sword->activeInHierarchy());
  // A handle to a component is written as the path of its object, and the component of the right
  // type is taken from there.
  EXPECT_EQ(holder->peer.get(), root->find("Body")->getComponent<Holder>());
  EXPECT_EQ(root->find("Body")->getComponent<Holder>()->peer.get(), holder) << "\"\" is the template's root";

  // A nested template with its own overrides; its paths resolve against its own root.
  SceneObject* trail = root->find("Trail");
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(trail->getComponent<Holder>()->label, "trail");
  // If nested paths were resolved against the outer template, this would be the hero's root
  // instead.
  EXPECT_EQ(trail->getComponent<Holder>()->target.get(), trail);
  EXPECT_EQ(trail->transform().localPosition(), (Vec2{-1, 0}));
}

TEST_F(Templates, OverridesAtInstantiationWinOverTheTemplate) {
  Engine engine;
  auto hero = Content::instance().loadTemplate("Templates/Hero");
  ASSERT_TRUE(hero);
  // A plain component name means the root's component, and "Body:Holder" the one on the child at
  // that path. Fields not named here keep the template's values.
  nlohmann::json overrides = {{"Holder", {{"count", 9}, {"target", "Body"}}}, {"Body:Holder", {{"label", "armour"}}}};
  InstantiateOptions options;
  // Only a pointer is stored, so `overrides` has to live until instantiate returns.
  options.overrides = &overrides;
  SceneObject* root = instantiate(engine.world(), *hero, options);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getComponent<Holder>()->count, 9);
  EXPECT_EQ(root->getComponent<Holder>()->target.get(), root->find("Body"));
  EXPECT_EQ(root->find("Body")->getComponent<Holder>()->label, "armour");
}

TEST_F(Templates, DataAssetsAreCachedAndTypeChecked) {
  auto a = Content::instance().load<TestModel>("SO/Model");
  auto b = Content::instance().load<TestModel>("SO/Model");
  ASSERT_TRUE(a);
  // The same pointer, not just equal values: the second load must come from the cache.
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->resourcePath, "SO/Model");
  EXPECT_EQ(Content::instance().loadAll<TestModel>("SO").size(), 1u);
  EXPECT_FALSE(Content::instance().load<TestModel>("../etc/passwd")) << "resource paths stay inside content/";
}

struct BrokenCase {
  const char* file;
  const char* expected; // field and reason, as the report says them
};
// A failing case names itself.
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.file; }

// Runs one check for each broken file, with the root and error list handled by the content
// fixture.
class BrokenContent : public ContentFixture, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenContent, IsReportedWithFileFieldAndReasonAndNeverCrashes) {
  Engine engine;
  LogCapture log;
  std::vector<std::string> errors;
  const std::string path = std::string("Broken/") + GetParam().file;
  // Some faults already stop the load and others appear only while the objects are built. Both
  // kinds must end up in Content's list, so the checks below do not ask which it was.
  if (auto t = Content::instance().loadTemplate(path)) {
    InstantiateOptions options;
    options.errors = &errors;
    instantiate(engine.world(), *t, options);
  }
  const auto& all = Content::instance().errors();
  ASSERT_FALSE(all.empty()) << "nothing reported for " << path;
  // One fault may lead to several reports, so it is enough that one of them names both the file
  // and the expected reason.
  const bool named = std::any_of(all.begin(), all.end(), [&](const std::string& report) {
    return report.find(path + ".json") != std::string::npos && report.find(GetParam().expected) != std::string::npos;
  });
  EXPECT_TRUE(named) << all.front();
  EXPECT_TRUE(log.contains(GetParam().expected));
  engine.runFrame(kFrame); // and the game goes on
}

// The last argument names each test after its file, so file names must be unique and hold only
// letters, digits or underscores. 4294967296 is 2 to the power of 32, which would turn into 0 if
// it were cut to 32 bits instead of refused.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenContent,
    ::testing::Values(BrokenCase{"FractionInInt", "count: expected a whole number"},
                      BrokenCase{"HugeNumberInInt", "count: expected a whole number from -2147483648 to 2147483647, got 5.5e+85"},
                      BrokenCase{"IntOutOfRange", "count: expected a whole number from -2147483648 to 2147483647, got 4294967296"},
                      BrokenCase{"StringInFloat", "speed: expected a number, got a string"},
                      BrokenCase{"UnknownField", "colour: \"Holder\" has no field \"colour\""},
                      BrokenCase{"UnknownType", "components[0].type: unknown component type \"NoSuchComponent\""},
                      BrokenCase{"MissingReference", "target: no object \"Nowhere\" in the template"},
                      BrokenCase{"UnknownEnum", "mode: unknown value \"Sideways\""},
                      BrokenCase{"UnknownLayer", "layer: unknown layer \"Lava\""},
                      BrokenCase{"ShortVector", "offset: expected [x, y]"},
                      BrokenCase{"UnknownRecordField", "stats.mana: \"Stats\" has no field \"mana\""},
                      BrokenCase{"MissingTemplateRef", "spawn: cannot load template \"Templates/Absent\""},
                      BrokenCase{"UnknownNodeMember", "colour: unknown member of an object node"},
                      BrokenCase{"Truncated", "(document): not valid JSON"},
                      BrokenCase{"WrongKind", "type: a template must say"},
                      BrokenCase{"TypeNotAString", "type: a template must say"},
                      BrokenCase{"NameNotAString", "name: expected a string"},
                      BrokenCase{"NoRoot", "root: a template needs a root object"},
                      BrokenCase{"Absent", "(file): missing"}),
    [](const auto& info) { return std::string(info.param.file); });

TEST_F(Templates, ATemplateThatContainsItselfStopsWithAReport) {
  Engine engine;
  auto loop = Content::instance().loadTemplate("Templates/Loop");
  // The load itself succeeds; the loop shows only when building follows the nested references.
  ASSERT_TRUE(loop);
  instantiate(engine.world(), *loop);
  ASSERT_FALSE(Content::instance().errors().empty());
  // Looks at the last report, the one made where the building gave up.
  EXPECT_NE(Content::instance().errors().back().find("nest too deep"), std::string::npos);
}

// Children nested `depth` deep under the root, as a template file.
std::string nestedTemplate(size_t depth) {
  std::string text = R"({"type": "Template", "root": )";
  // Opens one object and its children list per level, and the second loop closes them. Depth 1
  // gives a root N with the single child Leaf. Being a loop, it can write any depth without using
  // up the stack.
  for (size_t i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
  text += R"({"name": "Leaf"})";
  for (size_t i = 0; i < depth; ++i) text += "]}";
  return text + "}";
}

TEST_F(Templates, NestingPastTheLimitStopsWithAReportInsteadOfACrash) {
  // Each case meets a different limit. A level is an object plus a list, so depth 100 is about 200
  // levels of JSON: under the reader's 512, but over the 64 allowed for objects.
  const struct {
    size_t depth;
    const char* field;
    const char* reason;
  } cases[] = {
      // Deep enough to run the builder out of stack, or any reader that recurses.
      {30000, "(document)", "nested deeper than 512 levels"},
      {100, "children[0].", "objects nest deeper than 64 levels"},
  };
  // The process id keeps test programs running at the same time out of each other's folder.
  const auto root = std::filesystem::temp_directory_path() / ("duskrun-deep-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  Content::instance().setRoot(root);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    Content::instance().clearErrors();
    ASSERT_TRUE(writeFileAtomic(root / "Deep.json", nestedTemplate(c.depth)));
    // Both cases use the name "Deep", so without this the second could be given the result of the
    // first.
    Content::instance().clearCache();
    Engine engine;
    if (auto deep = Content::instance().loadTemplate("Deep")) {
      SceneObject* built = instantiate(engine.world(), *deep);
      ASSERT_NE(built, nullptr) << "the part within the limit is built";
    }
    const auto& errors = Content::instance().errors();
    ASSERT_FALSE(errors.empty());
    // A search from the end that may only match at position 0, so this asks whether the report
    // starts with the file and field.
    EXPECT_EQ(errors.front().rfind(std::string("Deep.json: ") + c.field, 0), 0u) << errors.front();
    EXPECT_NE(errors.front().find(c.reason), std::string::npos) << errors.front();
    engine.runFrame(kFrame);
  }
  std::error_code ec;
  // With an error code passed in, a failed clean-up does not throw and so does not fail the test.
  std::filesystem::remove_all(root, ec);
}

using Scenes = ContentFixture;

TEST_F(Scenes, LoadOverSeveralFramesHoldActivationAndReplaceTheOldScene) {
  Engine engine;
  auto source = std::make_shared<ContentSceneSource>();
  // The list has scenes A, B and Missing, and the last has no file behind it. It still counts and
  // keeps its index.
  ASSERT_EQ(source->sceneCount(), 3);
  // A scene can be looked up by its short name, its path or its number as text, and -1 means there
  // is none.
  EXPECT_EQ(source->indexOf("B"), 1);
  EXPECT_EQ(source->indexOf("Scenes/A"), 0);
  EXPECT_EQ(source->indexOf("2"), 2);
  EXPECT_EQ(source->indexOf("7"), -1);
  engine.scenes().setSource(source);
  engine.scenes().loadScene(0);
  engine.runFrame(kFrame);
  ASSERT_NE(engine.world().findObject("InA"), nullptr);
  SceneObject* keeper = engine.world().createObject("keeper");
  // Marked so that it outlives the change of scene, unlike InA.
  keeper->markPersistent();

  auto load = engine.scenes().loadSceneAsync(1);
  ASSERT_TRUE(load);
  // Set before any frame runs, so the load cannot activate before the checks below.
  load->allowSceneActivation = false;
  // More frames than the load needs, to show that it stays at 0.9 however long permission is held
  // back.
  for (int i = 0; i < 5; ++i) engine.runFrame(kFrame);
  EXPECT_FLOAT_EQ(load->progress, 0.9f) << "ready, waiting for permission";
  EXPECT_FALSE(load->isDone);
  EXPECT_NE(engine.world().findObject("InA"), nullptr) << "the old scene stays until activation";
  load->allowSceneActivation = true;
  // One frame is enough once permission is given, as everything has been loaded by then.
  engine.runFrame(kFrame);
  EXPECT_TRUE(load->isDone);
  EXPECT_FALSE(load->failed);
  EXPECT_EQ(engine.scenes().activeSceneIndex(), 1);
  EXPECT_EQ(engine.scenes().activeSceneName(), "B");
  EXPECT_EQ(engine.world().findObject("InA"), nullptr);
  EXPECT_NE(engine.world().findObject("keeper"), nullptr);
  SceneObject* ref = engine.world().findObject("Ref");
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->getComponent<Holder>()->target.get(), engine.world().findObject("InB")) << "\"/Name\" is a scene root";

  // Captures only from here on, so the message found below belongs to the missing scene.
  LogCapture log;
  auto missing = engine.scenes().loadSceneAsync(2);
  engine.runFrame(kFrame);
  engine.runFrame(kFrame);
  EXPECT_TRUE(missing->failed);
  // A failed load also counts as done, so code that waits for `isDone` does not wait forever and
  // must look at `failed` as well.
  EXPECT_TRUE(missing->isDone);
  EXPECT_EQ(engine.scenes().activeSceneIndex(), 1) << "a scene that cannot load leaves the current one standing";
  EXPECT_NE(engine.world().findObject("InB"), nullptr);
  EXPECT_TRUE(log.contains("Scenes/Missing.json: (file): missing"));
}

} // namespace
} // namespace duskrun::test
