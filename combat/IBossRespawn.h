#pragma once
// What the stage controller needs of a boss.

namespace duskrun {

class EnemySO;

class IBossRespawn {
public:
  virtual ~IBossRespawn() = default;
  // Once, right after the boss is instantiated and while it is still inactive; the
  // model outlives the boss (the stage controller keeps it).
  virtual void InitRespawn(const EnemySO& model) = 0;
  virtual bool CheckID(int id) = 0;
  virtual bool CheckDead() = 0;
  virtual void SetActive(bool active) = 0;
  // Whether the fight is running.
  virtual bool CheckActive() = 0;
  virtual void BoundryPosition() = 0;
  virtual void StartBossFight() = 0;
  virtual void ReadyBossFight() = 0;
};

} // namespace duskrun
