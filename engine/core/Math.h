/*
 * Small value types for vectors and colours, with the scalar helpers for interpolation, stepping
 * and easing that go with them. Everything works on floats and keeps no state; smoothDamp hands
 * its velocity back to the caller instead.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace duskrun {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Exact comparison per component; approximately() is the tolerant one, for single floats.
  constexpr bool operator==(const Vec2&) const = default;

  float length() const { return std::sqrt(x * x + y * y); }
  // Avoids the square root, which is enough for comparing lengths against a squared limit.
  constexpr float sqrLength() const { return x * x + y * y; }
  Vec2 normalized() const {
    float len = length();
    // A vector this short has no dependable direction, so the result is zero rather than a
    // division by almost nothing.
    return len > 1e-5f ? Vec2{x / len, y / len} : Vec2{};
  }
  static constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
  // t is not clamped, so values outside 0 to 1 extrapolate beyond a or b.
  static constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
  static constexpr Vec2 scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}
  // Implicit, so a Vec2 can be passed where a Vec3 is expected, with z = 0. The way back drops z
  // and has to be spelled out with xy().
  constexpr Vec3(Vec2 v, float zValue = 0.0f) : x(v.x), y(v.y), z(zValue) {}
  constexpr Vec2 xy() const { return {x, y}; }
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vec3&) const = default;
};

// Straight (not premultiplied) colour, each channel 0 to 1.
struct Color {
  // The default is opaque white.
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
};

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

constexpr float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
constexpr float lerp(float a, float b, float t) { return a + (b - a) * t; }
constexpr float lerpClamped(float a, float b, float t) { return a + (b - a) * clamp01(t); }
// Also works for a falling range: a = 10, b = 0, v = 7.5 gives -2.5 / -10 = 0.25. Equal ends
// return 0 instead of dividing by zero.
inline float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }
inline float moveTowards(float current, float target, float maxDelta) {
  // Landing on the target here prevents overshoot: from 1 towards 5 by 3 gives 4, and the next
  // step returns 5. A negative maxDelta moves away from the target.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
// Moves current straight towards target by at most maxDistance, landing on it exactly.
inline Vec2 moveTowards(Vec2 current, Vec2 target, float maxDistance) {
  const Vec2 gap = target - current;
  const float distance = gap.length();
  // The zero test still matters when maxDistance is negative, where the first test fails and the
  // division below would be by zero. From (0, 0) to (3, 4) by 2, the gap is scaled by 2 / 5,
  // giving (1.2, 1.6).
  if (distance <= maxDistance || distance == 0.0f) return target;
  return current + gap * (maxDistance / distance);
}
// 1, -1 or 0 by the sign of v.
constexpr float signOf(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }
// The tolerance is absolute. Near 1000, neighbouring floats are already further apart than the
// default epsilon, so pass a larger one there.
inline bool approximately(float a, float b, float epsilon = 1e-5f) { return std::fabs(a - b) <= epsilon; }

// Rotates v by degrees counter-clockwise.
inline Vec2 rotate(Vec2 v, float degrees) {
  float r = degrees * kDegToRad;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Critically damped easing (the classic smooth-damp): moves current towards target
// over about smoothTime seconds, carrying its velocity between calls, and never
// overshoots the target.
inline float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  // Keeps omega finite when smoothTime is zero or negative.
  smoothTime = std::max(0.0001f, smoothTime);
  if (deltaTime <= 0.0f) return current;
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  // From 0 to 10 at rest, with smoothTime 0.5 and deltaTime 0.25: omega is 4, x is 1, decay about
  // 0.368 and temp -10, so output is 10 - 20 * 0.368, about 2.63.
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // True when the step reached or passed the target from either side. Clearing the velocity keeps
  // the next call from carrying on past it.
  if ((target - current > 0.0f) == (output > target)) {
    output = target;
    velocity = 0.0f;
  }
  return output;
}

} // namespace duskrun
