#pragma once
// A hero's model: base stats, HUD and control art, pool sizes, and the upgrade lists
// the upgrade screen hands it. One per hero under "SO/PlayerModel", keyed by id.
#include "engine/anim/SpriteSheet.h"
#include "engine/assets/DataAsset.h"

#include <string>
#include <vector>

namespace duskrun {

class ModelSO : public DataAsset {
public:
  int id = 0;
  std::string model_name;
  float hp = 0.0f;
  float mana = 0.0f;
  float damage = 0.0f;
  float speed = 0.0f;
  float jumpforce = 0.0f;
  float defend = 0.0f;
  float maxuphp = 0.0f;
  float maxupmana = 0.0f;
  float maxupdamage = 0.0f;
  float maxupdefend = 0.0f;
  SpriteRef profile;
  std::vector<SpriteRef> choose_anims;
  std::vector<SpriteRef> btncontrol_sprites;
  std::vector<SpriteRef> stage3control_sprites;
  std::vector<short> projectileamounts;
  std::vector<short> projectilemoto;
  std::vector<float> modhp;
  std::vector<float> moddamage;
  std::vector<float> modmana;
  std::vector<float> moddefend;
  float totalhp = 0.0f;
  float totaldamage = 0.0f;
  float totalmana = 0.0f;
  float totaldefend = 0.0f;

  // The upgrade screen's lists replace the model's, so a stage entered afterwards
  // starts with the bought upgrades.
  void getMod(std::vector<float> newhp, std::vector<float> newdamage, std::vector<float> newmana,
              std::vector<float> newdefend);
  float getTotalModHP();
  float getTotalModDamage();
  float getTotalModMana();
  float getTotalModDefend();
  virtual void changeModel() {}
};

} // namespace duskrun
