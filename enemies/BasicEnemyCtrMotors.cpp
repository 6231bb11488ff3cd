// The land enemy's two sequences: the zone patrol (the ninja's variant runs through
// the hero and may jump back towards its zone) and the attack timing.
#include "enemies/BasicEnemyCtr.h"

#include "combat/IHero.h"
#include "enemies/EnemyState.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"

namespace duskrun {

Sequence BasicEnemyCtr::wanderingmotor() { return zonemotor(false); }

Sequence BasicEnemyCtr::ninjamotor() { return zonemotor(true); }

void BasicEnemyCtr::turnBackAndHome() {
  EnemyState* stats = state.get();
  if (!stats) return;
  const Vec2 at = transform().position();
  if (arrivelimit || returntostart) {
    if (at.x < stats->minX) dir = 1;
    else if (at.x > stats->maxX) dir = -1;
    outofzone = false;
  }
}

Sequence BasicEnemyCtr::zonemotor(bool ninja) {
  co_await waitSeconds(ninja ? 0.2f : 1.0f);
  for (;;) {
    if (isdead || heroGone()) co_return;
    EnemyState* stats = state.get();
    if (!stats) co_return;
    const float x = transform().position().x;
    const bool enemyIn = inZone(x);
    if (!frontdetect && !atkdetect) {
      if (!enemyIn && !arrivelimit && !returntostart) {
        // Just left its zone: stop, pause, then turn back.
        arrivelimit = returntostart = outofzone = true;
        if (ninja) {
          if (random().range(0, 2) == 1) {
            if (x < stats->minX) dir = 1;
            else if (x > stats->maxX) dir = -1;
            Jump(stats->ablejumpforward);
          }
          // Stopped out here it may turn to the hero and strike.
          isrunthrough = false;
          co_await waitSeconds(randomDelay(stats->wanderdelay, ListName::WanderDelay));
          isrunthrough = true;
        } else {
          co_await waitSeconds(randomDelay(stats->wanderdelay, ListName::WanderDelay));
        }
      }
      turnBackAndHome();
    } else if (frontdetect) {
      IHero* current = hero();
      const bool heroIn = current && inZone(current->heroTransform().position().x);
      if (enemyIn && heroIn) {
        outofzone = false;
        if (ninja) isrunthrough = true;
      } else if (!enemyIn && !heroIn) {
        // The chase ends where both have left the zone.
        if (!outofzone) {
          arrivelimit = returntostart = outofzone = true;
          if (ninja) isrunthrough = false;
        }
      } else if (!enemyIn && heroIn) {
        outofzone = arrivelimit = returntostart = false;
        if (ninja) isrunthrough = true;
      }
    }
    if (returntostart) {
      const Vec2 home = transform().position() - stats->startpos;
      if (home.x * home.x + home.y * home.y < 1.0f) outofzone = arrivelimit = returntostart = false;
    }
    co_await nextFrame();
  }
}

void BasicEnemyCtr::strike() {
  Animator* machine = anim.get();
  EnemyState* stats = state.get();
  if (!machine || !stats) return;
  machine->setTrigger(Anim::kAtk);
  bool near = false;
  if (atknear) {
    if (IHero* current = hero()) {
      const Vec2 gap = current->heroTransform().position() - transform().position();
      near = gap.x * gap.x + gap.y * gap.y < distancetoatk;
    }
  }
  machine->setInt(Anim::kAtkNo, near ? randomAttack(atknearNo, ListName::NearAtkNo)
                                     : randomAttack(stats->atkno, ListName::AtkNo));
}

Sequence BasicEnemyCtr::attackdelaymotor() {
  co_await waitSeconds(1.0f);
  for (;;) {
    if (isdead || heroGone()) co_return;
    EnemyState* stats = state.get();
    if (!stats) co_return;
    if (!ignoreatk) {
      if (atkdetect && !attackBlocked()) {
        // Without a machine there is no attack to play: the enemy only pauses.
        if (anim) {
          if (!isfirstdelay) {
            isfirstdelay = true;
            co_await waitSeconds(firstAttackDelay());
            if (isdead) co_return;
          }
          strike();
        }
        waittoatk = true;
        co_await waitSeconds(randomDelay(stats->atkdelay, ListName::AtkDelay));
        waittoatk = false;
        co_await nextFrame();
        continue;
      }
    } else if (!attackBlocked()) {
      // It fires its own attack as it goes, without stopping for it.
      if (!isfirstdelay) {
        isfirstdelay = true;
        co_await waitSeconds(firstAttackDelay());
      }
      if (!isdead) EvtAttack(stats->perkindex);
      co_await waitSeconds(randomDelay(stats->atkdelay, ListName::AtkDelay));
      co_await nextFrame();
      continue;
    }
    co_await nextFrame();
  }
}

} // namespace duskrun
