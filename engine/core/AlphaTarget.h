#pragma once
// What an animation clip's "alpha" curve fades: a UI panel's canvas group or a
// graphic. An interface of the core so the animation module needs nothing of the UI.
namespace duskrun {

class AlphaTarget {
public:
  virtual ~AlphaTarget() = default;
  virtual void setAnimatedAlpha(float alpha) = 0;
};

} // namespace duskrun
