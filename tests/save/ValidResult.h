#pragma once
// A stage result as the game scores it, for tests of what is posted and kept.
#include "save/ResultRules.h"
#include "save/TimeSpan.h"

#include <string>

namespace duskrun::testing {

// Stage `stage` on `mode`, finished in `playtime` with `coin` coins and `damage` taken.
inline mResultPost validResult(int stage = 1, int mode = 0, const std::string& playtime = "00:09:30", double coin = 12,
                               double damage = 0.5, const std::string& device = "0123456789abcdef0123456789abcdef") {
  ModalResult r;
  r.stageid = static_cast<std::int8_t>(stage);
  r.characterid = 1;
  r.modeid = static_cast<std::uint8_t>(mode);
  r.coin = coin;
  r.kill = 7;
  r.damagetaken = damage;
  r.totalplaytime = playtime;
  r.playsec = static_cast<double>(TimeSpan::parse(playtime).value_or(0));
  r.recoin = ResultRules::recoin(r.coin, r.modeid);
  r.redamagetaken = ResultRules::redamagetaken(r.damagetaken);
  r.bonus = ResultRules::bonus(r.stageid, r.modeid, r.playsec).value_or(0);
  r.score = ResultRules::score(r.recoin, r.redamagetaken, r.bonus);
  return ResultRules::fromResult(r, device);
}

} // namespace duskrun::testing
