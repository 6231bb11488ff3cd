// Feeds arbitrary bytes to the result server's reading of a posted body, both as the
// body itself and as the values of a record built straight from the bytes (which
// reaches the range and derived-value rules far more often than random JSON does).
//
// What must hold: nothing crashes; a body that is taken gives a record the rules take,
// whose own JSON reads back to the same record and the same text; and a record the
// rules take always survives its own JSON.
#include "save/ResultRules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using namespace duskrun;

void checkRoundTrip(const mResultPost& record) {
  const std::string json = record.toJson();
  std::string reason;
  const auto back = ResultRules::parse(json, reason);
  if (!back || !(*back == record)) std::abort();
  if (back->toJson() != json) std::abort();
}

// Pulls values off the front of the input.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  template <typename T> T take() {
    T value{};
    const std::size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
  }
  std::string text(std::size_t most) {
    const std::size_t n = std::min<std::size_t>(take<std::uint8_t>() % (most + 1), size);
    std::string out(reinterpret_cast<const char*>(data), n);
    data += n;
    size -= n;
    return out;
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  std::string reason;
  if (const auto record = ResultRules::parse(body, reason)) {
    if (!ResultRules::check(*record).empty()) std::abort();
    checkRoundTrip(*record);
  } else if (reason.empty()) {
    std::abort();
  }

  // The same bytes as a record, with the derived values either taken from the bytes or
  // computed, so that both the refusals and the acceptances are explored.
  Reader in{data, size};
  mResultPost r;
  r.resu_StageID = in.take<std::int8_t>();
  r.resu_Character = in.take<std::int8_t>();
  r.resu_ModeID = in.take<std::int8_t>();
  r.resu_Coin = in.take<double>();
  r.resu_Kill = in.take<std::uint16_t>();
  r.resu_DamageTaken = in.take<double>();
  r.resu_TotalPlay = in.text(12);
  r.resu_Playsec = in.take<double>();
  const std::uint8_t derive = in.take<std::uint8_t>();
  r.resu_ReCoin = (derive & 1) ? ResultRules::recoin(r.resu_Coin, r.resu_ModeID) : in.take<double>();
  r.resu_ReDamageTaken = (derive & 2) ? ResultRules::redamagetaken(r.resu_DamageTaken) : in.take<double>();
  r.resu_Bonus = in.take<double>();
  if (derive & 4)
    if (const auto b = ResultRules::bonus(r.resu_StageID, r.resu_ModeID, r.resu_Playsec)) r.resu_Bonus = *b;
  r.resu_Score =
      (derive & 8) ? ResultRules::score(r.resu_ReCoin, r.resu_ReDamageTaken, r.resu_Bonus) : in.take<double>();
  r.resu_DeviceID = in.text(70);
  if (ResultRules::check(r).empty()) checkRoundTrip(r);
  return 0;
}
