#pragma once
// Shows one frame of a sprite sheet at its object: placed by the frame's pivot,
// sized by the sheet's pixels per unit times the object's scale (a negative scale
// mirrors), tinted by `color`, in a sorting layer and order. In Sized mode the
// frame is stretched to `size` world units instead; in Tiled mode it repeats to fill it.
#include "engine/anim/SpriteFrameTarget.h"
#include "engine/anim/SpriteSheet.h"
#include "engine/assets/AssetRef.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteMaterial.h"

namespace duskrun {

enum class SpriteDrawMode { Simple, Sized, Tiled };

class SpriteRenderer : public Renderer, public SpriteFrameTarget {
public:
  SpriteRef sprite;
  Color color{};
  bool flipX = false;
  bool flipY = false;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
  // World units, for Sized and Tiled.
  Vec2 size{1.0f, 1.0f};
  AssetRef<SpriteMaterial> material;

  float alpha() const { return color.a; }
  void setAlpha(float a) { color.a = a; }
  void setMaterial(const AssetRef<SpriteMaterial>& m) { material = m; }
  // Flashes white without a material asset (tests, tools).
  void setFlash(bool on) { flashOverride_ = on; }
  DrawMaterial currentMaterial() const;

  // The frame's size in world units before the object's scale.
  Vec2 frameSize() const;

  void setAnimatedSprite(const SpriteRef& s) override { sprite = s; }
  bool worldBounds(Bounds& out) const override;
  void buildDraw(DrawList& list) override;

private:
  bool flashOverride_ = false;
};

} // namespace duskrun
