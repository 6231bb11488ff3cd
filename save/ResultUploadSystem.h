#pragma once
// The game's one ResultUploader, for as long as the application runs: built at start
// from the result server address (--result-server, else the build's
// DUSKRUN_RESULT_SERVER) over libcurl, and polled at the start of every frame, so the
// answers of the network are in before the frame's game code runs.
#include "engine/core/EngineSystem.h"
#include "engine/core/SystemRegistry.h"
#include "engine/platform/HttpClient.h"
#include "save/ResultUploader.h"

#include <memory>
#include <string>

namespace duskrun {

class ResultUploadSystem : public EngineSystem {
public:
  explicit ResultUploadSystem(std::string address);
  ~ResultUploadSystem() override;
  ResultUploadSystem(const ResultUploadSystem&) = delete;
  ResultUploadSystem& operator=(const ResultUploadSystem&) = delete;

  static ResultUploadSystem* current();
  // The running game's uploader; null when there is no result server address.
  static ResultUploader* uploader();
  // The address the options and the build give.
  static std::string configuredAddress(const SystemConfig& config);

  // Starts over with another client and address, reading the outbox again as the next
  // start of the game would (tests; an empty address means no server).
  void restart(std::unique_ptr<HttpClient> client, std::string address);

  void input() override;

private:
  std::unique_ptr<HttpClient> client_;
  std::unique_ptr<ResultUploader> uploader_;
};

} // namespace duskrun
