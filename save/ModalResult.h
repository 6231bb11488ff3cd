#pragma once
// The result of one stage: hero, difficulty and stage are filled at victory, the
// tallies while playing.
#include <cstdint>
#include <string>

namespace duskrun {

struct ModalResult {
  std::int8_t stageid = 0;
  std::uint8_t characterid = 0;
  std::uint8_t modeid = 0;
  double coin = 0;
  std::int32_t kill = 0;
  double damagetaken = 0;
  std::string totalplaytime;
  double playsec = 0;
  double recoin = 0;
  double redamagetaken = 0;
  double bonus = 0;
  double score = 0;

  bool operator==(const ModalResult&) const = default;
};

} // namespace duskrun
