#pragma once
// Sends finished stages' results to the result server without ever holding a frame,
// and never loses one on the way. Every result goes into an outbox file in the data
// folder first, with a random key the server uses to tell a retry from a new result;
// it leaves the outbox only when the server took it (2xx) or refused it for good (a
// 4xx other than 408 and 429: then it moves to the refused file, for a person to look
// at). Network errors, timeouts, 408 and 5xx are tried again later: 2 s after the first
// failure, doubling up to 300 s, on real time; 429 waits as long as Retry-After says.
// One request at a time; each result is tried at most 8 times per start of the game,
// and at most 64 wait at once.
#include "engine/platform/HttpClient.h"
#include "save/mResultPost.h"

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace duskrun {

class ResultUploader {
public:
  enum class Status {
    // The server has it.
    Sent,
    // Not sent yet; it waits in the outbox and goes out later by itself.
    Kept,
    // Neither sent nor kept: the server refused it, it is not a valid result, there
    // is no server, or too many results already wait.
    Refused,
  };
  struct Answer {
    Status status = Status::Refused;
    // For the player, in plain words (a text of the UI text table).
    std::string message;
  };
  using Done = std::function<void(const Answer&)>;
  // Seconds of real time, from any origin.
  using Clock = std::function<double()>;

  static constexpr const char* kPath = "/kavo_api/api/result/0/create";
  static constexpr const char* kOutboxFile = "results-outbox.json";
  static constexpr const char* kRefusedFile = "results-refused.json";
  static constexpr std::size_t kMaxWaiting = 64;
  static constexpr int kTriesPerStart = 8;
  static constexpr double kConnectSeconds = 5.0;
  static constexpr double kTotalSeconds = 15.0;
  static constexpr double kFirstRetrySeconds = 2.0;
  static constexpr double kLongestRetrySeconds = 300.0;

  // The player's texts of each answer.
  static constexpr const char* kSentText = "Submit success";
  static constexpr const char* kKeptText = "Submit failed. The result is kept and will be sent later.";
  static constexpr const char* kRefusedText = "The result server did not accept this result.";
  static constexpr const char* kInvalidText = "This result cannot be sent.";
  static constexpr const char* kFullText = "Too many results are waiting to be sent.";
  static constexpr const char* kUnavailableText = "Feature not available !";

  // `serverAddress` is scheme, host and port ("https://results.example:8443"); empty
  // means there is no server. Reads the outbox in `folder` at once: what it holds goes
  // out on the following polls.
  ResultUploader(HttpClient& client, std::string serverAddress, std::filesystem::path folder, Clock clock);
  // A request under way is dropped; its result stays in the outbox for the next start.
  ~ResultUploader();
  ResultUploader(const ResultUploader&) = delete;
  ResultUploader& operator=(const ResultUploader&) = delete;

  // There is a server address, and the client sends to it.
  bool available() const { return available_; }
  // Queues the result, ahead of those kept from earlier, and answers `done` once its
  // first try has ended (or at once when it is refused before any try). The same
  // result submitted again, while it waits or after it went out, keeps its key, so
  // the server keeps it once.
  void submit(const mResultPost& record, Done done);
  // Once a frame: moves the request on, starts the next one when its time has come.
  void poll();
  // Results in the outbox.
  std::size_t waiting() const { return entries_.size(); }
  bool busy() const { return inFlight_ != 0; }
  std::filesystem::path outboxPath() const { return folder_ / kOutboxFile; }
  std::filesystem::path refusedPath() const { return folder_ / kRefusedFile; }

private:
  struct Entry {
    std::string key;
    mResultPost record;
    // Tries over every start, kept in the outbox; and tries since this start.
    int tries = 0;
    int triesThisStart = 0;
    // Submitted by the player, who waits for its first try: goes before the others
    // and does not wait out a retry delay.
    bool urgent = false;
    std::vector<Done> waiters;
  };
  struct SentRecord {
    std::string key;
    mResultPost record;
  };

  void loadOutbox();
  void saveOutbox();
  void keepRefused(const Entry& entry, const std::string& reason);
  Entry* findEntry(const std::string& key);
  // Out of the outbox's list; the key must be in it.
  Entry takeEntry(const std::string& key);
  void startNext();
  // The key by value: the one in flight is cleared on the way.
  void onAnswer(std::string key, const HttpResponse& response);
  void retryLater(const std::string& key, const std::string& why, double delaySeconds);
  void answerWaiters(Entry& entry, Status status, const char* message);
  static std::string newKey();

  HttpClient& client_;
  std::string address_;
  std::filesystem::path folder_;
  Clock clock_;
  bool available_ = false;
  std::deque<Entry> entries_;
  // The last results sent, so that sending one again reuses its key.
  std::deque<SentRecord> sent_;
  HttpRequestId inFlight_ = 0;
  std::string inFlightKey_;
  double inFlightDeadline_ = 0.0;
  // Nothing but an urgent result starts before this; the delay that set it doubles
  // with each failure in a row.
  double nextTryAt_ = 0.0;
  double retryDelay_ = 0.0;
  // A damaged outbox that could not be copied aside is never written over.
  bool asideFailed_ = false;
};

} // namespace duskrun
