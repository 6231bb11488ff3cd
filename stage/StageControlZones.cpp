// The stage's side of the spawn and combat zones: the list of zones dying enemies
// report to, the dead slots and fought combats a continued run puts back, and the
// records the run's save writes of them.
#include "stage/StageControl.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "save/EnemyRespawnData.h"
#include "save/mPlay.h"
#include "stage/IEnemyZone.h"

namespace duskrun {

DUSKRUN_RECORD(EnemyRespawnTemp) {
  type.field("id", &EnemyRespawnTemp::id)
      .field("startpos", &EnemyRespawnTemp::startpos)
      .field("min", &EnemyRespawnTemp::min)
      .field("max", &EnemyRespawnTemp::max)
      .field("isDead", &EnemyRespawnTemp::isDead)
      .field("enemyobj", &EnemyRespawnTemp::enemyobj)
      .field("enemyslot", &EnemyRespawnTemp::enemyslot);
}

namespace {

// Returns the first component that offers the zone contract, or an empty handle when none does;
// callers have to test the result.
Handle<IEnemyZone> zoneOf(SceneObject& object) {
  for (const auto& component : object.components())
    if (Handle<IEnemyZone> zone = component->handleAs<IEnemyZone>()) return zone;
  return {};
}

} // namespace

// Has to run before deaths are reported or records are restored or saved, since all three look
// zones up by their index in this list. The list is cleared before the group is checked, so a
// stage without a group ends up with no zones rather than old ones.
void StageControl::CollectEnemyZones() {
  enemyrespawnslist.clear();
  SceneObject* group = enemyrespawngroup.get();
  if (!group) return;
  const auto& children = group->transform().children();
  enemyrespawnslist.reserve(children.size());
  for (Transform* child : children) {
    Handle<IEnemyZone> zone = zoneOf(child->object());
    // Kept even when empty, so every zone's number stays its place among the children.
    if (!zone) logWarning("stage: \"", child->object().path(), "\" under the spawn zones is no zone");
    enemyrespawnslist.push_back(std::move(zone));
  }
}

// Checks the three keys from the outside in, because each one is only meaningful inside the one
// before: (1, 0, 2) marks slot 2 of group 0 in zone 1. Reporting the same death twice has no
// further effect.
void StageControl::UpdateReportDead(int parentindex, int tmpindex, int objindex) {
  // The sign is tested before the cast, as -1 turned into size_t would be a huge index.
  IEnemyZone* zone = parentindex >= 0 && parentindex < static_cast<int>(enemyrespawnslist.size())
                         ? enemyrespawnslist[static_cast<size_t>(parentindex)].get()
                         : nullptr;
  if (!zone) {
    logWarning("stage: a death reported for spawn zone ", parentindex, ", which the stage does not have (",
               enemyrespawnslist.size(), " zones); nothing is recorded");
    return;
  }
  // Taken by reference, so the flag set below lands in the zone's own data, which
  // FillEnemyZoneRecords reads for the save.
  std::vector<EnemyRespawnTemp>& groups = zone->groups();
  if (tmpindex < 0 || tmpindex >= static_cast<int>(groups.size())) {
    logWarning("stage: a death reported for group ", tmpindex, " of spawn zone ", parentindex, ", which has ",
               groups.size(), "; nothing is recorded");
    return;
  }
  std::vector<bool>& dead = groups[static_cast<size_t>(tmpindex)].isDead;
  if (objindex < 0 || objindex >= static_cast<int>(dead.size())) {
    logWarning("stage: a death reported for slot ", objindex, " of group ", tmpindex, " of spawn zone ",
               parentindex, ", which has ", dead.size(), "; nothing is recorded");
    return;
  }
  dead[static_cast<size_t>(objindex)] = true;
}

void StageControl::RestoreEnemyZones(const std::vector<EnemyRespawnData>& records) {
  // A record names its zone by number: the save leaves out zones without groups, so
  // the record's place in the list need not be its zone's.
  for (const EnemyRespawnData& record : records) {
    // If zones 0 and 2 have no groups, the save holds records for zones 1 and 3, and the second
    // record must reach zone 3 through its id.
    IEnemyZone* zone = record.id < enemyrespawnslist.size() ? enemyrespawnslist[record.id].get() : nullptr;
    if (!zone) {
      logWarning("stage: the save has dead enemies of spawn zone ", int(record.id), ", which the stage does not have");
      continue;
    }
    std::vector<EnemyRespawnTemp>& groups = zone->groups();
    for (size_t j = 0; j < record.tmp.size(); ++j) {
      const EnemyRespawnTmp& saved = record.tmp[j];
      // A group must match both in place and in enemy id, so flags saved for one kind of enemy are
      // not put on another. A mismatch skips this group alone; the rest of the record is still
      // restored.
      if (j >= groups.size() || groups[j].id != saved.tmpid) {
        logWarning("stage: the save's group ", j, " of spawn zone ", int(record.id), " is of enemy ", int(saved.tmpid),
                   ", which the zone does not have there; its dead are not restored");
        continue;
      }
      // Saved flags overwrite the current ones, and a value other than 1 means alive. With four
      // slots and a saved list of 1, 0, the first slot becomes dead, the second alive, and the
      // last two keep what they had.
      std::vector<bool>& dead = groups[j].isDead;
      // A shorter saved list leaves the slots past it alive.
      for (size_t k = 0; k < dead.size() && k < saved.isdead.size(); ++k) dead[k] = saved.isdead[k] == 1;
    }
  }
}

void StageControl::RestoreCombatZones(const std::vector<std::uint8_t>& finished) {
  SceneObject* group = enemycombatgroup.get();
  if (!group) return;
  const auto& zones = group->transform().children();
  for (size_t c = 0; c < finished.size(); ++c) {
    if (finished[c] != 1) continue;
    if (c >= zones.size()) {
      logWarning("stage: the save marks combat zone ", c, " finished, but the stage has ", zones.size());
      // The indices only grow, so every later entry would be out of range too.
      break;
    }
    SceneObject& zone = zones[c]->object();
    // The collider is switched off and the zone itself disarmed as separate steps, so a child that
    // lacks one of the two still gets the other.
    if (auto* box = zone.getComponent<BoxCollider>()) box->setEnabled(false);
    if (Handle<IEnemyZone> combat = zoneOf(zone)) combat->disarmCombat();
  }
}

void StageControl::FillEnemyZoneRecords(mPlay& run) const {
  run.ERespawn.clear();
  for (size_t i = 0; i < enemyrespawnslist.size(); ++i) {
    IEnemyZone* zone = enemyrespawnslist[i].get();
    // Zones without groups are left out, which is why each record carries its zone's number.
    if (!zone || zone->groups().empty()) continue;
    EnemyRespawnData record;
    record.id = static_cast<std::uint8_t>(i);
    for (const EnemyRespawnTemp& group : zone->groups()) {
      EnemyRespawnTmp slots;
      slots.tmpid = static_cast<std::uint8_t>(group.id);
      slots.isdead.reserve(group.isDead.size());
      // Written as 1 or 0, the form RestoreEnemyZones compares against.
      for (bool dead : group.isDead) slots.isdead.push_back(dead ? 1 : 0);
      record.tmp.push_back(std::move(slots));
    }
    run.ERespawn.push_back(std::move(record));
  }
  run.ECombat.clear();
  if (SceneObject* group = enemycombatgroup.get())
    for (Transform* child : group->transform().children()) {
      Handle<IEnemyZone> zone = zoneOf(child->object());
      // A child that is no zone still writes a 0. These flags carry no number, and
      // RestoreCombatZones matches them to the children by position alone.
      run.ECombat.push_back(zone ? zone->combatDone() : 0);
    }
}

} // namespace duskrun
