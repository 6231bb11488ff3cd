#pragma once
// Draws the frame with SDL's 2D renderer: nearest-neighbour sampling so pixel art
// stays crisp, the 1280x720 reference view scaled to fit the window and centred
// with black bars (letterbox), a white silhouette of each texture for the hit flash,
// text through SDL_ttf, or glyph by glyph from a pixel font sheet of the art tool
// (a text whose font is "sprites/<sheet>.json") at a whole number of window pixels to
// one of the font's. Off-screen mode is a hidden window on the software renderer
// (the dummy video driver of headless runs), used for screenshots.
#include "engine/render/DisplaySettings.h"
#include "engine/render/RenderBackend.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace duskrun {

class SpriteSheet;
struct SpriteFrame;

class SdlBackend : public RenderBackend {
public:
  enum class Mode { Window, Offscreen };
  SdlBackend(Mode mode, const DisplaySettings& settings);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // False when no window or renderer could be made (the reason is logged).
  bool ok() const { return renderer_ != nullptr; }

  void render(const DrawList& list, const std::vector<CameraView>& cameras) override;
  bool screenshot(const std::string& file) override;
  void present() override;
  void platformEvent(const void* nativeEvent) override;
  bool draws() const override { return true; }

  bool focused() const { return focused_; }
  void setFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  void setVsync(bool on);
  SDL_Window* window() const { return window_; }
  // The letterboxed reference view inside the window, in window pixels.
  void viewInWindow(float& x, float& y, float& scale) const;

private:
  struct Texture {
    SDL_Texture* normal = nullptr;
    SDL_Texture* flash = nullptr;
    int w = 0;
    int h = 0;
    bool tried = false;
  };
  struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0;
    int h = 0;
    long long lastUsed = 0;
  };

  Texture* texture(TextureId id);
  TTF_Font* font(const std::string& path, int pixelSize);
  void drawSpace(const DrawList& list, DrawSpace space, const CameraView* camera);
  void drawSprite(const SpriteItem& item, const CameraView* camera);
  void drawRect(const RectItem& item, const CameraView* camera);
  void drawPolyline(const DrawList& list, const PolylineItem& item, const CameraView* camera);
  void drawText(const TextItem& item);
  void drawPixelText(const TextItem& item);
  void drawTriangles(const DrawList& list, const TrianglesItem& item, const CameraView* camera);
  // World units (through a camera) or reference pixels to window pixels.
  void toWindow(Vec2 p, const CameraView* camera, float& x, float& y) const;
  float pixelsPerUnit(const CameraView* camera) const;
  void setClip(const DrawKey& key, const CameraView* camera);

  Mode mode_;
  bool ownsVideo_ = false;
  bool ttfStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<Texture> textures_;
  std::map<std::string, TTF_Font*> fonts_;
  std::map<std::string, bool> missingFonts_;
  std::map<std::string, TextTexture> texts_;
  std::map<std::string, std::shared_ptr<const SpriteSheet>> pixelFonts_;
  // Reused every frame by drawPixelText: each line's glyphs, and where lines end.
  std::vector<const SpriteFrame*> glyphs_;
  std::vector<size_t> lineEnds_;
  std::vector<DrawCommand> order_;
  long long frame_ = 0;
  bool focused_ = true;
  bool fullscreen_ = false;
  // This frame's view: window size and the letterbox.
  int outW_ = 1280;
  int outH_ = 720;
  float viewX_ = 0.0f;
  float viewY_ = 0.0f;
  float scale_ = 1.0f;
};

} // namespace duskrun
