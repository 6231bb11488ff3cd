/*
 * Checks posted stage results and computes the values derived from their tallies. parse takes JSON
 * text through size, syntax, repeated members, presence and types, unknown members and integer
 * range, then hands the filled record to check. check tests ids and tallies first, then recomputes
 * coin score, damage score, bonus and score with the public scoring functions and compares. The
 * order matters, since later steps rely on what earlier ones have established. No state is kept
 * between calls.
 */
#include "save/ResultRules.h"

#include "save/TimeSpan.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace duskrun {
namespace {

// The hard limit comes first: {720, 600} gives stage 0 720 seconds on Hard and 600 on Normal.
struct Limit {
  double hard, normal;
};
// Seconds a stage may take for the full time bonus, by stage id.
constexpr Limit kLimits[ResultRules::kStages] = {{720, 600}, {660, 540}, {720, 540}, {900, 720}, {1500, 1200}};

// Derived values are recomputed on the other side of the wire; a client on another
// platform may round the last bits differently, a forged one is off by far more.
bool near(double sent, double expected) {
  // The floor of 1.0 makes the tolerance absolute near zero and relative for large values: 1e-9
  // around 0.5, but 0.00003 around 30000.
  const double scale = std::max({1.0, std::fabs(sent), std::fabs(expected)});
  return std::fabs(sent - expected) <= 1e-9 * scale;
}

bool inRange(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

// Uses the JSON writer for a short form, so 1e6 reads as 1000000.0, where std::to_string would
// print six decimals.
std::string number(double value) {
  nlohmann::json j = value;
  return j.dump();
}

bool deviceIdChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

// The members, in field order, with what each must be.
enum class Kind { Whole, Number, Text };
struct Member {
  const char* name;
  Kind kind;
};
// parse relies on this table for presence, type and count, but fills the record by name further
// down, so a new member needs both.
constexpr Member kMembers[] = {
    {"resu_StageID", Kind::Whole},        {"resu_Character", Kind::Whole}, {"resu_ModeID", Kind::Whole},
    {"resu_Coin", Kind::Number},          {"resu_Kill", Kind::Number},     {"resu_DamageTaken", Kind::Number},
    {"resu_TotalPlay", Kind::Text},       {"resu_Playsec", Kind::Number},  {"resu_ReCoin", Kind::Number},
    {"resu_ReDamageTaken", Kind::Number}, {"resu_Bonus", Kind::Number},    {"resu_Score", Kind::Number},
    {"resu_DeviceID", Kind::Text},
};
constexpr std::size_t kMemberCount = std::size(kMembers);

const char* kindName(Kind kind) {
  switch (kind) {
  case Kind::Whole:
    return "a whole number";
  case Kind::Number:
    return "a number";
  case Kind::Text:
    return "a string";
  }
  return "?";
}

// JSON text such as 3.0 is stored as floating point, so it passes as Number but not as Whole.
bool ofKind(const nlohmann::json& value, Kind kind) {
  switch (kind) {
  case Kind::Whole:
    return value.is_number_integer();
  case Kind::Number:
    return value.is_number();
  case Kind::Text:
    return value.is_string();
  }
  return false;
}

// Whole-number members as int, refusing what an int cannot hold.
bool wholeInt(const nlohmann::json& value, int& out) {
  // The parser stores nonnegative integers as unsigned; they are compared as such, because a value
  // above the int64 range would change on conversion to int64. The limit of 1000000 only guards
  // the conversion to int; check narrows the ids to their real ranges.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
  }
  const auto v = value.get<std::int64_t>();
  if (v < -1000000 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

} // namespace

// For example, 12 coins give 1200 on Normal and about 1200.3 on Hard.
double ResultRules::recoin(double coin, int modeid) {
  return coin * 100.0 + (modeid == 1 ? static_cast<double>(0.3f) : 0.0);
}

double ResultRules::redamagetaken(double damagetaken) { return damagetaken * 1000.0; }

std::optional<double> ResultRules::timeLimit(int stageid, int modeid) {
  if (stageid < 0 || stageid >= kStages) return std::nullopt;
  return modeid != 0 ? kLimits[stageid].hard : kLimits[stageid].normal;
}

// On stage 0 in Normal, 600 seconds still earn 30000 and 650 seconds earn 30000 - 50 = 29950.
// There is no floor at zero, so more than 30000 seconds past the limit gives a negative bonus.
std::optional<double> ResultRules::bonus(int stageid, int modeid, double playsec) {
  const auto limit = timeLimit(stageid, modeid);
  if (!limit) return std::nullopt;
  return playsec <= *limit ? kFullBonus : kFullBonus - (playsec - *limit);
}

double ResultRules::score(double recoin, double redamagetaken, double bonus) { return recoin - redamagetaken + bonus; }

// Copies the derived values as they are, so the result must be scored before this call.
mResultPost ResultRules::fromResult(const ModalResult& result, const std::string& deviceId) {
  mResultPost post;
  post.resu_StageID = result.stageid;
  post.resu_Character = result.characterid;
  post.resu_ModeID = result.modeid;
  post.resu_Coin = result.coin;
  post.resu_Kill = result.kill;
  post.resu_DamageTaken = result.damagetaken;
  post.resu_TotalPlay = result.totalplaytime;
  post.resu_Playsec = result.playsec;
  post.resu_ReCoin = result.recoin;
  post.resu_ReDamageTaken = result.redamagetaken;
  post.resu_Bonus = result.bonus;
  post.resu_Score = result.score;
  post.resu_DeviceID = deviceId;
  return post;
}

// Returns at the first failing test, so each test may rely on the ones above it. The ids come
// first because the bonus below is dereferenced without a check and needs a stage from the limit
// table.
std::string ResultRules::check(const mResultPost& r) {
  if (r.resu_StageID < 0 || r.resu_StageID >= kStages)
    return "resu_StageID must be a stage from 0 to " + std::to_string(kStages - 1);
  if (r.resu_Character < 0 || r.resu_Character >= kHeroes)
    return "resu_Character must be a hero from 0 to " + std::to_string(kHeroes - 1);
  if (r.resu_ModeID < 0 || r.resu_ModeID >= kModes) return "resu_ModeID must be 0 (Normal) or 1 (Hard)";
  if (!inRange(r.resu_Coin, 0, kMaxCoin)) return "resu_Coin must be from 0 to " + number(kMaxCoin);
  if (!inRange(r.resu_Kill, 0, kMaxKill) || std::floor(r.resu_Kill) != r.resu_Kill)
    return "resu_Kill must be a whole number from 0 to " + number(kMaxKill);
  if (!inRange(r.resu_DamageTaken, 0, kMaxDamageTaken))
    return "resu_DamageTaken must be from 0 to " + number(kMaxDamageTaken);
  if (r.resu_TotalPlay.size() > kMaxTotalPlayLength ||
      r.resu_TotalPlay.find_first_not_of("0123456789:.") != std::string::npos)
    return "resu_TotalPlay must be a play time such as \"00:12:34\"";
  const auto seconds = TimeSpan::parse(r.resu_TotalPlay);
  if (!seconds) return "resu_TotalPlay must be a play time such as \"00:12:34\"";
  if (!inRange(r.resu_Playsec, 0, kMaxPlaysec)) return "resu_Playsec must be from 0 to " + number(kMaxPlaysec);
  // Compared exactly, without the tolerance that near gives the derived values.
  if (r.resu_Playsec != static_cast<double>(*seconds)) return "resu_Playsec must be the seconds of resu_TotalPlay";
  if (!std::isfinite(r.resu_ReCoin) || !near(r.resu_ReCoin, recoin(r.resu_Coin, r.resu_ModeID)))
    return "resu_ReCoin must be the coin score of resu_Coin and resu_ModeID";
  if (!std::isfinite(r.resu_ReDamageTaken) || !near(r.resu_ReDamageTaken, redamagetaken(r.resu_DamageTaken)))
    return "resu_ReDamageTaken must be the damage score of resu_DamageTaken";
  // Every stage that can be posted has a time limit.
  const double expectedBonus = *bonus(r.resu_StageID, r.resu_ModeID, r.resu_Playsec);
  if (!std::isfinite(r.resu_Bonus) || !near(r.resu_Bonus, expectedBonus))
    return "resu_Bonus must be the time bonus of resu_Playsec on this stage and difficulty";
  // Uses the posted parts, not fresh ones; the tests above have already tied each to its expected
  // value.
  if (!std::isfinite(r.resu_Score) || !near(r.resu_Score, score(r.resu_ReCoin, r.resu_ReDamageTaken, r.resu_Bonus)))
    return "resu_Score must be resu_ReCoin - resu_ReDamageTaken + resu_Bonus";
  if (r.resu_DeviceID.empty() || r.resu_DeviceID.size() > kMaxDeviceIdLength ||
      !std::all_of(r.resu_DeviceID.begin(), r.resu_DeviceID.end(), deviceIdChar))
    return "resu_DeviceID must be 1 to " + std::to_string(kMaxDeviceIdLength) + " letters, digits, '-' or '_'";
  return {};
}

std::optional<mResultPost> ResultRules::parse(std::string_view text, std::string& reason) {
  if (text.size() > kMaxBodyBytes) {
    reason = "the body is larger than " + std::to_string(kMaxBodyBytes) + " bytes";
    return std::nullopt;
  }
  // The reader keeps the last of two members with one name; counting the keys as they
  // are read tells a repeated member from a complete record.
  std::size_t topLevelKeys = 0;
  const auto countKeys = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    // Keys of nested objects have a greater depth and are not counted. With {"a":1,"a":2} the
    // count is 2 while doc.size() is 1.
    if (event == nlohmann::json::parse_event_t::key && depth == 1) ++topLevelKeys;
    return true;
  };
  // The last argument turns parse exceptions off; bad text gives a discarded value instead.
  const nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), countKeys, false);
  if (doc.is_discarded()) {
    reason = "the body is not JSON";
    return std::nullopt;
  }
  if (!doc.is_object()) {
    reason = "the body must be one JSON object";
    return std::nullopt;
  }
  if (topLevelKeys != doc.size()) {
    reason = "a member appears more than once";
    return std::nullopt;
  }
  for (const Member& m : kMembers) {
    const auto it = doc.find(m.name);
    if (it == doc.end()) {
      reason = std::string("missing member ") + m.name;
      return std::nullopt;
    }
    if (!ofKind(*it, m.kind)) {
      reason = std::string(m.name) + " must be " + kindName(m.kind);
      return std::nullopt;
    }
  }
  // With all members of the table present and none repeated, a different size can only mean extra
  // ones; the loop finds one to name.
  if (doc.size() != kMemberCount) {
    for (const auto& item : doc.items()) {
      const std::string& key = item.key();
      const bool known =
          std::any_of(std::begin(kMembers), std::end(kMembers), [&](const Member& m) { return key == m.name; });
      if (!known) {
        reason = "unknown member " + nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return std::nullopt;
      }
    }
  }
  mResultPost r;
  // The loop over kMembers has shown that the members exist and have the right type, which
  // operator[] on a const document and get both need.
  for (auto [name, field] : {std::pair{"resu_StageID", &r.resu_StageID}, std::pair{"resu_Character", &r.resu_Character},
                             std::pair{"resu_ModeID", &r.resu_ModeID}})
    if (!wholeInt(doc[name], *field)) {
      reason = std::string(name) + " is out of range";
      return std::nullopt;
    }
  r.resu_Coin = doc["resu_Coin"].get<double>();
  r.resu_Kill = doc["resu_Kill"].get<double>();
  r.resu_DamageTaken = doc["resu_DamageTaken"].get<double>();
  r.resu_TotalPlay = doc["resu_TotalPlay"].get<std::string>();
  r.resu_Playsec = doc["resu_Playsec"].get<double>();
  r.resu_ReCoin = doc["resu_ReCoin"].get<double>();
  r.resu_ReDamageTaken = doc["resu_ReDamageTaken"].get<double>();
  r.resu_Bonus = doc["resu_Bonus"].get<double>();
  r.resu_Score = doc["resu_Score"].get<double>();
  r.resu_DeviceID = doc["resu_DeviceID"].get<std::string>();
  // Leaves reason empty on success, overwriting what the caller had in it.
  reason = check(r);
  if (!reason.empty()) return std::nullopt;
  return r;
}

bool ResultRules::validKey(std::string_view key) {
  return key.size() >= 16 && key.size() <= 64 && std::all_of(key.begin(), key.end(), deviceIdChar);
}

} // namespace duskrun
