// Curves evaluated as the common editors do: cubic Hermite segments between keys.
#include "engine/anim/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace duskrun {
namespace {

AnimationCurve fromJson(const char* text, std::vector<std::string>* errors = nullptr) {
  AnimationCurve curve;
  std::vector<std::string> sink;
  FieldContext context;
  context.errors = errors ? errors : &sink;
  readCurve(curve, Json::parse(text), context);
  return curve;
}

TEST(AnimationCurve, KnownPoints) {
  struct Point {
    const char* curve;
    float time;
    float value;
  };
  const Point points[] = {
      // Flat tangents: smoothstep between the keys.
      {R"([[0, 0], [1, 1]])", 0.5f, 0.5f},
      {R"([[0, 0], [1, 1]])", 0.25f, 0.15625f},
      // Tangents matching the slope: a straight line.
      {R"([[0, 0, 2, 2], [1, 2, 2, 2]])", 0.3f, 0.6f},
      // Only an out tangent: h10(0.5) * 1 = 0.125.
      {R"([[0, 0, 0, 1], [1, 0, 0, 0]])", 0.5f, 0.125f},
      // Segments span unequal times: tangents scale with the span.
      {R"([[0, 0, 0, 0], [2, 4, 4, 4], [3, 4, 0, 0]])", 1.0f, 1.0f},
      {R"([[0, 0, 0, 0], [2, 4, 4, 4], [3, 4, 0, 0]])", 2.5f, 4.5f},
      // Stepped keys hold the left value.
      {R"([[0, 1, "step", "step"], [1, 5, "step", "step"]])", 0.99f, 1.0f},
      {R"([[0, 1, "step", "step"], [1, 5, "step", "step"]])", 1.0f, 5.0f},
      // Clamped outside the keys.
      {R"([[0, 3], [1, 7]])", -2.0f, 3.0f},
      {R"([[0, 3], [1, 7]])", 9.0f, 7.0f},
      // Keys written out of order are sorted.
      {R"([[1, 1], [0, 0]])", 0.5f, 0.5f},
      // Objects work the same.
      {R"({"keys": [{"time": 0, "value": 0, "out": 2}, {"time": 1, "value": 2, "in": 2}]})", 0.75f, 1.5f},
      // Wrap modes.
      {R"({"keys": [[0, 0, 1, 1], [1, 1, 1, 1]], "postWrap": "Loop"})", 1.25f, 0.25f},
      {R"({"keys": [[0, 0, 1, 1], [1, 1, 1, 1]], "postWrap": "PingPong"})", 1.25f, 0.75f},
      {R"({"keys": [[0, 0, 1, 1], [1, 1, 1, 1]], "preWrap": "Loop"})", -0.25f, 0.75f},
      {R"([[0.5, 4]])", 100.0f, 4.0f},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(std::string(p.curve) + " at " + std::to_string(p.time));
    std::vector<std::string> errors;
    const AnimationCurve curve = fromJson(p.curve, &errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_NEAR(curve.evaluate(p.time), p.value, 1e-5f);
  }
}

// The shape a camera shake uses: a quick rise and a long ease out, never past its peak.
TEST(AnimationCurve, ShakeFalloffStaysWithinItsKeys) {
  const AnimationCurve curve = fromJson(R"([[0, 0, 20, 20], [0.1, 1, 0, 0], [0.6, 0, 0, 0]])");
  float peak = 0.0f;
  for (int i = 0; i <= 60; ++i) {
    const float v = curve.evaluate(static_cast<float>(i) * 0.01f);
    peak = std::max(peak, v);
    if (i >= 10) {
      EXPECT_GE(v, -1e-5f);
    }
  }
  EXPECT_NEAR(peak, 1.0f, 0.01f);
  EXPECT_FLOAT_EQ(curve.evaluate(0.6f), 0.0f);
  EXPECT_FLOAT_EQ(curve.evaluate(std::nanf("")), 0.0f) << "a bad time gives a value, not NaN";
}

TEST(AnimationCurve, MalformedKeysAreReportedAndSkipped) {
  std::vector<std::string> errors;
  const AnimationCurve curve = fromJson(R"({"keys": [[0, 1], "two", [1, 3, "steep"], [2]]})", &errors);
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_EQ(curve.keys().size(), 2u);
  errors.clear();
  fromJson(R"({"postWrap": "Bounce", "keys": []})", &errors);
  EXPECT_EQ(errors.size(), 1u);
  errors.clear();
  fromJson(R"({"preWrap": "Loop"})", &errors);
  EXPECT_EQ(errors.size(), 1u) << "no keys";
}

TEST(AnimationCurve, WrittenCurvesReadBackTheSame) {
  const AnimationCurve curve = fromJson(R"({"keys": [[0, 1, 0, "step"], [0.5, 2, 3, 4]], "postWrap": "PingPong"})");
  std::vector<std::string> errors;
  FieldContext context;
  context.errors = &errors;
  AnimationCurve again;
  readCurve(again, writeCurve(curve), context);
  EXPECT_TRUE(errors.empty());
  for (float t : {-0.5f, 0.0f, 0.2f, 0.5f, 0.8f, 1.7f}) EXPECT_FLOAT_EQ(again.evaluate(t), curve.evaluate(t));
}

} // namespace
} // namespace duskrun
