#pragma once
// A stage opened straight from the command line (--stage, --stage-path, --hero,
// --difficulty, --continue) instead of through the menus: who plays where, read once at start.
#include "engine/core/EngineSystem.h"
#include "engine/core/SystemRegistry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace duskrun {

struct StageLaunchRequest {
  std::int8_t stageid = 0;
  std::uint8_t characterid = 0;
  std::uint8_t modeid = 0;
  // 0 the touch layout, 1 gamepad or keyboard.
  std::uint8_t controltype = 1;
  // A stage template other than "Stage/" + stage id (the sandbox).
  std::string templatePath;
  // Carry on the run in the save's continue slot instead of starting afresh.
  bool continued = false;
};

class StageLaunch : public EngineSystem {
public:
  explicit StageLaunch(std::optional<StageLaunchRequest> request);
  ~StageLaunch() override;
  StageLaunch(const StageLaunch&) = delete;
  StageLaunch& operator=(const StageLaunch&) = delete;
  // The request of the running game, if it was started into a stage.
  static const StageLaunchRequest* current();
  // Reads the options; a malformed value is logged and the request dropped.
  static std::optional<StageLaunchRequest> fromOptions(const SystemConfig& config);

private:
  std::optional<StageLaunchRequest> request_;
};

} // namespace duskrun
