#pragma once
// The home screen's keys: the shared navigator's south, east, west, north, L and R
// slots filled from the "UI" action map, and what each is bound to right now. One
// binding a key at a time; binding anew replaces it, and every binding ends with the
// home screen.
#include "engine/core/Event.h"

#include <array>
#include <cstddef>
#include <optional>

namespace duskrun {

class HomeManager;
class InputAction;

class HomeKeys {
public:
  enum class Key { South, East, West, North, L, R };
  // The UIController handlers a key can start.
  enum class To {
    SelectedStage,
    OpenSetting,
    CloseSelectedStage,
    SelectedUpgrade,
    ChooseHeroes,
    PreHeroes,
    NextHeroes
  };

  explicit HomeKeys(HomeManager& home) : home_(home) {}
  HomeKeys(const HomeKeys&) = delete;
  HomeKeys& operator=(const HomeKeys&) = delete;

  // Fills the navigator's slots ("SelectedStage", "OpenSetting", "SelectedUpgrade",
  // "UseItem", "PreviousHeroes", "NextHeroes").
  void fetch();
  InputAction* action(Key key) const;
  // Binds and enables.
  void bind(Key key, To to);
  void unbind(Key key);
  void enable(Key key, bool on);
  std::optional<To> boundTo(Key key) const { return bound_[index(key)]; }
  bool enabled(Key key) const;
  // The home keys (south, east, west) as the idle screen has them.
  void bindHome();
  void unbindAll();

private:
  static std::size_t index(Key key) { return static_cast<std::size_t>(key); }
  HomeManager& home_;
  std::array<EventConnection, 6> connections_;
  std::array<std::optional<To>, 6> bound_;
};

} // namespace duskrun
