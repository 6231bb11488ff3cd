/*
 * Keeps fingers in a fixed array of slots, matched by the source id the back end passes in. down
 * claims a free slot, move updates it and up frees it. This goes on even with tracking off, which
 * silences just the callbacks.
 */
#include "engine/input/TouchInput.h"

#include "engine/core/Log.h"

namespace duskrun {

std::vector<const Finger*> TouchInput::activeFingers() const {
  std::vector<const Finger*> out;
  for (const auto& f : fingers_)
    if (f.isActive) out.push_back(&f);
  return out;
}

const Finger* TouchInput::findBySource(long long sourceId) const {
  for (const auto& f : fingers_)
    if (f.isActive && f.sourceId == sourceId) return &f;
  return nullptr;
}

Finger* TouchInput::find(long long sourceId) {
  for (auto& f : fingers_)
    if (f.isActive && f.sourceId == sourceId) return &f;
  return nullptr;
}

void TouchInput::down(long long sourceId, Vec2 position, double time) {
  if (find(sourceId)) return move(sourceId, position);
  // Takes the lowest free slot: with 0 and 2 in use, a new finger gets 1.
  for (int i = 0; i < kMaxFingers; ++i) {
    Finger& f = fingers_[i];
    if (f.isActive) continue;
    f = Finger{i, sourceId, true, position, position, time};
    if (trackingEnabled()) fingerDown.invoke(f);
    return;
  }
  logWarning("more than ", kMaxFingers, " fingers on the screen; the new one is ignored");
}

void TouchInput::move(long long sourceId, Vec2 position) {
  Finger* f = find(sourceId);
  if (!f || f->screenPosition == position) return;
  f->screenPosition = position;
  if (trackingEnabled()) fingerMove.invoke(*f);
}

void TouchInput::up(long long sourceId, Vec2 position) {
  Finger* f = find(sourceId);
  if (!f) return;
  f->screenPosition = position;
  // Listeners see the finger as it was last, then the slot is free.
  const Finger last = *f;
  // Freed before the callback, so a listener asking for active fingers no longer gets this one,
  // and a new down can reuse the slot without changing the copy.
  f->isActive = false;
  if (trackingEnabled()) fingerUp.invoke(last);
}

void TouchInput::releaseAll() {
  for (auto& f : fingers_)
    if (f.isActive) up(f.sourceId, f.screenPosition);
}

} // namespace duskrun
