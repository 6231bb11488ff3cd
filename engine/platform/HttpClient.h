#pragma once
// The seam to an HTTP transport. Requests never wait: send() returns at once, and the
// answer arrives from a later poll(), which the game calls once a frame. The desktop
// build has CurlHttpClient; tests script the answers with ScriptedHttpClient.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace duskrun {

struct HttpRequest {
  std::string method = "POST";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  double connectTimeoutSeconds = 5.0;
  double totalTimeoutSeconds = 15.0;
};

enum class HttpOutcome {
  // The server answered with a status (any status, 500 included).
  Answered,
  // No answer: the name did not resolve, the connection was refused or dropped, the
  // certificate did not verify, or the client does not send to that address.
  NetworkError,
  // No complete answer within the request's time.
  TimedOut,
};

struct HttpResponse {
  HttpOutcome outcome = HttpOutcome::NetworkError;
  int status = 0;
  std::string body;
  // Header names in lower case, in the order they came.
  std::vector<std::pair<std::string, std::string>> headers;
  // For a network error or a timeout, what the transport said.
  std::string error;

  // The first header of that name (any case), or empty.
  std::string header(std::string_view name) const;
};

using HttpRequestId = std::uint64_t;

class HttpClient {
public:
  using Done = std::function<void(const HttpResponse&)>;

  virtual ~HttpClient() = default;
  // False, with the reason, when this client will never send to the address.
  virtual bool allows(const std::string& url, std::string& reason) const = 0;
  // Starts the request and returns at once. `done` runs exactly once, from a later
  // poll() on the caller's thread, unless the request is cancelled first.
  virtual HttpRequestId send(HttpRequest request, Done done) = 0;
  // Drops a request; its `done` never runs. Unknown ids are ignored.
  virtual void cancel(HttpRequestId id) = 0;
  // Moves the transfers on as far as they go without waiting, and delivers the
  // answers that are complete.
  virtual void poll() = 0;
  // Requests sent and neither answered nor cancelled.
  virtual std::size_t pending() const = 0;
};

} // namespace duskrun
