// What the result outbox costs a frame while a request is under way: one poll, with
// libcurl moving a real request to a loopback server that never answers, and with the
// scripted client (the outbox's own work alone). The goal is under 20 us a poll, with
// no allocation.
#include "AllocationCounter.h"

#include "engine/core/Log.h"
#include "engine/platform/CurlHttpClient.h"
#include "engine/platform/ScriptedHttpClient.h"
#include "save/ResultUploader.h"
#include "tests/save/ValidResult.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <random>

namespace {

using namespace duskrun;

// A folder of its own for the outbox, removed afterwards.
struct Folder {
  std::filesystem::path path;
  Folder() {
    std::random_device device;
    path = std::filesystem::temp_directory_path() / ("duskrun-bench-results-" + std::to_string(device()));
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Takes connections into its backlog and never answers: the request stays pending.
struct SilentListener {
  int fd = -1;
  int port = 0;
  SilentListener() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::listen(fd, 16);
    socklen_t length = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    port = ntohs(at.sin_port);
  }
  ~SilentListener() { ::close(fd); }
};

void pollPending(benchmark::State& state, HttpClient& client, const std::string& address) {
  Folder folder;
  // A clock that stands still: the request is never given up on while measured.
  ResultUploader uploader(client, address, folder.path, [] { return 0.0; });
  uploader.submit(testing::validResult(), [](const ResultUploader::Answer&) {});
  for (int i = 0; i < 100; ++i) uploader.poll();
  if (!uploader.busy()) {
    state.SkipWithError("the request did not stay pending");
    return;
  }
  const long long before = test::allocations.load();
  long long polls = 0;
  for (auto _ : state) {
    uploader.poll();
    ++polls;
  }
  if (!uploader.busy()) state.SkipWithError("the request ended while measured");
  if (test::kCountingAllocations)
    state.counters["allocs/poll"] = static_cast<double>(test::allocations.load() - before) / static_cast<double>(polls);
}

void BM_PollWithARequestPending_Curl(benchmark::State& state) {
  SilentListener silent;
  CurlHttpClient client;
  pollPending(state, client, "http://127.0.0.1:" + std::to_string(silent.port));
}
BENCHMARK(BM_PollWithARequestPending_Curl)->Unit(benchmark::kMicrosecond);

void BM_PollWithARequestPending_Scripted(benchmark::State& state) {
  ScriptedHttpClient client;
  client.script(ScriptedHttpClient::Answer::hangs());
  pollPending(state, client, "https://results.test");
}
BENCHMARK(BM_PollWithARequestPending_Scripted)->Unit(benchmark::kMicrosecond);

void BM_PollWithNothingWaiting(benchmark::State& state) {
  Folder folder;
  CurlHttpClient client;
  ResultUploader uploader(client, "https://results.test", folder.path, [] { return 0.0; });
  for (auto _ : state) uploader.poll();
}
BENCHMARK(BM_PollWithNothingWaiting)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
