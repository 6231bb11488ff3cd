#pragma once
// The white flash of a fighter that was hit: its sprite renderer wears the flash
// material for a moment, then its own again. A hit during a flash does not restart or
// stack it, so a flurry of hits reads as flashes, not as a fighter stuck white.
#include "engine/assets/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/SpriteMaterial.h"

namespace duskrun {

class SpriteRenderer;

class HitSplash : public Component {
public:
  // The object's own renderer when left empty.
  Handle<SpriteRenderer> spr;
  // Left empty, the renderer flashes white by itself.
  AssetRef<SpriteMaterial> hitmaterial;
  AssetRef<SpriteMaterial> originalmaterial;
  float duration = 0.1f;
  bool isplaying = false;

  void onCreated() override;
  // A pooled fighter must not come back still flashing.
  void onDeactivated() override;

  // Flashes unless a flash is already playing (what hits send).
  void EvtSplash();
  // The flash itself; callers start it only while `isplaying` is false.
  Sequence splashing();
  // The fighter's own material back at once.
  void resetsplash();
  // Ends a running flash now; in a paused game it would otherwise hold the fighter white.
  void endsplash();

private:
  bool warned_ = false;
  SequenceId splash_ = 0;
};

} // namespace duskrun
