#pragma once
// The hero as everything outside it sees it, on foot or riding: where it is, which
// way it faces, whether it is dead, and the damage contract enemies, bosses and traps
// hurt it through. The stage also hands it its model and asks whether an interaction
// of its is under way, items give it their supplies, and arenas keep it between two x
// bounds. Enemies and bosses reach the hero through this alone.
#include "combat/IDamage.h"

namespace duskrun {

class ModelSO;
class Transform;

class IHero : public IDamage {
public:
  // The hero's root: its position, and its object for anything else.
  virtual Transform& heroTransform() = 0;
  virtual bool Isdead() const = 0;
  // 1 when the hero faces right, -1 left, as it is drawn.
  virtual float facing() const = 0;
  // Once, when the stage has spawned it: stats, HUD art and pool sizes from its model.
  virtual void InitModel(const ModelSO& model) = 0;
  // An interaction the interact button started is still open (its dialog, say), so
  // the button does nothing until it ends.
  virtual bool interacting() const = 0;
  virtual void setInteracting(bool value) = 0;
  // Keeps the hero's x within [min, max] every physics step until released (combat
  // arenas, boss arenas).
  virtual void SetBoundryPosition(float min, float max) = 0;
  virtual void ReleaseBoundryPosition() = 0;
  // A supply taken from the quick slots or the inventory: hit points and mana back (up
  // to their maximum) and, for a positive `defend`, a shield for that many seconds.
  virtual void SupplyRecover(float hp, float mana, float defend) = 0;
};

} // namespace duskrun
