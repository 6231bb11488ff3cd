#pragma once
// A curve of keys with in and out tangents, evaluated piecewise as cubic Hermite
// segments (the way common animation editors draw them), with wrap modes before the
// first key and after the last. Used by clips (property curves) and by components
// that scale things over time (camera shakes).
//
// JSON: {"keys": [{"time": 0, "value": 0, "in": 0, "out": 2}, [0.5, 1, 0, 0]],
//        "preWrap": "Clamp", "postWrap": "PingPong"}
// A key is an object or [time, value, inTangent, outTangent]; missing tangents are 0.
// A tangent written as "step" (or any infinite value) holds the segment's left value,
// as stepped keys do. Keys are sorted by time when read.
#include "engine/core/FieldCodec.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace duskrun {

enum class CurveWrap { Clamp, Loop, PingPong };

struct CurveKey {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

class AnimationCurve {
public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<CurveKey> keys, CurveWrap pre = CurveWrap::Clamp,
                          CurveWrap post = CurveWrap::Clamp);
  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve linear(float t0, float v0, float t1, float v1);
  static AnimationCurve constant(float value);

  float evaluate(float time) const;

  const std::vector<CurveKey>& keys() const { return keys_; }
  void setKeys(std::vector<CurveKey> keys);
  void addKey(CurveKey key);
  CurveWrap preWrap = CurveWrap::Clamp;
  CurveWrap postWrap = CurveWrap::Clamp;
  bool empty() const { return keys_.empty(); }
  float startTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

private:
  std::vector<CurveKey> keys_;
};

// Reads a curve; problems go to the context. Used by the field codec and by clips.
void readCurve(AnimationCurve& curve, const Json& json, FieldContext& context);
Json writeCurve(const AnimationCurve& curve);

template <> struct FieldCodec<AnimationCurve> {
  static Json write(const AnimationCurve& curve) { return writeCurve(curve); }
  static void read(AnimationCurve& curve, const Json& json, FieldContext& context) { readCurve(curve, json, context); }
};

} // namespace duskrun
