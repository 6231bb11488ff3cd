#pragma once
// What a posted stage result must be. The game checks a record with these rules before
// it keeps or sends it, and the result server checks every record it is sent with the
// same ones, so the two can never disagree on what is a valid result. Nothing here
// needs more than the standard library and JSON.
#include "save/ModalResult.h"
#include "save/mResultPost.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace duskrun {

class ResultRules {
public:
  static constexpr int kStages = 5;
  static constexpr int kHeroes = 2;
  static constexpr int kModes = 2;
  // A posted body larger than this is refused unread.
  static constexpr std::size_t kMaxBodyBytes = 2048;
  // Generous bounds: a real stage stays far inside them, a forged one does not.
  static constexpr double kMaxCoin = 1e6;
  static constexpr double kMaxKill = 1e6;
  static constexpr double kMaxDamageTaken = 1e6;
  static constexpr double kMaxPlaysec = 100.0 * 24 * 3600;
  static constexpr std::size_t kMaxTotalPlayLength = 32;
  static constexpr std::size_t kMaxDeviceIdLength = 64;
  // The time bonus of a stage played within its limit; past it, a point less a second.
  static constexpr double kFullBonus = 30000.0;

  // The derived values of a finished stage, as the scoring computes them.
  // A Hard run adds 0.3 to the coin score (the single-precision 0.3 of the formula).
  static double recoin(double coin, int modeid);
  static double redamagetaken(double damagetaken);
  // The stage's time limit in seconds for the difficulty; nothing for a stage without one.
  static std::optional<double> timeLimit(int stageid, int modeid);
  // Nothing for a stage without a time limit.
  static std::optional<double> bonus(int stageid, int modeid, double playsec);
  static double score(double recoin, double redamagetaken, double bonus);

  // The record the game posts for the scored result of a finished stage.
  static mResultPost fromResult(const ModalResult& result, const std::string& deviceId);

  // Empty when the record holds: ids in range, tallies finite and in range, the play
  // time a time span whose seconds are resu_Playsec, and the coin score, damage score,
  // bonus and score what the scoring makes of them. Otherwise the first fault, in words
  // that name the member.
  static std::string check(const mResultPost& record);

  // A record from posted JSON text: one object with exactly the 13 members, each once
  // and of its type (whole numbers for the ids), then check(). Nothing, and the reason
  // in `reason`, otherwise. Never throws.
  static std::optional<mResultPost> parse(std::string_view text, std::string& reason);

  // The client's idempotency key: 16 to 64 letters, digits, '-' or '_'.
  static bool validKey(std::string_view key);
};

} // namespace duskrun
