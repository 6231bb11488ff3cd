// The game manager: scoring a finished stage, the modal dialog, the language lookup,
// the network check, the pause switch and sending a result.
#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Network.h"
#include "engine/platform/ScriptedHttpClient.h"
#include "engine/ui/UIFonts.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIText.h"
#include "save/SaveLoadHandler.h"
#include "save/TimeSpan.h"
#include "manager/ChangeLanguage.h"
#include "manager/GameManager.h"
#include "manager/TextTable.h"
#include "save/ResultUploadSystem.h"
#include "tests/save/ValidResult.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <random>
#include <set>

namespace duskrun {
namespace {

// Follows a finished stage through the game manager: SaveVictory fills playdata.Result with play
// time, bonus and score, uploaddata sends that result, and the shared dialog reports how it went.
// The base fixture builds the manager from its shell template over a temporary data folder; the
// upload fixture adds a result system whose server answers are scripted in advance. Around that
// path stand checks of the play time text, the dialog's handlers, pausing, and the lookup that
// turns English texts into the words and font of the chosen language. Tests advance time by
// running frames by hand, so the waits they check are counted in frames.
TEST(TimeSpan, ReadsAndWritesTheSavesPlayTimes) {
  struct Case {
    const char* text;
    std::optional<long long> seconds;
  };
  // A number before a dot counts days: 1.00:00:05 is 86400 + 5 = 86405. A fraction of a second is
  // dropped, so 00:10:00.5 gives 600. Sixty minutes, letters, an empty text and a text with only
  // two fields give no value instead of zero.
  const Case cases[] = {{"00:00:00", 0},       {"01:02:03", 3723},      {"1.00:00:05", 86405}, {"00:10:00.5", 600},
                        {"", std::nullopt},    {"12:60:00", std::nullopt}, {"ab:cd:ef", std::nullopt},
                        {"10:00", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(TimeSpan::parse(c.text), c.seconds) << c.text;
  EXPECT_EQ(TimeSpan::format(3723), "01:02:03");
  // The day part appears once a full day is reached; 3723 s above is written without one.
  EXPECT_EQ(TimeSpan::format(86400 + 3600), "1.01:00:00");
}

// Gives each test a newly built game manager and a data folder of its own, so a high score saved
// by one test is not found by the next.
class GameManagerTest : public ::testing::Test {
protected:
  std::filesystem::path data;
  LogCapture log;
  Engine engine;
  GameManager* gm = nullptr;

  void SetUp() override {
    std::random_device device;
    data = std::filesystem::temp_directory_path() / ("duskrun-gm-" + std::to_string(device()));
    // The data folder and the content root are set before the template is loaded and instantiated,
    // so the manager already starts out on the test's folder.
    DataFolder::set(data.string());
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    auto shell = Content::instance().loadTemplate("Shell/GameManager");
    ASSERT_TRUE(shell);
    gm = instantiate(engine.world(), *shell)->getComponent<GameManager>();
    ASSERT_TRUE(gm);
    // One frame runs before the test body, so tests meet a manager that has been through an engine
    // update.
    engine.runFrame(0.01);
  }
  void TearDown() override {
    // The network provider and the data folder are set through static calls and would outlive this
    // test, so both are reset. The persistent scene goes before its folder is deleted, and the
    // error code overload keeps a failed delete from throwing.
    Network::setProvider({});
    engine.world().destroyScene(World::kPersistentScene);
    DataFolder::set({});
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  // Parts of the dialog are found by their position among the children of its content, so
  // reordering them in the template breaks these tests. In the tests below 3 is the close button,
  // 4 the confirm button and 5 the single button of the other dialog types. The index is not range
  // checked.
  UIText& label(int button) {
    return *gm->dia_anim->content->transform().children()[static_cast<size_t>(button)]->object().getComponentInChildren<UIText>(true);
  }
  bool shown(int button) {
    return gm->dia_anim->content->transform().children()[static_cast<size_t>(button)]->object().activeSelf();
  }
};

TEST_F(GameManagerTest, ScoresAFinishedStage) {
  struct Case {
    int stage;
    int mode;
    const char* playtime;
    double coin;
    double damage;
    double bonus;
    double score;
  };
  // The score is 100 for each coin, plus 0.3 on Hard, minus 1000 times the damage taken, plus the
  // bonus. The bonus is 30000 less one point for each second over the stage's limit. Third row:
  // 13:00 is 780 s, 60 over 720, so the bonus is 29940; two coins give 200.3, damage 0.1 takes
  // 100, and the score is 30040.3.
  const Case cases[] = {
      {1, 0, "00:09:00", 0, 0, 30000, 30000},                         // 540 s: on the Normal limit
      {1, 0, "00:10:00", 0, 0, 29940, 29940},                         // 60 s over it
      {0, 1, "00:13:00", 2, 0.1, 29940, 200.3 - 100 + 29940},         // Hard: 720 s limit, 0.3 on the coins
      {5, 1, "00:01:00", 12, 0.5, 0, 1200.3 - 500},                   // no row: the bonus stays as it was
  };
  for (const Case& c : cases) {
    gm->user.stageid = static_cast<std::int8_t>(c.stage);
    gm->user.modeid = static_cast<std::uint8_t>(c.mode);
    // The result is cleared for each row because a stage with no row leaves the bonus untouched:
    // the last case would otherwise still carry the 29940 of the one before it.
    gm->playdata.Result = {};
    gm->playdata.Result.coin = c.coin;
    gm->playdata.Result.damagetaken = c.damage;
    // With 0 as the first argument the stage and mode come from user; with 1, as in the next test,
    // they come from the saved playdata.
    gm->SaveVictory(0, c.playtime);
    const ModalResult& r = gm->playdata.Result;
    EXPECT_EQ(r.stageid, c.stage);
    EXPECT_NEAR(r.bonus, c.bonus, 1e-6) << c.stage << " " << c.playtime;
    EXPECT_NEAR(r.score, c.score, 1e-4) << c.stage << " " << c.playtime;
  }
}

TEST_F(GameManagerTest, AContinuedRunAddsItsSavedPlayTime) {
  gm->playdata.stageid = 3;
  gm->playdata.modeid = 0;
  gm->playdata.totalplaytime = "00:11:00";
  gm->SaveVictory(1, "00:02:00");
  EXPECT_EQ(gm->playdata.Result.totalplaytime, "00:13:00");
  EXPECT_EQ(gm->playdata.Result.stageid, 3);
  // 11:00 saved plus 2:00 played is 780 s, which is 60 s over this stage's limit of 720 s. The
  // bonus is worked out from the total, not from the last two minutes alone.
  EXPECT_DOUBLE_EQ(gm->playdata.Result.bonus, 30000 - 60);
  gm->playdata.totalplaytime = "";
  gm->SaveVictory(1, "00:02:00");
  EXPECT_EQ(gm->playdata.Result.totalplaytime, "00:02:00") << "an empty total counts as none";
}

TEST_F(GameManagerTest, DialogTypesShowTheirButtonsAndTextsGoThroughTheTable) {
  // The final true keeps the description out of the text table. The calls below leave that
  // argument out, and there a description with no entry shows empty.
  gm->DiaPopup(true, "Connection Failed", "anything at all", 1, "Close", "", true);
  EXPECT_TRUE(gm->dia_anim->isOpen());
  EXPECT_TRUE(shown(3));
  EXPECT_TRUE(shown(4));
  EXPECT_FALSE(shown(5));
  EXPECT_EQ(gm->diatitle->text, "Connection Failed");
  EXPECT_EQ(gm->diadesc->text, "anything at all") << "shown as written";
  EXPECT_EQ(label(3).text, "Close");
  EXPECT_EQ(label(4).text, "OK");

  gm->language = 1;
  // Type 2 swaps the close and confirm pair for the single button, whose label goes through the
  // table like the title.
  gm->DiaPopup(true, "Connection Failed", "No such entry", 2, "Retry");
  EXPECT_FALSE(shown(3));
  EXPECT_TRUE(shown(5));
  EXPECT_EQ(gm->diatitle->text, "ការតភ្ជាប់បរាជ័យ");
  EXPECT_EQ(gm->diadesc->text, "") << "a text missing from the table shows empty";
  EXPECT_EQ(label(5).text, "ព្យាយាមម្តងទៀត");
  // The description takes its font straight from the manager's list, while the title and the
  // button are pixel texts. Their effective font is the pixel font in language 0 and falls back to
  // the list's entry in language 1.
  EXPECT_EQ(gm->diadesc->font, gm->fontassets[1]);
  EXPECT_EQ(gm->diatitle->effectiveFont(), gm->fontassets[1]) << "the second language has no pixel font";
  gm->language = 0;
  // The dialog is opened again after the language is set back, so that DiaPopup looks up words and
  // fonts anew.
  gm->DiaPopup(true, "Connection Failed", "No such entry", 2, "Retry");
  EXPECT_EQ(gm->diadesc->font, gm->fontassets[0]);
  EXPECT_EQ(gm->diatitle->effectiveFont(), UIFonts::pixelFontFor(0)) << "the title is a pixel text";
  EXPECT_EQ(label(5).effectiveFont(), UIFonts::pixelFontFor(0));
}

TEST_F(GameManagerTest, ClosingRunsAndDropsEveryHandler) {
  int confirmed = 0, closed = 0;
  const EventConnection confirm = gm->OnEvtDiaConfirm.add([&] { ++confirmed; });
  const EventConnection close = gm->OnEvtDiaClose.add([&] { ++closed; });
  // The handlers were added before the dialog opens, so this also shows that opening it keeps
  // them.
  gm->DiaPopup(true, "OK", "", 1);
  gm->EvtDiaConfirm();
  EXPECT_EQ(confirmed, 1);
  EXPECT_TRUE(gm->dia_anim->isOpen()) << "confirming does not close";
  gm->EvtDiaClose();
  // The first close empties both events, the confirm one included. The second close and the late
  // confirm therefore find nothing to run, and both counts stay at 1.
  gm->EvtDiaClose();
  gm->EvtDiaConfirm();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(confirmed, 1);
  EXPECT_FALSE(gm->dia_anim->isOpen()) << "closing with no handlers still hides it";
}

TEST_F(GameManagerTest, NoNetworkOpensTheRetryDialog) {
  int retried = 0;
  Network::setProvider([] { return Reachability::NotReachable; });
  // With no network the check returns false and hangs the caller's action on the close event,
  // which is why EvtDiaClose below raises the count.
  EXPECT_FALSE(gm->CheckConnection([&] { ++retried; }));
  EXPECT_TRUE(gm->dia_anim->isOpen());
  EXPECT_EQ(gm->diatitle->text, "Connection Failed");
  gm->EvtDiaClose();
  EXPECT_EQ(retried, 1) << "the button runs the caller's action again";
  Network::setProvider([] { return Reachability::ReachableViaLocalArea; });
  // Stands for a handler left over from an earlier dialog: if the check did not drop it, it would
  // run at the next unrelated close.
  const EventConnection retry = gm->OnEvtDiaClose.add([&] { ++retried; });
  EXPECT_TRUE(gm->CheckConnection());
  EXPECT_TRUE(gm->OnEvtDiaClose.empty()) << "a good connection drops left-over handlers";
}

TEST_F(GameManagerTest, PausingAndTheSavingDialogThatEndsOnRealTime) {
  // 1 pauses by setting the flag and bringing the time scale to 0, and 0 undoes both.
  gm->OperationSystem(1);
  EXPECT_TRUE(gm->ispause);
  EXPECT_FLOAT_EQ(engine.time().timeScale, 0.0f);
  gm->OperationSystem(2);
  EXPECT_TRUE(gm->ispause) << "other values change nothing";
  gm->DiaPopup(true, "Saving", "Please wait...", 1);
  // Type 3 ends a running wait dialog: the last text replaces the waiting one, and the button
  // appears only after the delay.
  gm->DiaPopup(true, "Saving", "Please wait...", 3, "Close", "Save complete !");
  EXPECT_FALSE(shown(5));
  // 100 frames of 0.021 s make 2.1 s, just past the two second wait. The time scale is 0 here, so
  // a timer on scaled time would never get there.
  for (int i = 0; i < 100; ++i) engine.runFrame(0.021);
  EXPECT_TRUE(shown(5)) << "two real seconds later, even paused";
  EXPECT_EQ(gm->diadesc->text, "Save complete !");
  gm->OperationSystem(0);
  EXPECT_FALSE(gm->ispause);
  EXPECT_FLOAT_EQ(engine.time().timeScale, 1.0f);
}

// ---- sending the result -------------------------------------------------------------

using Answer = ScriptedHttpClient::Answer;

// Adds the result system to the manager fixture, with a client that answers from a script and
// keeps what was sent, so tests can choose the server's reply and read the request.
class UploadTest : public GameManagerTest {
protected:
  ResultUploadSystem uploads{""};
  ScriptedHttpClient* client = nullptr;

  void SetUp() override {
    // The base has to run first: the lines below use its manager, and the upload system starts
    // only after the data folder is set.
    GameManagerTest::SetUp();
    engine.addSystem(&uploads, 50);
    auto scripted = std::make_unique<ScriptedHttpClient>();
    // A borrowed pointer, taken before ownership moves into uploads. It must not be used after
    // another restart has replaced the client.
    client = scripted.get();
    uploads.restart(std::move(scripted), "https://results.test");
    // A Normal run of stage 1 in 9:00 with 12 coins: 1200 - 500 + 30000.
    gm->user.stageid = 1;
    gm->playdata.Result.coin = 12;
    gm->playdata.Result.damagetaken = 0.5;
    gm->SaveVictory(0, "00:09:00");
  }
  void TearDown() override {
    // uploads is a member of the derived class and is destroyed before the base's engine, so it is
    // taken out before anything else is torn down.
    engine.removeSystem(&uploads);
    GameManagerTest::TearDown();
  }
  // Runs uploaddata to its end, a frame at a time; false if it never ends.
  bool upload(int frames = 30) {
    const SequenceId id = gm->startSequence(gm->uploaddata());
    // The default 30 frames last a third of a second, well short of the 2 s before a kept result
    // is tried again, so the sequence has to end on the first answer. Stopping at the first
    // finished frame also keeps the later timing checks close to the moment of sending.
    for (int i = 0; i < frames && gm->isRunning(id); ++i) engine.runFrame(1.0 / 90.0);
    return !gm->isRunning(id);
  }
};

TEST_F(UploadTest, ASentResultNeverLowersTheHighScore) {
  ASSERT_NEAR(gm->playdata.Result.score, 30700, 1e-6);
  struct Case {
    double stored;
    bool rises;
  };
  // The result is worth 30700 in both rounds. A stored 50000 must survive it and a stored 100 must
  // give way.
  for (const Case c : {Case{50000, false}, Case{100, true}}) {
    gm->user.highscore = c.stored;
    // The old score goes into both the user in memory and the save, because both are compared
    // after the upload.
    gm->Savehandler().SaveHighScore(c.stored);
    client->script(Answer::status(201));
    ASSERT_TRUE(upload());
    EXPECT_TRUE(gm->uploadsucess);
    const double expected = c.rises ? 30700 : c.stored;
    EXPECT_NEAR(gm->user.highscore, expected, 1e-6) << "stored " << c.stored;
    EXPECT_NEAR(gm->Savehandler().LoadUser().highscore, expected, 1e-6) << "in the file too";
  }
}

TEST_F(UploadTest, EveryEndOfTheWaitSaysHowItWentInPlainWords) {
  struct Case {
    Answer answer;
    bool sent;
    const char* text;
  };
  // A server error and a lost connection share one text, since both keep the result for another
  // try. A 400 means the server refused the result itself, so its text promises no later sending.
  const Case cases[] = {
      {Answer::status(201), true, "Submit success"},
      {Answer::status(500, "Internal error at {\"resu_DeviceID\": ...}"), false,
       "Submit failed. The result is kept and will be sent later."},
      {Answer::networkError("Could not resolve host"), false,
       "Submit failed. The result is kept and will be sent later."},
      {Answer::status(400, R"({"error":"resu_Bonus must be the time bonus"})"), false,
       "The result server did not accept this result."},
  };
  for (const Case& c : cases) {
    client->script(c.answer);
    // One more coin gives each case a result that differs from the last, and SaveVictory has to
    // run again to bring the score in line with it.
    gm->playdata.Result.coin += 1;
    gm->SaveVictory(0, "00:09:00");
    gm->DiaPopup(true, "Submit", "Please wait...", 4);
    ASSERT_TRUE(upload()) << c.text;
    EXPECT_EQ(gm->uploadsucess, c.sent) << c.text;
    EXPECT_TRUE(gm->dia_anim->isOpen());
    EXPECT_EQ(gm->diatitle->text, "Submit");
    EXPECT_EQ(gm->diadesc->text, c.text);
    EXPECT_TRUE(shown(5)) << "the dialog can be closed";
    EXPECT_EQ(gm->diadesc->text.find('{'), std::string::npos) << "no request text on screen";
  }
  // The outcome text goes through the table as well, so the same 201 now reads in the second
  // language.
  gm->language = 1;
  client->script(Answer::status(201));
  gm->playdata.Result.coin += 1;
  gm->SaveVictory(0, "00:09:00");
  ASSERT_TRUE(upload());
  EXPECT_EQ(gm->diadesc->text, "ដាក់ស្នើបានជោគជ័យ");
}

TEST_F(UploadTest, WithoutAServerSubmitIsNotAvailable) {
  uploads.restart(nullptr, "");
  // Two frames are enough because there is no server to wait for.
  ASSERT_TRUE(upload(2));
  EXPECT_FALSE(gm->uploadsucess);
  EXPECT_EQ(gm->diadesc->text, "Feature not available !");
}

TEST_F(UploadTest, AKeptResultGoesOutOnRealTimeWhilePlayIsPaused) {
  // The answers are used in order: the first meets the attempt inside upload(), the second the
  // later retry.
  client->script(Answer::status(500));
  client->script(Answer::status(201));
  gm->OperationSystem(1);
  ASSERT_TRUE(upload());
  EXPECT_FALSE(gm->uploadsucess);
  ASSERT_EQ(client->sent().size(), 1u);
  // 170 frames are 1.89 s and the 20 after them bring it to 2.11 s, so the retry at 2 s has to
  // fall between the two checks.
  for (int i = 0; i < 170; ++i) engine.runFrame(1.0 / 90.0);
  EXPECT_EQ(client->sent().size(), 1u) << "not before 2 s";
  for (int i = 0; i < 20; ++i) engine.runFrame(1.0 / 90.0);
  EXPECT_EQ(client->sent().size(), 2u) << "2 s of real time, though scaled time stands still";
  EXPECT_EQ(ResultUploadSystem::uploader()->waiting(), 0u);
  // What went out is the finished stage, from this device.
  const auto posted = nlohmann::json::parse(client->sent()[1].body);
  EXPECT_DOUBLE_EQ(posted["resu_Score"].get<double>(), gm->playdata.Result.score);
  EXPECT_EQ(posted["resu_DeviceID"], DeviceId::get());
}

} // namespace
} // namespace duskrun

namespace duskrun {
namespace {

// The lookup by language and by whether the table has the text: the words shown and
// the font they take.
TEST_F(GameManagerTest, TheLookupByLanguageAndTableEntry) {
  struct Case {
    std::uint8_t language;
    const char* text;
    const char* shown; // null: the text is left as it was
    int font;          // entry of the font table; -1 when the language has none
  };
  // A missing text and a missing language behave differently. In languages 0 and 1 an unknown text
  // empties the label but still sets the font; language 7 has no entry at all, so both words and
  // font are left alone.
  const Case cases[] = {
      {0, "Hard", "Hard", 0},
      {0, "Not in the table", "", 0},
      {1, "Hard", "ពិបាក", 1},
      {1, "Not in the table", "", 1},
      {7, "Hard", nullptr, -1},
      {7, "Not in the table", nullptr, -1},
  };
  UIText* text = gm->diadesc.get();
  ASSERT_TRUE(text);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.language) << " " << c.text);
    // Marker values are written before each row, so a label left alone can be told from one set to
    // empty, and nothing carries over from the row before.
    text->text = "before";
    text->font = "before.ttf";
    gm->ChangeLanguageText(text, c.text, c.language);
    EXPECT_EQ(text->text, c.shown ? c.shown : "before");
    EXPECT_EQ(text->font, c.font >= 0 ? gm->fontassets[static_cast<size_t>(c.font)] : "before.ttf");
  }
}

TEST_F(GameManagerTest, OneCallSwitchesTheLookupAndTheFonts) {
  gm->setLanguage(1);
  EXPECT_EQ(gm->language, 1);
  EXPECT_EQ(UIFonts::language(), 1);
  // UIFonts keeps its language outside the manager, so going back to 0 also leaves it that way for
  // the tests that follow.
  gm->setLanguage(0);
  EXPECT_EQ(UIFonts::language(), 0);
  EXPECT_EQ(gm->fontassets, UIFonts::fonts()) << "the fonts come from the UI's font table";
}

// A scene's fixed texts: a language's list gives the words; a language without one
// changes only the font.
TEST(ChangeLanguageTable, EachTextTakesItsLanguagesEntry) {
  Engine engine;
  SceneObject* root = engine.world().createObject("Texts");
  auto* texts = root->addComponent<ChangeLanguage>();
  std::vector<UIText*> ui;
  for (const char* name : {"A", "B"}) {
    ui.push_back(engine.world().createObject(name, root)->addComponent<UIText>());
    texts->txts.push_back(ui.back()->handleAs<UIText>());
  }
  // Entries pair with txts by position. The Khmer list is one short on purpose, so the second text
  // has nothing to take.
  texts->Languages = {{"English", {{"Play"}, {"Back"}}}, {"Khmer", {{"លេង"}}}};
  texts->TriggerChange(1);
  EXPECT_EQ(ui[0]->text, "លេង");
  EXPECT_EQ(ui[1]->text, "") << "no entry: the words stay";
  EXPECT_EQ(ui[0]->language, 1);
  texts->TriggerChange(0);
  EXPECT_EQ(ui[1]->text, "Back");
  // No list exists for 7: the words from the call before stay, yet each text still records the new
  // language.
  texts->TriggerChange(7);
  EXPECT_EQ(ui[0]->text, "Play");
  EXPECT_EQ(ui[0]->language, 7);
}

// Every English text the screens pass through the lookup has both its texts, so none
// shows empty in either language.
TEST(TextTable, EveryLookedUpTextHasBothLanguages) {
  Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
  const auto table = Content::instance().load<TextTable>("UI/Mapping");
  ASSERT_TRUE(table);
  const char* const looked[] = {
      "Close", "OK", "Retry", "Confirm", "Connection Failed", "No internet connection, Please try again !",
      "Saving", "Please wait...", "Save complete !", "Save failed !", "Save Setting",
      "Do you want to change the setting ?", "Save change setting ?", "Exit Game",
      "Are you sure you want to quit the game ?", "Quit Game", "Restart", "Restart from last check point ?",
      "Replay", "Replay this stage from the start, this will overwrite all of your data !", "Save",
      "Save data will overwrite your lastest save !", "Hard", "Normal", "Lock", "Select", "Selected",
      "Process...", "Inventory Full", "Upgrade", "Upgrade complete !", "Hp fully upgrade !",
      "Damage fully upgrade !", "Mana fully upgrade !", "Atk Speed fully upgrade !", "Submit",
      "Submit success", "Feature not available !", "Revive Hp"};
  for (const char* text : looked) {
    SCOPED_TRACE(text);
    const MappingText* found = nullptr;
    for (const MappingText& entry : table->mapping)
      if (entry.enname == text) found = found ? found : &entry;
    ASSERT_NE(found, nullptr);
    // An empty second-language name would put a blank label on the screen, just as a missing entry
    // does.
    EXPECT_FALSE(found->khname.empty());
  }
  std::set<std::string> seen;
  // English texts are the keys of the lookup, and two entries with the same key could carry
  // different translations.
  for (const MappingText& entry : table->mapping) EXPECT_TRUE(seen.insert(entry.enname).second) << entry.enname << " twice";
}

} // namespace
} // namespace duskrun
