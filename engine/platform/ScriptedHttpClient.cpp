/*
 * Plays back prepared answers in place of a network. send() records the request and pairs it with
 * the next answer from the script, poll() delivers those that do not hang, and cancel() drops a
 * waiting one. Answers are tied to requests in sending order, so the script must be filled before
 * the send it is meant for.
 */
#include "engine/platform/ScriptedHttpClient.h"

#include <algorithm>
#include <cctype>

namespace duskrun {

ScriptedHttpClient::Answer ScriptedHttpClient::Answer::status(int code, std::string body) {
  Answer a;
  a.response.outcome = HttpOutcome::Answered;
  a.response.status = code;
  a.response.body = std::move(body);
  return a;
}

ScriptedHttpClient::Answer ScriptedHttpClient::Answer::networkError(std::string message) {
  Answer a;
  a.response.outcome = HttpOutcome::NetworkError;
  a.response.error = std::move(message);
  return a;
}

ScriptedHttpClient::Answer ScriptedHttpClient::Answer::timedOut() {
  Answer a;
  a.response.outcome = HttpOutcome::TimedOut;
  a.response.error = "timed out";
  return a;
}

ScriptedHttpClient::Answer ScriptedHttpClient::Answer::hangs() {
  Answer a;
  a.hang = true;
  return a;
}

ScriptedHttpClient::Answer& ScriptedHttpClient::Answer::withHeader(std::string name, std::string value) {
  // HttpResponse promises header names in lower case, so scripted ones are brought to that form.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  response.headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

bool ScriptedHttpClient::allows(const std::string& url, std::string& reason) const {
  if (url.empty()) {
    reason = "no address";
    return false;
  }
  if (refusal_.empty()) return true;
  reason = refusal_;
  return false;
}

HttpRequestId ScriptedHttpClient::send(HttpRequest request, Done done) {
  sent_.push_back(std::move(request));
  // Stays in force when the script is empty: the request then counts as pending until cancelled.
  Answer answer = Answer::hangs();
  if (!script_.empty()) {
    answer = std::move(script_.front());
    script_.pop_front();
  }
  const HttpRequestId id = nextId_++;
  active_.push_back({id, std::move(answer), std::move(done)});
  return id;
}

void ScriptedHttpClient::cancel(HttpRequestId id) {
  std::erase_if(active_, [&](const Active& a) { return a.id == id; });
}

void ScriptedHttpClient::poll() {
  // What was sent before this poll is answered now; what the answers send, next time.
  std::vector<Active> due;
  // Due requests leave active_ before a callback runs. A callback may call send(), which appends
  // to active_ and could invalidate an iterator still walking it.
  for (auto it = active_.begin(); it != active_.end();) {
    if (!it->answer.hang) {
      due.push_back(std::move(*it));
      it = active_.erase(it);
    } else {
      ++it;
    }
  }
  for (Active& a : due) a.done(a.answer.response);
}

} // namespace duskrun
