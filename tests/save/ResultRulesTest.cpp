// The posted stage result: its JSON form, and the rules the game and the result server
// both hold it to.
#include "save/ResultRules.h"
#include "tests/save/ValidResult.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace duskrun {
namespace {

using testing::validResult;

// The record's text with one member replaced by raw JSON (or removed when `raw` is null).
std::string withMember(const std::string& name, const char* raw) {
  // The ordered form keeps members where they were, so a replaced one stays in its place and a new
  // one goes to the end. The raw text must itself be valid JSON, or parse throws.
  auto doc = nlohmann::ordered_json::parse(validResult().toJson());
  if (raw)
    doc[name] = nlohmann::ordered_json::parse(raw);
  else
    doc.erase(name);
  return doc.dump();
}

TEST(ResultPost, IsOneObjectWithTheThirteenMembersInFieldOrder) {
  const mResultPost record = validResult(3, 1, "00:16:40", 45.5, 1.25);
  // Needs ordered_json. The plain json type sorts its keys, which would hide the order being
  // tested.
  const auto doc = nlohmann::ordered_json::parse(record.toJson());
  std::vector<std::string> names;
  for (const auto& item : doc.items()) names.push_back(item.key());
  const std::vector<std::string> expected = {"resu_StageID", "resu_Character",     "resu_ModeID",    "resu_Coin",
                                             "resu_Kill",    "resu_DamageTaken",   "resu_TotalPlay", "resu_Playsec",
                                             "resu_ReCoin",  "resu_ReDamageTaken", "resu_Bonus",     "resu_Score",
                                             "resu_DeviceID"};
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(doc["resu_StageID"].is_number_integer());
  EXPECT_TRUE(doc["resu_TotalPlay"].is_string());

  std::string reason;
  const auto back = ResultRules::parse(record.toJson(), reason);
  ASSERT_TRUE(back) << reason;
  // Exact equality holds only if the doubles are written with enough digits to read back as the
  // same value.
  EXPECT_EQ(*back, record) << "every double reads back to the value written";
}

TEST(ResultRules, DerivedValuesAreTheScoringsOwn) {
  // 12 coins on Hard with 0.5 damage: 1200.3 - 500, and no bonus off the table.
  EXPECT_NEAR(ResultRules::recoin(12, 1) - ResultRules::redamagetaken(0.5), 700.3, 1e-6);
  EXPECT_EQ(ResultRules::recoin(12, 0), 1200.0);
  struct Case {
    int stage, mode;
    double playsec;
    std::optional<double> bonus;
  };
  // Rows are stage, mode, seconds and bonus. Stage 1 on mode 0 gives 30000 at 540 seconds and
  // 29940 at 600, a point lost for each of the 60 seconds. The 33000-second row comes to -1500, so
  // the bonus is not held at zero. Stages 5 and -1 lie outside the table and give no value at all,
  // which differs from a bonus of 0.
  const Case cases[] = {{1, 0, 540, 30000},   {1, 0, 600, 29940},       {0, 1, 720, 30000},       {4, 0, 1300, 29900},
                        {4, 1, 33000, -1500}, {5, 0, 10, std::nullopt}, {-1, 0, 10, std::nullopt}};
  for (const Case& c : cases)
    EXPECT_EQ(ResultRules::bonus(c.stage, c.mode, c.playsec), c.bonus) << c.stage << "/" << c.mode << " " << c.playsec;
}

TEST(ResultRules, TakeEveryStageHeroAndDifficultyScoredByTheGame) {
  // The bounds come from the rules, so an added stage or mode is tested without a change here. The
  // last time has a day count in front: 2.03:04:05 is 183845 seconds. An empty string from check
  // means the record passes.
  for (int stage = 0; stage < ResultRules::kStages; ++stage)
    for (int mode = 0; mode < ResultRules::kModes; ++mode)
      for (const char* time : {"00:00:01", "00:20:00", "2.03:04:05"})
        EXPECT_EQ(ResultRules::check(validResult(stage, mode, time, 3.25, 0.0)), "")
            << stage << "/" << mode << " " << time;
}

TEST(ResultRules, RefuseWhatTheGameCannotHaveSent) {
  // The last field is a piece of text the refusal must contain. It makes sure a body is turned
  // down for its own fault and not for some other one.
  struct Case {
    const char* what;
    std::string body;
    const char* reasonNames;
  };
  // One byte over the limit and nothing but spaces. The reason must speak of bytes, so the size
  // has to be judged before the text is parsed.
  const std::string big(ResultRules::kMaxBodyBytes + 1, ' ');
  // The withMember cases start from a valid record and change one member. That can upset values
  // worked out from it: with 1e300 coins the coin score no longer fits either, yet the reason must
  // still name resu_Coin. So keep the checks of plain values ahead of the derived ones.
  const Case cases[] = {
      {"not JSON", "{\"resu_StageID\": ", "not JSON"},
      {"an array", "[" + validResult().toJson() + "]", "one JSON object"},
      {"a string", "\"hello\"", "one JSON object"},
      {"a member missing", withMember("resu_Score", nullptr), "resu_Score"},
      {"an extra member", withMember("resu_Extra", "1"), "resu_Extra"},
      {"a text for a number", withMember("resu_Coin", "\"12\""), "resu_Coin"},
      {"a fraction for an id", withMember("resu_StageID", "1.0"), "resu_StageID"},
      {"a number for a text", withMember("resu_DeviceID", "12"), "resu_DeviceID"},
      {"stage 7", withMember("resu_StageID", "7"), "resu_StageID"},
      {"a huge id", withMember("resu_ModeID", "99999999999999999999"), "resu_ModeID"},
      {"hero 2", withMember("resu_Character", "2"), "resu_Character"},
      {"mode -1", withMember("resu_ModeID", "-1"), "resu_ModeID"},
      {"1e300 coins", withMember("resu_Coin", "1e300"), "resu_Coin"},
      {"half a kill", withMember("resu_Kill", "2.5"), "resu_Kill"},
      {"damage below 0", withMember("resu_DamageTaken", "-1"), "resu_DamageTaken"},
      {"a play time that is not one", withMember("resu_TotalPlay", "\"soon\""), "resu_TotalPlay"},
      {"seconds that are not the play time's", withMember("resu_Playsec", "571"), "resu_Playsec"},
      {"a coin score off", withMember("resu_ReCoin", "1201"), "resu_ReCoin"},
      {"a damage score off", withMember("resu_ReDamageTaken", "0"), "resu_ReDamageTaken"},
      {"a bonus off", withMember("resu_Bonus", "31000"), "resu_Bonus"},
      {"a score off", withMember("resu_Score", "99999999"), "resu_Score"},
      {"an empty device id", withMember("resu_DeviceID", "\"\""), "resu_DeviceID"},
      {"a device id with a space", withMember("resu_DeviceID", "\"ab cd\""), "resu_DeviceID"},
      {"a body over 2 KiB", big, "bytes"},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(ResultRules::parse(c.body, reason)) << c.what;
    EXPECT_NE(reason.find(c.reasonNames), std::string::npos) << c.what << ": " << reason;
  }
}

TEST(ResultRules, ARepeatedMemberIsNotACompleteRecord) {
  std::string text = validResult().toJson();
  // Position 1 is just after the opening brace, so the record now holds resu_Score twice. Many
  // JSON readers quietly keep one of the two, so the repeat has to be noticed while the text is
  // being read.
  text.insert(1, "\"resu_Score\": 1, ");
  std::string reason;
  EXPECT_FALSE(ResultRules::parse(text, reason));
  EXPECT_NE(reason.find("more than once"), std::string::npos) << reason;
}

TEST(ResultRules, ValuesJsonCannotHoldNeverPass) {
  // NaN is false in every ordered comparison, so a check written as "too small or too large" would
  // let it through. These records go to check directly, without passing through JSON first.
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    mResultPost record = validResult();
    record.resu_Coin = bad;
    EXPECT_NE(ResultRules::check(record).find("resu_Coin"), std::string::npos);
    // Starts again from a valid record. With the bad coin still in place, the reason could name
    // that instead of the score.
    record = validResult();
    record.resu_Score = bad;
    EXPECT_NE(ResultRules::check(record).find("resu_Score"), std::string::npos);
  }
}

TEST(ResultRules, KeysAreLongEnoughToBeUnguessedAndPlainEnoughForAHeader) {
  // The accepted keys have 32 and 16 characters, the second with hyphens and underscores. 5 and 65
  // characters are refused, and so is a line break, which would end the header line and begin
  // another.
  EXPECT_TRUE(ResultRules::validKey("0123456789abcdef0123456789abcdef"));
  EXPECT_TRUE(ResultRules::validKey("A-b_c-d_e-f_g-h_"));
  EXPECT_FALSE(ResultRules::validKey("short"));
  EXPECT_FALSE(ResultRules::validKey(std::string(65, 'a')));
  EXPECT_FALSE(ResultRules::validKey("0123456789abcdef\r\nX-Injected: 1"));
}

} // namespace
} // namespace duskrun
