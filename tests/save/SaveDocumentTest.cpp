/*
 * Checks that the save records survive the trip to JSON text and back. Most tests build a Data
 * tree, turn it into text with SaveDocument::toJson and parse that with SaveDocument::fromJson,
 * then compare the result with the tree; the others feed hand-written JSON to the parser and look
 * at the values or the error text. The parser hands back an optional and fills an error string on
 * failure, which read() unwraps for tests that expect success. The record tests at the top cover
 * constructor values, the two clearing methods and date formatting without any JSON.
 */
#include "FullTree.h"
#include "TextShape.h"

#include "engine/core/JsonDepth.h"
#include "engine/core/Log.h"
#include "save/NewDateTimeCls.h"
#include "save/SaveDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace duskrun {
namespace {

// std::tm counts years from 1900 and months from zero, so 2031 and 2 are stored as 131 and 1.
// Callers can then pass the numbers they expect to see printed.
std::tm localTime(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return t;
}

// GoogleTest's ASSERT macros cannot be used in a function that returns a value, so a parse failure
// is recorded with EXPECT and an empty Data goes back to the caller.
Data read(const std::string& json) {
  std::string error;
  auto data = SaveDocument::fromJson(json, &error);
  EXPECT_TRUE(data) << error << "\nin " << json;
  return data.value_or(Data{});
}

TEST(SaveRecords, ConstructorsGiveTheDocumentedStart) {
  const mPlay play;
  EXPECT_EQ(play.stageid, -1);
  EXPECT_TRUE(play.parallaxbg.empty() && play.ERespawn.empty() && play.itemSlot.empty() && play.PuzzleUnlock.empty());
  EXPECT_EQ(play.camera, mCamera{});
  const Data data;
  EXPECT_FALSE(data.User || data.Setting || data.Play);
  EXPECT_TRUE(data.Characters.empty() && data.StageUnlock.empty());
  EXPECT_FALSE(mCharacter{}.mod);
}

TEST(SaveRecords, ClearingEmptiesOnlyWhatItNames) {
  Data data = testing::fullTree();
  data.ClearGameplay();
  // ClearGameplay leaves Play present but reset to a fresh mPlay, which is not the same as an
  // absent record. StageUnlock has to outlive that call and go only with ClearStageData.
  ASSERT_TRUE(data.Play);
  EXPECT_EQ(*data.Play, mPlay{});
  EXPECT_EQ(data.StageUnlock, testing::fullTree().StageUnlock);
  data.ClearStageData();
  EXPECT_TRUE(data.StageUnlock.empty());
  EXPECT_EQ(data.User, testing::fullTree().User);
}

TEST(SaveRecords, DatesAreWrittenDayFirstWithLeadingZeros) {
  EXPECT_EQ(mPlay::FormattedDate(localTime(2031, 2, 3, 9, 5)), "03/02/2031 09:05");
  EXPECT_EQ(mPlay::FormattedDate(localTime(1999, 12, 31, 23, 59)), "31/12/1999 23:59");
  const auto split = NewDateTimeCls::createNewDateTime(localTime(2031, 2, 3, 9, 5));
  EXPECT_EQ(split, (NewDateTimeCls{3, 2, 2031, 9, 5}));
  // toString does not pad, unlike FormattedDate, so the same moment gives 9:5 here and 09:05
  // above.
  EXPECT_EQ(split.toString(), "3/2/2031 9:5");
}

TEST(SaveRecords, GetDateTimeIsTheLocalTimeNow) {
  const auto now = [] {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return mPlay::FormattedDate(local);
  };
  // The minute can roll over between two clock readings, so the stamp is bracketed by one reading
  // before and one after and may match either.
  const std::string before = now();
  const std::string stamp = mPlay::GetDateTime();
  const std::string after = now();
  EXPECT_TRUE(stamp == before || stamp == after) << stamp;
  EXPECT_TRUE(testing::hasShape(stamp, "99/99/9999 99:99")) << stamp;
}

TEST(SaveDocument, WritesEveryMemberInDeclarationOrderAndNothingElse) {
  // Absent records come out as their constructors make them.
  EXPECT_EQ(SaveDocument::toJson(Data{}),
            R"({"User":{"characterid":0,"stageid":0,"modeid":0,"totalcoin":0,"totalxp":0,"highscore":0,)"
            R"("Result":{"stageid":0,"characterid":0,"modeid":0,"coin":0,"kill":0,"damagetaken":0,"totalplaytime":"",)"
            R"("playsec":0,"recoin":0,"redamagetaken":0,"bonus":0,"score":0}},)"
            R"("Setting":{"music":0,"sound":0,"controltype":0,"language":0},"Characters":[],"StageUnlock":[],)"
            R"("Play":{"stageid":-1,"characterid":0,"modeid":0,"posx":0,"posy":0,"hp":0,"mana":0,"coin":0,"kill":0,)"
            R"("xp":0,"date":"","totalplaytime":"","camera":{"posx":0,"posy":0,"size":0,"smooth":0,"lockcam":false,)"
            R"("lockposx":0,"lockposy":0,"minx":0,"maxx":0,"miny":0,"maxy":0,"offsetx":0,"offsety":0},)"
            R"("parallaxbg":[],"ERespawn":[],"ECombat":[],"ItemPicked":[],"ItemBoxUnlock":[],"TreasureUnlock":[],)"
            R"("AdsWatched":[],"itemSlot":[],"shotcutSlot":[],"Result":{"stageid":0,"characterid":0,"modeid":0,)"
            R"("coin":0,"kill":0,"damagetaken":0,"totalplaytime":"","playsec":0,"recoin":0,"redamagetaken":0,)"
            R"("bonus":0,"score":0},"PuzzleUnlock":[]}})");

  // Shows how list entries are laid out. Whole floats lose their decimal part (-2.f becomes -2),
  // and the hero's absent mod is written as four empty lists.
  Data nested;
  nested.Characters.resize(1);
  nested.Characters[0].charid = 1;
  nested.Play = mPlay{};
  nested.Play->ERespawn = {{3, {{4, {1, 0}}}}};
  nested.Play->parallaxbg = {{1.5f, -2.f, 0.25f}};
  nested.Play->itemSlot = {{12, 3, 40}};
  const std::string json = SaveDocument::toJson(nested);
  EXPECT_NE(json.find(R"("Characters":[{"charid":1,"charname":"","mod":{"modHP":[],"modDamage":[],"modMana":[],"modDefend":[]}}])"),
            std::string::npos);
  EXPECT_NE(json.find(R"("parallaxbg":[{"posx":1.5,"posy":-2,"posz":0.25}],"ERespawn":[{"id":3,"tmp":[{"tmpid":4,"isdead":[1,0]}]}])"),
            std::string::npos);
  EXPECT_NE(json.find(R"("itemSlot":[{"id":12,"slotindex":3,"amount":40}])"), std::string::npos);
}

TEST(SaveDocument, FullTreeReadsBackUnchanged) {
  const Data tree = testing::fullTree();
  const Data back = read(SaveDocument::toJson(tree));
  // An absent record is written out in full and comes back present, so this equality needs a tree
  // that leaves no record absent. A NaN in the tree would fail it too, since NaN never equals
  // itself.
  EXPECT_EQ(back, tree);
  // == cannot tell the zeros apart.
  EXPECT_TRUE(std::signbit(back.Characters[0].mod->modMana[0]));
  EXPECT_FALSE(std::signbit(back.Characters[0].mod->modMana[1]));
  EXPECT_TRUE(std::signbit(back.User->Result.redamagetaken));
  // Writing what was read gives the same text.
  EXPECT_EQ(SaveDocument::toJson(back), SaveDocument::toJson(tree));
}

TEST(SaveDocument, TheDeepestRecordsNestAsDeepAsTheStatedShape) {
  // The save tool refuses to print anything deeper, so the figure must be exact.
  EXPECT_EQ(jsonNestingDepth(SaveDocument::toJson(testing::fullTree())), SaveDocument::maxDepth);
}

TEST(SaveDocument, TheOneFloatWhoseShortestDigitsMisleadADoubleReaderReadsBack) {
  // Its shortest digits, 7.038531e-26, land on a neighbour when read as a double and
  // narrowed (found by trying every float).
  const float tricky = 7.03853069e-26f;
  Data data;
  data.User = mUser{};
  data.User->totalxp = tricky;
  data.Play = mPlay{};
  data.Play->posx = -tricky;
  const Data back = read(SaveDocument::toJson(data));
  // EXPECT_EQ compares exactly. EXPECT_FLOAT_EQ tolerates a few units in the last place and would
  // accept the neighbouring float this test is meant to catch.
  EXPECT_EQ(back.User->totalxp, tricky);
  EXPECT_EQ(back.Play->posx, -tricky);
}

TEST(SaveDocument, RandomNumbersReadBackBitForBit) {
  // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing value
  // turns up again on the next run.
  std::mt19937_64 random(1234);
  Data tree;
  tree.Characters.resize(1);
  tree.Characters[0].mod = ModData{};
  // This refers into the tree itself, so pushing values fills the document to be written. Resizing
  // Characters afterwards could leave the reference dangling.
  auto& floats = tree.Characters[0].mod->modHP;
  tree.User = mUser{};
  std::vector<double> doubles;
  while (floats.size() < 20000) {
    // Random bit patterns, unlike evenly spread real numbers, reach all exponents, including the
    // tiny subnormals. Patterns for infinity and NaN are dropped because JSON cannot hold them,
    // and the loop draws on until 20000 finite floats are in.
    const auto bits = static_cast<std::uint32_t>(random());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f)) floats.push_back(f);
  }
  const Data back = read(SaveDocument::toJson(tree));
  const auto& got = back.Characters[0].mod->modHP;
  ASSERT_EQ(got.size(), floats.size());
  // The comparison is on bytes, so a lost sign on a zero counts as a failure, which == would miss.
  for (size_t i = 0; i < floats.size(); ++i)
    ASSERT_EQ(std::memcmp(&got[i], &floats[i], sizeof(float)), 0) << floats[i];

  // The doubles go through totalcoin, a single member, so each needs a document of its own.
  // Non-finite draws are skipped rather than redrawn, so slightly fewer than 5000 values may be
  // tested.
  for (int i = 0; i < 5000; ++i) {
    const std::uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d)) continue;
    mUser user;
    user.totalcoin = d;
    Data one;
    one.User = user;
    const double readBack = read(SaveDocument::toJson(one)).User->totalcoin;
    ASSERT_EQ(std::memcmp(&readBack, &d, sizeof d), 0) << d;
  }
}

TEST(SaveDocument, ReaderTakesIntegersAndDecimalsAlike) {
  // Integer members accept decimal or exponent notation as long as the value is whole: 1.0 reads
  // as 1 and 2e0 as 2, while 1.5 is refused in the rejection test below.
  const Data data = read(R"({"User":{"totalcoin":12,"totalxp":1e3,"highscore":-7,"characterid":1.0},)"
                         R"("Setting":{"music":1,"sound":0.25,"controltype":1,"language":0.0},)"
                         R"("StageUnlock":[0,1.0,2e0]})");
  EXPECT_EQ(data.User->totalcoin, 12.0);
  EXPECT_EQ(data.User->totalxp, 1000.f);
  EXPECT_EQ(data.User->highscore, -7.0);
  EXPECT_EQ(data.User->characterid, 1);
  EXPECT_EQ(data.Setting->music, 1.f);
  EXPECT_EQ(data.Setting->sound, 0.25f);
  EXPECT_EQ(data.StageUnlock, (std::vector<std::uint8_t>{0, 1, 2}));
}

TEST(SaveDocument, MissingMembersKeepConstructorValuesAndUnknownOnesAreIgnored) {
  const Data data = read(R"({"Characters":[{"charid":1}],"Play":{"stageid":2,"camera":{"size":5}},)"
                         R"("Version":7,"User":{"highscore":10,"nickname":"x","Result":{"extra":[1,{"a":null}]}}})");
  EXPECT_FALSE(data.Setting);
  ASSERT_EQ(data.Characters.size(), 1u);
  EXPECT_EQ(data.Characters[0].charid, 1);
  EXPECT_FALSE(data.Characters[0].mod);
  ASSERT_TRUE(data.Play);
  // The expected record starts from the constructor and changes only the members named in the
  // JSON, so one comparison covers all the missing ones as well.
  mPlay expectedPlay;
  expectedPlay.stageid = 2;
  expectedPlay.camera.size = 5;
  EXPECT_EQ(*data.Play, expectedPlay); // PuzzleUnlock and every other list empty
  mUser expectedUser;
  expectedUser.highscore = 10;
  EXPECT_EQ(data.User, expectedUser);
  // A document from before puzzle doors existed.
  EXPECT_TRUE(read(R"({"Play":{"stageid":1,"ItemPicked":[4]}})").Play->PuzzleUnlock.empty());
}

// An absent mod does not survive a round trip: it is written as empty lists and so returns as a
// present, empty ModData.
TEST(SaveDocument, HeroWithoutUpgradesReadsBackWithFourEmptyLists) {
  Data data;
  data.Characters.resize(2);
  data.Characters[1].charid = 1;
  const Data back = read(SaveDocument::toJson(data));
  ASSERT_EQ(back.Characters.size(), 2u);
  for (const auto& hero : back.Characters) {
    ASSERT_TRUE(hero.mod);
    EXPECT_EQ(*hero.mod, ModData{});
  }
  EXPECT_EQ(back.Characters[1].charid, 1);
}

// Null is tolerated only for these kinds of member. A null number, or a null entry inside
// Characters, is an error in the test below.
TEST(SaveDocument, NullRecordsListsAndTextsReadAsMissing) {
  const Data data = read(R"({"User":null,"Characters":[{"charname":null,"mod":null}],"Play":{"ECombat":null}})");
  EXPECT_FALSE(data.User);
  EXPECT_EQ(data.Characters[0].charname, "");
  EXPECT_FALSE(data.Characters[0].mod);
  EXPECT_TRUE(data.Play->ECombat.empty());
}

TEST(SaveDocument, RejectsWhatDoesNotFitTheRecordsAndSaysWhere) {
  struct Case {
    const char* json;
    const char* where;
  };
  // Several numbers sit just past a limit: 256 and -1 for an unsigned byte, -129 for a signed one,
  // 2147483648 for a 32-bit int. 1e39 fits a double but not a float.
  const Case cases[] = {
      {R"({"Setting":{"music":"loud"}})", "Setting.music"},
      {R"({"Setting":{"music":null}})", "Setting.music"},
      {R"({"Setting":{"music":1e39}})", "Setting.music"},
      {R"({"User":{"characterid":1.5}})", "User.characterid"},
      {R"({"User":{"characterid":256}})", "User.characterid"},
      {R"({"User":{"characterid":-1}})", "User.characterid"},
      {R"({"User":{"stageid":-129}})", "User.stageid"},
      {R"({"User":{"stageid":true}})", "User.stageid"},
      {R"({"User":[]})", "User"},
      {R"({"User":{"Result":{"kill":2147483648}}})", "User.Result.kill"},
      {R"({"User":{"Result":{"totalplaytime":5}}})", "User.Result.totalplaytime"},
      {R"({"Characters":{}})", "Characters"},
      {R"({"Characters":[null]})", "Characters[0]"},
      {R"({"Characters":[{},{"mod":{"modHP":[1,"2"]}}]})", "Characters[1].mod.modHP[1]"},
      {R"({"StageUnlock":[0,300]})", "StageUnlock[1]"},
      {R"({"Play":{"camera":{"lockcam":1}}})", "Play.camera.lockcam"},
      {R"({"Play":{"ERespawn":[{"tmp":[{"isdead":[0,-1]}]}]}})", "Play.ERespawn[0].tmp[0].isdead[1]"},
      {R"({"Play":{"itemSlot":[{"amount":"3"}]}})", "Play.itemSlot[0].amount"},
      {R"([])", "document"},
      {R"("save")", "document"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error;
    EXPECT_FALSE(SaveDocument::fromJson(c.json, &error));
    // rfind with position 0 can match only at the start, so this is a prefix test. The colon makes
    // the path exact: "User:" does not accept an error about User.stageid.
    EXPECT_EQ(error.rfind(std::string(c.where) + ":", 0), 0u) << error;
  }
}

TEST(SaveDocument, RejectsTextThatIsNotJson) {
  using namespace std::string_literals;
  // The s suffix keeps the length of literals holding a NUL. Without it the first would be cut to
  // {"User":{}}, which is a valid save. 1e400 exceeds even a double and is refused as not JSON,
  // without a member path.
  const std::string cases[] = {"", "{", R"({"User":{)", R"({"User":{}}})", R"({"User":{}} x)", "{'User':{}}",
                               "{\"Characters\":[{\"charname\":\"\xff\"}]}", R"({"Characters":[{"charname":"\ud800"}]})",
                               R"({"User":{"highscore":1e400}})", R"({"User":{"highscore":1,}})", R"({"StageUnlock":[0,]})",
                               "// a note\n{\"User\":{}}", R"({"User":{"highscore":01}})",
                               // A NUL byte ends some readers' text early; what follows it is no save.
                               "{\"User\":{}}\0{\"Play\":5}"s, "{\"User\":{\"Result\":{\"totalplaytime\":\"a\0b\"}}}"s};
  for (const std::string& json : cases) {
    SCOPED_TRACE(json);
    std::string error;
    EXPECT_FALSE(SaveDocument::fromJson(json, &error));
    EXPECT_EQ(error.rfind("not JSON", 0), 0u) << error;
  }
}

TEST(SaveDocument, ABeginningByteOrderMarkAndAnyDepthOfUnknownMembersAreFine) {
  std::string error;
  EXPECT_TRUE(SaveDocument::fromJson("\xEF\xBB\xBF{\"User\":{}}", &error)) << error;
  // A reader that recursed once per bracket could run out of stack at this depth.
  // SaveDocument::maxDepth describes the records' own shape and does not limit unknown members.
  const size_t depth = 200000;
  const std::string deep = R"({"User":{"highscore":7},"Notes":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
  const auto data = SaveDocument::fromJson(deep, &error);
  ASSERT_TRUE(data) << error;
  EXPECT_EQ(data->User->highscore, 7);
}

TEST(SaveDocument, WritesWhatJsonCannotHoldAsTheNearestValueItCan) {
  Data data;
  data.Play = mPlay{};
  data.Play->hp = std::nanf("");
  data.Play->camera.maxx = INFINITY;
  data.Play->camera.minx = -INFINITY;
  data.User = mUser{};
  data.User->highscore = -HUGE_VAL;
  data.Characters.resize(1);
  // Each undecodable byte becomes its own U+FFFD: two for \xff and the cut-off \xc3, whose
  // following space survives, then three for the encoded surrogate \xed\xa0\x80.
  data.Characters[0].charname = "bad \xff\xc3 text \xed\xa0\x80!";
  // The capture has to exist before toJson runs, since that is when the replacements are logged.
  // The log names record type and member, such as mPlay.hp, not the path from the document root
  // that parse errors use.
  LogCapture log;
  const std::string json = SaveDocument::toJson(data);
  const Data back = read(json);
  // NaN becomes 0, and infinities become the largest finite value of the member's own type with
  // the sign kept, hence FLT_MAX for the camera but DBL_MAX for highscore.
  EXPECT_EQ(back.Play->hp, 0.f);
  EXPECT_EQ(back.Play->camera.maxx, FLT_MAX);
  EXPECT_EQ(back.Play->camera.minx, -FLT_MAX);
  EXPECT_EQ(back.User->highscore, -DBL_MAX);
  EXPECT_EQ(back.Characters[0].charname, "bad \xEF\xBF\xBD\xEF\xBF\xBD text \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!");
  EXPECT_TRUE(log.contains("mPlay.hp")) << log.text();
  EXPECT_TRUE(log.contains("mCamera.maxx")) << log.text();
  EXPECT_TRUE(log.contains("mCharacter.charname")) << log.text();
}

} // namespace
} // namespace duskrun
