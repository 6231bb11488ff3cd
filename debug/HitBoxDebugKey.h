#pragma once
// A test bench for hit boxes: a raw keyboard key fires every attack descriptor of
// the hero at once, so their boxes can be looked at with --physics-debug. The debug
// tools put one on every running stage; builds may leave them out.
#include "engine/core/Component.h"

#include <string>

namespace duskrun {

class HitBoxDebugKey : public Component {
public:
  // A keyboard control name as the input layer spells it ("f8").
  std::string key = "f8";

  void onUpdate() override;
  // Fires descriptors 0 .. n-1 of the hero from its own position and facing; how many
  // hit boxes came out.
  int FireAll();

  void fireAllOperation();

private:
  bool wasDown_ = false;
};

} // namespace duskrun
