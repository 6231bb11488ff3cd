/*
 * Moves results from submit() through an in-memory queue, mirrored in the outbox file, to one HTTP
 * POST at a time. startNext() picks an entry and sends it; the client's callback or the deadline
 * in poll() brings the outcome to onAnswer(), which takes the entry out as sent or refused, or
 * hands it to retryLater() for the back of the queue. inFlight_ and inFlightKey_ tie an answer to
 * its entry, since entries can move while a request runs. The queue is changed and saved before
 * waiting callbacks run, so a callback that submits again finds settled state.
 */
#include "save/ResultUploader.h"

#include "engine/core/Log.h"
#include "engine/platform/FileIO.h"
#include "save/ResultRules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <random>

namespace duskrun {
namespace {

// Enough to tell a resent result from a new one when the player submits it again.
constexpr std::size_t kSentRemembered = 16;
// A Retry-After beyond this is taken for a server fault, not a plan.
constexpr double kLongestRetryAfter = 3600.0;
// The transport has its own timer; this one ends a request the transport never ends.
constexpr double kDeadlineGrace = 1.0;

// The first characters of a key are enough to follow one result through the log.
std::string shortKey(const std::string& key) { return key.substr(0, 8); }

// What the server said, fit for one log line: its "error" member when it answered in
// JSON, else the start of its text, without control characters.
std::string serverReason(const HttpResponse& response) {
  std::string text = response.body;
  // Parsing without exceptions gives a discarded value for a body that is not JSON; is_object() is
  // then false and the raw text stays.
  const auto doc = nlohmann::json::parse(response.body, nullptr, false);
  if (doc.is_object() && doc.contains("error") && doc["error"].is_string()) text = doc["error"].get<std::string>();
  if (text.size() > 200) text = text.substr(0, 200) + "...";
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return text.empty() ? "(no reason given)" : text;
}

// Retry-After in seconds; an HTTP date or anything else is not understood.
std::optional<double> retryAfter(const HttpResponse& response) {
  const std::string value = response.header("retry-after");
  long long seconds = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  // from_chars() stops at the first character that is no digit, so "120" is taken while "12 s"
  // fails the test that the whole text was used.
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || seconds < 0) return std::nullopt;
  // 0 becomes 1 s and 7200 becomes 3600 s; a result is thus above zero, and onAnswer() can use 0.0
  // for "no usable header".
  return std::clamp(static_cast<double>(seconds), 1.0, kLongestRetryAfter);
}

// The record's own text is parsed back so that it nests in the outbox as JSON, not as a quoted
// string.
nlohmann::json recordJson(const mResultPost& record) { return nlohmann::json::parse(record.toJson(), nullptr, false); }

// A stored record, held to the same rules as a posted one.
std::optional<mResultPost> storedRecord(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  std::string reason;
  return ResultRules::parse(value.dump(), reason);
}

// A name beside `file` that nothing uses yet, for a damaged copy kept aside.
std::filesystem::path asidePath(const std::filesystem::path& file) {
  const std::string stem = file.stem().string();
  for (int n = 1;; ++n) {
    // For results-outbox.json the first name tried is results-outbox-damaged-1.json, then -2 and
    // so on.
    auto candidate = file.parent_path() / (stem + "-damaged-" + std::to_string(n) + ".json");
    std::error_code ec;
    if (!std::filesystem::exists(candidate, ec)) return candidate;
  }
}

} // namespace

ResultUploader::ResultUploader(HttpClient& client, std::string serverAddress, std::filesystem::path folder, Clock clock)
    : client_(client), address_(std::move(serverAddress)), folder_(std::move(folder)), clock_(std::move(clock)) {
  while (!address_.empty() && address_.back() == '/') address_.pop_back();
  if (!address_.empty()) {
    std::string reason;
    // The client judges the full URL before a request is made. A refusal leaves available_ false:
    // submit() then answers at once and poll() does nothing.
    available_ = client_.allows(address_ + kPath, reason);
    if (!available_) logError("results: the result server address is not used: ", reason);
  }
  // Runs without a usable server too, so waiting() still counts the results kept on disk.
  loadOutbox();
}

ResultUploader::~ResultUploader() {
  if (inFlight_) client_.cancel(inFlight_);
}

// 32 hex digits with four random bits in each make a 128-bit key. Uniqueness rests on chance;
// existing keys are not searched.
std::string ResultUploader::newKey() {
  std::random_device device;
  static const char* digits = "0123456789abcdef";
  std::string key;
  for (int i = 0; i < 32; ++i) key += digits[device() % 16];
  return key;
}

// The pointer must not be used after takeEntry(), which erases from the deque.
ResultUploader::Entry* ResultUploader::findEntry(const std::string& key) {
  for (Entry& e : entries_)
    if (e.key == key) return &e;
  return nullptr;
}

ResultUploader::Entry ResultUploader::takeEntry(const std::string& key) {
  // onAnswer() has found the key before this is reached, so the iterator is used without a test.
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
  Entry entry = std::move(*it);
  entries_.erase(it);
  return entry;
}

// ---- files --------------------------------------------------------------------------

void ResultUploader::loadOutbox() {
  const auto path = outboxPath();
  const auto text = readFile(path);
  if (!text) return;
  const auto doc = nlohmann::json::parse(*text, nullptr, false);
  std::size_t damaged = 0;
  if (doc.is_object() && doc.contains("entries") && doc["entries"].is_array()) {
    for (const auto& item : doc["entries"]) {
      const bool shaped = item.is_object() && item.contains("key") && item["key"].is_string() &&
                          ResultRules::validKey(item["key"].get<std::string>()) && item.contains("record");
      const auto record = shaped ? storedRecord(item["record"]) : std::nullopt;
      // A repeated key or an entry past the 64th counts as damage just like an invalid record, so
      // the original text is kept aside before a shorter outbox replaces it.
      if (!record || findEntry(item["key"].get<std::string>()) || entries_.size() >= kMaxWaiting) {
        ++damaged;
        continue;
      }
      Entry entry;
      entry.key = item["key"].get<std::string>();
      entry.record = *record;
      // A missing or negative count leaves tries at 0; a huge one is capped so that it fits an
      // int.
      if (item.contains("tries") && item["tries"].is_number_unsigned())
        entry.tries = static_cast<int>(std::min<std::uint64_t>(item["tries"].get<std::uint64_t>(), 1000000));
      entries_.push_back(std::move(entry));
    }
    if (doc.contains("sent") && doc["sent"].is_array())
      for (const auto& item : doc["sent"]) {
        // A bad item here is dropped without counting as damage: what is lost is the reuse of its
        // key, not a waiting result.
        const bool shaped = item.is_object() && item.contains("key") && item["key"].is_string() &&
                            ResultRules::validKey(item["key"].get<std::string>()) && item.contains("record");
        const auto record = shaped ? storedRecord(item["record"]) : std::nullopt;
        if (record && sent_.size() < kSentRemembered) sent_.push_back({item["key"].get<std::string>(), *record});
      }
  } else {
    // An unusable top level counts as one damaged part and leaves the queue empty.
    damaged = 1;
  }
  if (damaged == 0) {
    if (!entries_.empty()) logInfo("results: ", entries_.size(), " result(s) wait to be sent");
    return;
  }
  // Whatever could not be read stays on disk beside the outbox, for a person to look at.
  const auto aside = asidePath(path);
  if (!writeFileAtomic(aside, *text)) {
    logError("results: ", path.string(), " is damaged and could not be copied aside; it is left as it is");
    asideFailed_ = true;
    return;
  }
  logError("results: ", path.string(), " is damaged (", damaged, " part(s) unreadable); ", entries_.size(),
           " result(s) read, the file kept as ", aside.string());
  // The full text is in the copy by now, so the outbox can be rewritten with just the entries that
  // could be read.
  saveOutbox();
}

void ResultUploader::saveOutbox() {
  // A damaged outbox that could not be kept aside is not written over.
  if (asideFailed_) return;
  // The whole file is rebuilt from entries_ and sent_. triesThisStart, urgent and the callbacks
  // are left out because they belong to this run.
  nlohmann::json doc;
  doc["version"] = 1;
  doc["entries"] = nlohmann::json::array();
  for (const Entry& e : entries_)
    doc["entries"].push_back({{"key", e.key}, {"tries", e.tries}, {"record", recordJson(e.record)}});
  doc["sent"] = nlohmann::json::array();
  for (const SentRecord& s : sent_) doc["sent"].push_back({{"key", s.key}, {"record", recordJson(s.record)}});
  if (!writeFileAtomic(outboxPath(), doc.dump(1)))
    logError("results: the outbox could not be written; waiting results are kept only until the game ends");
}

// Adds one entry by reading the refused file, appending and writing it back. Content of another
// shape is copied aside first; if that copy fails, the old file is left untouched.
void ResultUploader::keepRefused(const Entry& entry, const std::string& reason) {
  const auto path = refusedPath();
  nlohmann::json doc;
  if (const auto text = readFile(path)) {
    doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.contains("entries") || !doc["entries"].is_array()) {
      const auto aside = asidePath(path);
      if (!writeFileAtomic(aside, *text)) {
        logError("results: ", path.string(), " is damaged and could not be copied aside; the refusal is only logged");
        return;
      }
      logError("results: ", path.string(), " is damaged; kept as ", aside.string());
      doc = nlohmann::json();
    }
  }
  // Without a file, or after one was copied aside, doc is still null here and a new document is
  // begun.
  if (!doc.is_object()) doc = {{"version", 1}, {"entries", nlohmann::json::array()}};
  auto& list = doc["entries"];
  // With 64 entries already there this makes 65, and the loop below drops the oldest from the
  // front.
  list.push_back({{"key", entry.key}, {"reason", reason}, {"record", recordJson(entry.record)}});
  while (list.size() > kMaxWaiting) list.erase(list.begin());
  if (!writeFileAtomic(path, doc.dump(1))) logError("results: the refused result could not be written down");
}

// ---- sending ------------------------------------------------------------------------

void ResultUploader::submit(const mResultPost& record, Done done) {
  if (!available_) {
    done({Status::Refused, kUnavailableText});
    return;
  }
  if (const std::string why = ResultRules::check(record); !why.empty()) {
    logError("results: not a valid result, not sent: ", why);
    Entry refused;
    refused.key = newKey();
    refused.record = record;
    keepRefused(refused, "not a valid result: " + why);
    done({Status::Refused, kInvalidText});
    return;
  }
  // Looked up before the limit is tested, so submitting a waiting result again works even when 64
  // are waiting.
  for (Entry& e : entries_)
    if (e.record == record) {
      // Already waiting: the player waits for its next try, which may come now.
      e.urgent = true;
      // An entry that has used its 8 tries goes back to 7, which leaves room for one more; one at
      // 3 stays at 3.
      e.triesThisStart = std::min(e.triesThisStart, kTriesPerStart - 1);
      e.waiters.push_back(std::move(done));
      // Does nothing while a request runs. If that request is for this very entry, its answer also
      // reaches the callback just added.
      startNext();
      return;
    }
  if (entries_.size() >= kMaxWaiting) {
    logError("results: ", entries_.size(), " results already wait to be sent; this one is not kept");
    done({Status::Refused, kFullText});
    return;
  }
  Entry entry;
  entry.key = newKey();
  for (const SentRecord& s : sent_)
    if (s.record == record) entry.key = s.key;
  entry.record = record;
  entry.urgent = true;
  entry.waiters.push_back(std::move(done));
  entries_.push_front(std::move(entry));
  // Saved before startNext(), so the result is on disk before its request is sent.
  saveOutbox();
  startNext();
}

void ResultUploader::poll() {
  if (!available_) return;
  // Comes before the deadline test, so an answer delivered in this frame wins over the timeout.
  client_.poll();
  if (inFlight_ && clock_() >= inFlightDeadline_) {
    client_.cancel(inFlight_);
    HttpResponse timedOut;
    timedOut.outcome = HttpOutcome::TimedOut;
    timedOut.error = "no answer in " + std::to_string(static_cast<int>(kTotalSeconds)) + " s";
    // A timeout takes the same path as a real answer, which keeps the retry rules in one place.
    onAnswer(inFlightKey_, timedOut);
  }
  if (!inFlight_ && !entries_.empty()) startNext();
}

void ResultUploader::startNext() {
  if (!available_ || inFlight_) return;
  const double now = clock_();
  Entry* pick = nullptr;
  // Urgent entries are looked for first and ignore nextTryAt_. The second scan takes the first
  // entry with tries left once that time has come; if each has used its 8 tries, nothing is sent.
  for (Entry& e : entries_)
    if (e.urgent && e.triesThisStart < kTriesPerStart) {
      pick = &e;
      break;
    }
  if (!pick && now >= nextTryAt_)
    for (Entry& e : entries_)
      if (e.triesThisStart < kTriesPerStart) {
        pick = &e;
        break;
      }
  if (!pick) return;
  HttpRequest request;
  request.method = "POST";
  request.url = address_ + kPath;
  request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}, {"X-Result-Key", pick->key}};
  request.body = pick->record.toJson();
  request.connectTimeoutSeconds = kConnectSeconds;
  request.totalTimeoutSeconds = kTotalSeconds;
  inFlightKey_ = pick->key;
  // A request begun at 100 s is given up by poll() from 116 s on: 15 s for the transport and 1 s
  // of grace.
  inFlightDeadline_ = now + kTotalSeconds + kDeadlineGrace;
  // The callback holds a copy of the key rather than pick, since the deque may change before the
  // answer comes.
  const std::string key = pick->key;
  inFlight_ = client_.send(std::move(request), [this, key](const HttpResponse& response) { onAnswer(key, response); });
}

void ResultUploader::answerWaiters(Entry& entry, Status status, const char* message) {
  // Moved to a local list first, so a callback that reaches the uploader cannot change the list
  // being walked.
  std::vector<Done> waiters = std::move(entry.waiters);
  entry.waiters.clear();
  entry.urgent = false;
  for (Done& done : waiters)
    if (done) done({status, message});
}

void ResultUploader::onAnswer(std::string key, const HttpResponse& response) {
  // Drops an answer that is not for the request in flight, such as one that comes when its request
  // was given up and nothing else has started.
  if (key != inFlightKey_) return;
  // Cleared before callbacks run, so a submit() made from one can start the next request at once.
  inFlight_ = 0;
  inFlightKey_.clear();
  if (!findEntry(key)) return;
  const double now = clock_();
  // 0 stands for no HTTP answer and falls outside both ranges below.
  const int status = response.outcome == HttpOutcome::Answered ? response.status : 0;

  if (status >= 200 && status < 300) {
    logInfo("results: result ", shortKey(key), " sent (", status, ")");
    Entry entry = takeEntry(key);
    sent_.push_back({entry.key, entry.record});
    while (sent_.size() > kSentRemembered) sent_.pop_front();
    // A success ends the run of failures: the next failure waits 2 s again, and other waiting
    // results need not sit out an old delay.
    retryDelay_ = 0.0;
    nextTryAt_ = now;
    saveOutbox();
    answerWaiters(entry, Status::Sent, kSentText);
    return;
  }
  if (status >= 400 && status < 500 && status != 408 && status != 429) {
    const std::string reason = std::to_string(status) + ": " + serverReason(response);
    logError("results: the result server refused result ", shortKey(key), ": ", reason);
    Entry entry = takeEntry(key);
    // Written before the outbox is saved without the entry; if the game stops between the two, the
    // result is in both files rather than in neither.
    keepRefused(entry, reason);
    saveOutbox();
    answerWaiters(entry, Status::Refused, kRefusedText);
    return;
  }

  std::string why;
  double delay = 0.0;
  const auto nextDelay = [&] {
    // Failures in a row give 2, 4, 8 and so on up to 256, then 300 s, where it stays.
    retryDelay_ = retryDelay_ == 0.0 ? kFirstRetrySeconds : std::min(retryDelay_ * 2.0, kLongestRetrySeconds);
    return retryDelay_;
  };
  if (status == 429) {
    why = "429: the server asks to wait";
    // A usable Retry-After leaves retryDelay_ as it was; without one, a 429 joins the doubling.
    delay = retryAfter(response).value_or(0.0);
    if (delay == 0.0) delay = nextDelay();
  } else if (status != 0) {
    // Besides 408 and 5xx, an answer below 200 or in the 300s lands here and is tried again.
    why = std::to_string(status) + ": " + serverReason(response);
    delay = nextDelay();
  } else {
    why = response.outcome == HttpOutcome::TimedOut ? "timed out (" + response.error + ")" : response.error;
    delay = nextDelay();
  }
  retryLater(key, why, delay);
}

void ResultUploader::retryLater(const std::string& key, const std::string& why, double delaySeconds) {
  Entry entry = takeEntry(key);
  entry.tries += 1;
  entry.triesThisStart += 1;
  // The wait is shared by the queue, so one failure holds back the other entries that are not
  // urgent.
  nextTryAt_ = clock_() + delaySeconds;
  if (entry.triesThisStart >= kTriesPerStart)
    logWarning("results: result ", shortKey(key), " not sent (", why, "); tried ", entry.triesThisStart,
               " times since the game started, it waits for the next start");
  else
    logWarning("results: result ", shortKey(key), " not sent (", why, "); next try in ", delaySeconds, " s");
  std::vector<Done> waiters = std::move(entry.waiters);
  entry.waiters.clear();
  // The player's try is over; from here the entry waits out delays like the rest.
  entry.urgent = false;
  // Behind the others: a result the server chokes on does not hold up the rest.
  entries_.push_back(std::move(entry));
  saveOutbox();
  for (Done& done : waiters)
    if (done) done({Status::Kept, kKeptText});
}

} // namespace duskrun
