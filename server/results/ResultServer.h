#pragma once
// The result server's HTTP side: the game posts one finished stage's result to
// "/kavo_api/api/result/0/create" and anyone may read the best results of a stage at
// ".../top". Every post is held to the game's own ResultRules; a device is only ever
// shown by a short tag of a salted hash, never by its id.
//
//   POST create  body: the result's JSON (at most 2 KiB, application/json), header
//                X-Result-Key: the client's key for this result
//                201 {"id", "rank"}; the same key again: 200 with the same id;
//                400 {"error"} for a bad result, 409 for a key used for another one,
//                413, 415, 429 with Retry-After past the per-address limit.
//   GET top?stage=S&mode=M&n=N   (n from 1 to 100, default 10)
//                200 {"stage", "mode", "entries": [{"rank", "tag", "score", "hero",
//                "totalplay", "kills"}]}: each device's best, highest first.
#include "server/results/RateLimiter.h"
#include "server/results/ResultStore.h"

#include <httplib.h>

#include <string>

namespace duskrun {

class ResultServer {
public:
  static constexpr const char* kCreatePath = "/kavo_api/api/result/0/create";
  static constexpr const char* kTopPath = "/kavo_api/api/result/0/top";

  // `postsPerMinute` per client address; 0 for no limit.
  ResultServer(ResultStore& store, int postsPerMinute, int threads);

  // Binds to the address; port 0 takes a free one. The port bound, or -1.
  int bind(const std::string& host, int port);
  // Serves until stop().
  bool run();
  void stop();

  // The device's hash (stored) and tag (shown): a SHA-256 of the store's salt and the id.
  static std::string deviceHash(const std::string& salt, const std::string& deviceId);
  static std::string tagOf(const std::string& deviceHash) { return deviceHash.substr(0, 6); }

private:
  void post(const httplib::Request& req, httplib::Response& res);
  void top(const httplib::Request& req, httplib::Response& res);

  // httplib's listening socket waits for at most 5 connections, which a burst of
  // players connecting at once overflows (their handshakes are dropped and retried a
  // second later); the socket is reachable from a subclass to widen it.
  class Http : public httplib::Server {
  public:
    void widenBacklog(int connections);
  };

  ResultStore& store_;
  RateLimiter limiter_;
  std::string salt_;
  Http http_;
};

} // namespace duskrun
