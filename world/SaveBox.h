#pragma once
// A stage object with one small behaviour, chosen by `type`, set off by the hero
// entering its trigger zone (colliders tagged "Player"). The camera-change zone is
// the one in the game so far: it sets the stage camera's size, smoothing, lock and
// clamps as the hero comes in (an arena's locked view, and the zones that give the
// camera back to the hero when the way goes on).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string_view>

namespace duskrun {

class SaveBox : public Component {
public:
  enum class Type { None = 0, ChangePerspective = 1, ItemBox = 2, Door = 3, JumpPad = 4, Boom = 5,
                    CollapseObj = 6, DoorDetection = 7, Treasure = 8, AdsPoint = 9 };
  static constexpr std::string_view kPlayerTag = "Player";

  // "boxtype" in templates, where "type" names the component.
  Type type = Type::None;
  bool lockcamera = false;
  // The camera's orthographic size.
  float size = 11.25f;
  float changesmooth = 1.0f;
  // Where a locked camera goes; (0, 0) is no point, and the camera stays where it is.
  Vec2 lockposition{};
  // (0, 0) keeps what the camera has.
  Vec2 vclampX{};
  Vec2 vclampY{};
  Vec2 voffset{};

  void onCreated() override;
  void onTriggerEnter(Collider& other) override;
};

} // namespace duskrun
