#pragma once
// What every scene shares for the whole run of the application: the hero models,
// the player's profile and the run record, the run-time settings and the pause flag.
// Created by the first scene and kept across scene changes.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "player/ModelSO.h"
#include "save/mPlay.h"
#include "save/mUser.h"

#include <cstdint>
#include <map>
#include <memory>

namespace duskrun {

class AudioManager;

class GameManager : public Component {
public:
  static inline Handle<GameManager> INSTANCE;

  // On the same object.
  Handle<AudioManager> audiomanager;
  AudioManager* Audiomanager() const { return audiomanager.get(); }

  // Own copies: the upgrade screen hands a model its lists at run time.
  std::map<int, std::shared_ptr<ModelSO>> PlayerModelDatabase;
  mUser user;
  mPlay playdata;
  bool isvictory = false;
  std::uint8_t controltype = 1;
  std::uint8_t language = 0;
  bool ispause = false;

  mUser& User() { return user; }
  mPlay& Playdata() { return playdata; }

  void onCreated() override;
  // The model of a hero, or null (after a log line) when the content has none.
  ModelSO* model(int id);
  void LoadPlayerModels();
  // 0 resumes play (time scale 1), 1 pauses it (time scale 0); anything else nothing.
  void OperationSystem(int opt);
};

} // namespace duskrun
