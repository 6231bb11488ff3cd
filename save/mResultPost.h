#pragma once
// One finished stage as it is posted to the result server: every field a JSON member
// of the same name, in this order.
#include <string>

namespace duskrun {

struct mResultPost {
  int resu_StageID = 0;
  int resu_Character = 0;
  int resu_ModeID = 0;
  double resu_Coin = 0;
  double resu_Kill = 0;
  double resu_DamageTaken = 0;
  std::string resu_TotalPlay;
  double resu_Playsec = 0;
  double resu_ReCoin = 0;
  double resu_ReDamageTaken = 0;
  double resu_Bonus = 0;
  double resu_Score = 0;
  std::string resu_DeviceID;

  bool operator==(const mResultPost&) const = default;

  // One object, members in field order, doubles as JSON numbers that read back to the
  // same value. A value JSON cannot hold (NaN, an infinity) is written as null, which
  // no reader takes: check the record with ResultRules before sending it.
  std::string toJson() const;
};

} // namespace duskrun
