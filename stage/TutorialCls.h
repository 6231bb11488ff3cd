#pragma once
// The hint panel of a stage: a picture and a line of text shown while the hero stands in
// a hint zone (and by puzzle doors explaining themselves). Hints come in sets by type:
// one per hero for touch play and one per hero for gamepad play.
#include "engine/anim/SpriteSheet.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace duskrun {

class Animator;
class UIImage;
class UIText;

// One hint set, indexed by hint number.
struct TutorialVal {
  std::vector<SpriteRef> t_sprite;
  std::vector<std::string> t_text;
  // The same hints in the second language.
  std::vector<std::string> kh_text;
};

class TutorialCls : public Component {
public:
  static inline Handle<TutorialCls> INSTANCE;
  // The panel's two states.
  static constexpr std::string_view kFadeInState = "TutorialFadeIn";
  static constexpr std::string_view kFadeOutState = "TutorialFadeOut";

  Handle<Animator> tutorial_anim;
  Handle<UIImage> displaysprite;
  Handle<UIText> displaytext;
  std::vector<TutorialVal> tutorialvals;

  void onCreated() override;
  void onDestroyed() override;

  // Shows hint `index` of set `typeindex`; a hint the sets do not have is logged.
  void FadeInTutorial(std::uint8_t typeindex, std::uint8_t index);
  void FadeOutTutorial();
};

} // namespace duskrun
