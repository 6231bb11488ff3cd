/*
 * Ties one ResultUploader and the HttpClient it sends through to the engine's life: registration
 * builds the system from the configured address, restart() replaces both objects, and input()
 * drives the uploader. The file-level pointer running lets the static accessors reach the latest
 * instance. The uploader holds a reference to the client, so it is destroyed before the client is
 * replaced.
 */
#include "save/ResultUploadSystem.h"

#include "engine/core/Engine.h"
#include "engine/platform/CurlHttpClient.h"
#include "engine/platform/DataFolder.h"

#ifndef DUSKRUN_RESULT_SERVER
#define DUSKRUN_RESULT_SERVER ""
#endif

namespace duskrun {
namespace {

ResultUploadSystem* running = nullptr;

// Falls back to 0 while there is no engine, so the uploader's clock can still be called.
double realTime() { return Engine::exists() ? Engine::current().time().unscaledTime : 0.0; }

} // namespace

DUSKRUN_SYSTEM(ResultUploadSystem, 50) {
  return std::make_unique<ResultUploadSystem>(ResultUploadSystem::configuredAddress(config));
}

ResultUploadSystem::ResultUploadSystem(std::string address) {
  running = this;
  if (!address.empty()) restart(std::make_unique<CurlHttpClient>(), std::move(address));
}

ResultUploadSystem::~ResultUploadSystem() {
  // The uploader drops its request through the client, so it goes first.
  uploader_.reset();
  client_.reset();
  // A newer instance may have taken the pointer over; then it is left alone.
  if (running == this) running = nullptr;
}

ResultUploadSystem* ResultUploadSystem::current() { return running; }

ResultUploader* ResultUploadSystem::uploader() { return running ? running->uploader_.get() : nullptr; }

std::string ResultUploadSystem::configuredAddress(const SystemConfig& config) {
  return config.option("result-server", DUSKRUN_RESULT_SERVER);
}

void ResultUploadSystem::restart(std::unique_ptr<HttpClient> client, std::string address) {
  uploader_.reset();
  client_ = std::move(client);
  if (!client_ || address.empty()) return;
  uploader_ = std::make_unique<ResultUploader>(*client_, std::move(address), DataFolder::path(), &realTime);
}

void ResultUploadSystem::input() {
  if (uploader_) uploader_->poll();
}

} // namespace duskrun
