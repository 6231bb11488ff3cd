#pragma once
// The pool key of a pooled hitbox.

namespace duskrun {

class IAttribute {
public:
  virtual ~IAttribute() = default;
  virtual int getID() const = 0;
};

} // namespace duskrun
