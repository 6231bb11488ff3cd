#include "save/mResultPost.h"

#include <nlohmann/json.hpp>

namespace duskrun {

std::string mResultPost::toJson() const {
  // ordered_json keeps the members in the order they are added: field order.
  nlohmann::ordered_json out;
  out["resu_StageID"] = resu_StageID;
  out["resu_Character"] = resu_Character;
  out["resu_ModeID"] = resu_ModeID;
  out["resu_Coin"] = resu_Coin;
  out["resu_Kill"] = resu_Kill;
  out["resu_DamageTaken"] = resu_DamageTaken;
  out["resu_TotalPlay"] = resu_TotalPlay;
  out["resu_Playsec"] = resu_Playsec;
  out["resu_ReCoin"] = resu_ReCoin;
  out["resu_ReDamageTaken"] = resu_ReDamageTaken;
  out["resu_Bonus"] = resu_Bonus;
  out["resu_Score"] = resu_Score;
  out["resu_DeviceID"] = resu_DeviceID;
  // Text that is not UTF-8 is replaced rather than thrown at the caller.
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace duskrun
