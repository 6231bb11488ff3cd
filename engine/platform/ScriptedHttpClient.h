#pragma once
// An HTTP client whose answers a test writes in advance: each request sent takes the
// next scripted answer and gets it on the next poll(). With nothing scripted, or
// with a scripted hang, a request never ends (until cancelled), as a server that
// accepts and never answers would leave it.
#include "engine/platform/HttpClient.h"

#include <deque>
#include <string>
#include <vector>

namespace duskrun {

class ScriptedHttpClient : public HttpClient {
public:
  struct Answer {
    HttpResponse response;
    bool hang = false;

    static Answer status(int code, std::string body = {});
    static Answer networkError(std::string message = "connection refused");
    static Answer timedOut();
    static Answer hangs();
    Answer& withHeader(std::string name, std::string value);
  };

  void script(Answer answer) { script_.push_back(std::move(answer)); }
  // Every request sent so far, in order (cancelled ones too).
  const std::vector<HttpRequest>& sent() const { return sent_; }
  // Makes allows() refuse every address with this reason; empty allows them all again.
  void refuseAddresses(std::string reason) { refusal_ = std::move(reason); }

  bool allows(const std::string& url, std::string& reason) const override;
  HttpRequestId send(HttpRequest request, Done done) override;
  void cancel(HttpRequestId id) override;
  void poll() override;
  std::size_t pending() const override { return active_.size(); }

private:
  struct Active {
    HttpRequestId id;
    Answer answer;
    Done done;
  };
  std::deque<Answer> script_;
  std::vector<HttpRequest> sent_;
  std::vector<Active> active_;
  std::string refusal_;
  HttpRequestId nextId_ = 1;
};

} // namespace duskrun
