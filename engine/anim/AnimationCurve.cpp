/*
 * Stores curves as keys sorted by time, evaluates them and converts them from and to JSON. The
 * constructor and readCurve pass their keys through setKeys, which sorts them, and addKey inserts
 * in place; evaluate depends on that order for its binary search. It first wraps a time outside
 * the keys, then finds the two keys around it and lets hermite blend them. An infinite tangent
 * marks a stepped segment throughout reading, evaluation and writing.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace duskrun {
namespace {

// The constant exists only so that the registration runs during static initialisation.
[[maybe_unused]] const bool kWrapNames = registerEnum<CurveWrap>(
    {{"Clamp", CurveWrap::Clamp}, {"Loop", CurveWrap::Loop}, {"PingPong", CurveWrap::PingPong}});

// Tangents are slopes in value per unit of time, so they are scaled by the span. From (0, 0) to
// (2, 10) with flat tangents, t = 1 gives s = 0.5 and h01 = 0.5, hence 5.
float hermite(const CurveKey& a, const CurveKey& b, float t) {
  const float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  // Either tangent being infinite holds the left value until b's time, where evaluate moves on to
  // b. Without this test the sum could turn into NaN, as zero times infinity does.
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  const float s = (t - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

// Brings a time outside [start, end] back inside it as the wrap mode says.
float wrapTime(float time, float start, float end, CurveWrap mode) {
  const float length = end - start;
  if (length <= 0.0f || mode == CurveWrap::Clamp) return std::clamp(time, start, end);
  const float offset = time - start;
  // With keys from 1 to 3, time 3.5 has offset 2.5 and becomes 1.5. Time 0.5 has offset -0.5,
  // which is raised to 1.5 and becomes 2.5.
  if (mode == CurveWrap::Loop) {
    float m = std::fmod(offset, length);
    if (m < 0.0f) m += length;
    return start + m;
  }
  // One period runs there and back, twice the length, and is the same on both sides of start,
  // hence fabs. With keys from 1 to 3, time 4 has offset 3, which folds to 1 and gives 2.
  float m = std::fmod(std::fabs(offset), 2.0f * length);
  return start + (m <= length ? m : 2.0f * length - m);
}

// A bad tangent is reported and read as 0, so its key is kept.
float readTangent(const Json& j, FieldContext& context) {
  if (j.is_number()) return j.get<float>();
  if (j.is_string() && (j.get<std::string>() == "step" || j.get<std::string>() == "inf"))
    return std::numeric_limits<float>::infinity();
  context.error("a tangent is a number or \"step\"");
  return 0.0f;
}

} // namespace

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys, CurveWrap pre, CurveWrap post)
    : preWrap(pre), postWrap(post) {
  setKeys(std::move(keys));
}

// Both tangents equal to the slope make the cubic a straight line. Equal times would divide by
// zero, so the slope is then 0.
AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::constant(float value) { return AnimationCurve({{0.0f, value, 0.0f, 0.0f}}); }

// Keys with equal times keep their given order. They form a jump: evaluate at exactly that time
// starts from the last of them.
void AnimationCurve::setKeys(std::vector<CurveKey> keys) {
  keys_ = std::move(keys);
  std::stable_sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

void AnimationCurve::addKey(CurveKey key) {
  auto at =
      std::upper_bound(keys_.begin(), keys_.end(), key.time, [](float t, const CurveKey& k) { return t < k.time; });
  keys_.insert(at, key);
}

// An empty curve gives 0. A single key, or a time that is NaN or infinite, gives the first key's
// value.
float AnimationCurve::evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (keys_.size() == 1 || !std::isfinite(time)) return keys_.front().value;
  const float start = keys_.front().time;
  const float end = keys_.back().time;
  if (time < start)
    time = wrapTime(time, start, end, preWrap);
  else if (time > end)
    time = wrapTime(time, start, end, postWrap);
  // Finds the first key strictly later than time. There is none exactly at the last key, so the
  // last value is returned there even when the curve loops.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const CurveKey& k) { return t < k.time; });
  if (next == keys_.begin()) return keys_.front().value;
  if (next == keys_.end()) return keys_.back().value;
  return hermite(*(next - 1), *next, time);
}

// Accepts an object or a bare list of keys, which leaves both wraps at Clamp. The curve is cleared
// first, so null or a failed read leaves it without keys.
void readCurve(AnimationCurve& curve, const Json& json, FieldContext& context) {
  curve = AnimationCurve();
  if (json.is_null()) return;
  const Json* keys = &json;
  if (json.is_object()) {
    if (json.contains("preWrap")) {
      FieldContext::Scope scope(context, "preWrap");
      FieldCodec<CurveWrap>::read(curve.preWrap, json["preWrap"], context);
    }
    if (json.contains("postWrap")) {
      FieldContext::Scope scope(context, "postWrap");
      FieldCodec<CurveWrap>::read(curve.postWrap, json["postWrap"], context);
    }
    if (!json.contains("keys")) return context.error("a curve needs \"keys\"");
    keys = &json["keys"];
  }
  if (!keys->is_array()) return context.error("a curve's keys are a list");
  std::vector<CurveKey> out;
  for (size_t i = 0; i < keys->size(); ++i) {
    const Json& k = (*keys)[i];
    FieldContext::Scope scope(context, "keys[" + std::to_string(i) + "]");
    CurveKey key;
    // Bad keys are reported and skipped one at a time; the others still form the curve.
    if (k.is_array() && k.size() >= 2 && k.size() <= 4 && k[0].is_number() && k[1].is_number()) {
      key.time = k[0].get<float>();
      key.value = k[1].get<float>();
      if (k.size() > 2) key.inTangent = readTangent(k[2], context);
      if (k.size() > 3) key.outTangent = readTangent(k[3], context);
    } else if (k.is_object() && k.contains("time") && k.contains("value") && k["time"].is_number() &&
               k["value"].is_number()) {
      key.time = k["time"].get<float>();
      key.value = k["value"].get<float>();
      if (k.contains("in")) key.inTangent = readTangent(k["in"], context);
      if (k.contains("out")) key.outTangent = readTangent(k["out"], context);
    } else {
      context.error("a key is [time, value, in, out] or {\"time\", \"value\", \"in\", \"out\"}");
      continue;
    }
    out.push_back(key);
  }
  curve.setKeys(std::move(out));
}

// JSON has no infinity, so a tangent that is not finite is written as "step", which readTangent
// turns back into infinity.
Json writeCurve(const AnimationCurve& curve) {
  Json keys = Json::array();
  auto tangent = [](float t) { return std::isfinite(t) ? Json(t) : Json("step"); };
  for (const CurveKey& k : curve.keys())
    keys.push_back(Json::array({k.time, k.value, tangent(k.inTangent), tangent(k.outTangent)}));
  return Json{{"keys", keys},
              {"preWrap", FieldCodec<CurveWrap>::write(curve.preWrap)},
              {"postWrap", FieldCodec<CurveWrap>::write(curve.postWrap)}};
}

} // namespace duskrun
