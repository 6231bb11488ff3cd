#pragma once
// Base of everything the type registry can create and read by name: components,
// animation-state hooks and data assets.
namespace duskrun {

class Reflected {
public:
  virtual ~Reflected() = default;
};

} // namespace duskrun
