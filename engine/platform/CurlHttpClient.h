#pragma once
// HTTP over libcurl's multi interface: poll() moves every transfer on without waiting,
// so a frame never stalls on the network. Names resolve in the background (a libcurl
// built without asynchronous DNS would block a frame on every lookup, so then nothing
// is sent at all). Certificates and host names are always verified; plain http is
// only sent to this machine (loopback), since a result carries the device id. Redirects
// are not followed.
#include "engine/platform/HttpClient.h"

#include <memory>
#include <string>
#include <vector>

namespace duskrun {

class CurlHttpClient : public HttpClient {
public:
  struct Options {
    // A PEM file of certificates to trust instead of the system's (tests).
    std::string caFile;
  };

  CurlHttpClient();
  explicit CurlHttpClient(Options options);
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  // https anywhere; http only to localhost, 127.0.0.0/8 or [::1]; nothing else.
  static bool addressAllowed(const std::string& url, std::string& reason);
  // Whether this libcurl resolves names without blocking.
  static bool hasAsynchronousDns();

  bool allows(const std::string& url, std::string& reason) const override;
  HttpRequestId send(HttpRequest request, Done done) override;
  void cancel(HttpRequestId id) override;
  void poll() override;
  std::size_t pending() const override;

private:
  struct Transfer;
  void finish(Transfer& transfer, int curlCode);
  void remove(Transfer& transfer);

  Options options_;
  void* multi_ = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers_;
  HttpRequestId nextId_ = 1;
};

} // namespace duskrun
