/*
 * Answers the two HTTP paths of the result server: one takes a finished stage's result, the other
 * lists a stage's best. The constructor wires up routes, limits, error answers and logging; after
 * it, bind() must come before run(), which blocks until another thread calls stop(). A post passes
 * the rate limit and the checks on media type, size, key and record in turn, and the first that
 * fails answers and returns, so the store sees only accepted records. Handlers run on several pool
 * threads at once and share the store and the limiter, while the salt is read once at
 * construction.
 */
#include "server/results/ResultServer.h"

#include "save/ResultRules.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <sys/socket.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>

namespace duskrun {
namespace {

// With its default handling dump() throws on text that is not UTF-8. Bodies can carry text from
// clients, such as a request's method or a stored totalplay, so bad bytes are replaced instead.
// The -1 keeps the JSON on one line.
void answer(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& why) { answer(res, status, {{"error", why}}); }

// The digest's 32 bytes become 64 lower-case hex digits. A failure is thrown and reaches the
// client as a 500 through the exception handler.
std::string sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw StoreError("sha-256 failed");
  std::string out;
  char two[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    out += two;
  }
  return out;
}

// "application/json; charset=utf-8" -> "application/json".
std::string mediaType(std::string value) {
  if (const size_t semicolon = value.find(';'); semicolon != std::string::npos) value.resize(semicolon);
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
  size_t start = 0;
  while (start < value.size() && std::isspace(static_cast<unsigned char>(value[start]))) ++start;
  value.erase(0, start);
  // Media types compare without regard to case. The cast matters because tolower() is undefined
  // for a negative char.
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value;
}

// A whole-number query parameter in [low, high]; `fallback` when absent (none: required).
bool parameter(const httplib::Request& req, const char* name, int low, int high, std::optional<int> fallback, int& out,
               std::string& why) {
  // Only an absent parameter takes the fallback: "n=" is present but empty, fails to parse below
  // and is refused.
  if (!req.has_param(name)) {
    if (fallback) {
      out = *fallback;
      return true;
    }
    why = std::string("missing parameter ") + name;
    return false;
  }
  const std::string text = req.get_param_value(name);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The end check refuses trailing text: "10x" parses as 10 but stops at the x. A number too big
  // for an int sets ec, and "101" for n parses well but is above its 100. `out` may already be
  // changed when this returns false.
  if (ec != std::errc() || end != text.data() + text.size() || out < low || out > high) {
    why = std::string(name) + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  return true;
}

void logLine(const std::string& line) {
  // One line at a time from many threads.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::cerr << "duskrun-results: " << line << std::endl;
}

} // namespace

// The same id gives the same hash only under the same salt, so a store that lost its salt would
// count each returning device as a new one.
std::string ResultServer::deviceHash(const std::string& salt, const std::string& deviceId) {
  return sha256Hex(salt + ":" + deviceId);
}

ResultServer::ResultServer(ResultStore& store, int postsPerMinute, int threads)
    : store_(store), limiter_(postsPerMinute), salt_(store.salt()) {
  const size_t pool = static_cast<size_t>(threads > 0 ? threads : 1);
  // httplib owns and deletes the pool it gets here. The size is captured by value because the
  // lambda is called from run(), long after the constructor's locals are gone.
  http_.new_task_queue = [pool] { return new httplib::ThreadPool(pool); };
  // Answers are one small write; waiting to fill a packet only adds latency.
  http_.set_tcp_nodelay(true);
  http_.set_read_timeout(5, 0);
  http_.set_write_timeout(5, 0);
  // An idle kept-alive connection holds a thread, and a stop waits for it: the game
  // posts once in a while, a busy client back to back, so a second of idling is plenty.
  http_.set_keep_alive_timeout(1);
  http_.set_keep_alive_max_count(1000);
  // Larger bodies are answered 413 before they are read.
  http_.set_payload_max_length(ResultRules::kMaxBodyBytes);

  http_.Post(kCreatePath, [this](const httplib::Request& req, httplib::Response& res) { post(req, res); });
  http_.Get(kTopPath, [this](const httplib::Request& req, httplib::Response& res) { top(req, res); });
  // The handlers keep the bare pointer, so `allowed` must outlive the constructor; the string
  // literals passed here do.
  const auto wrongMethod = [](const char* allowed) {
    return [allowed](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Allow", allowed);
      refuse(res, 405, req.method + " is not used here; " + allowed + " is");
    };
  };
  // GET and POST are each right on one path and wrong on the other, so they are registered outside
  // the loop that covers the methods wrong on both.
  http_.Get(kCreatePath, wrongMethod("POST"));
  for (const char* path : {kCreatePath, kTopPath}) {
    const char* allowed = std::string(path) == kCreatePath ? "POST" : "GET";
    http_.Put(path, wrongMethod(allowed));
    http_.Patch(path, wrongMethod(allowed));
    http_.Delete(path, wrongMethod(allowed));
    http_.Options(path, wrongMethod(allowed));
  }
  http_.Post(kTopPath, wrongMethod("GET"));

  // Answers httplib makes itself (404, 413, 400 for a malformed request) say why in JSON too.
  http_.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    // httplib also calls this for errors the handlers answered themselves through refuse(); those
    // already have a body, which must stay.
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    refuse(res, res.status,
           res.status == 404   ? "no such path"
           : res.status == 413 ? "the body is larger than 2048 bytes"
                               : "the request could not be read");
    return httplib::Server::HandlerResponse::Handled;
  }));
  http_.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
    std::string why = "unknown error";
    // An exception_ptr can only be looked into by throwing it again. The cause goes to the log,
    // and the client gets a fixed text.
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      why = e.what();
    } catch (...) {
    }
    logLine("500 " + req.method + " " + req.path + ": " + why);
    refuse(res, 500, "the server could not handle this request");
  });
  http_.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    // A 500 was already logged with its cause by the exception handler, so it is left out here.
    if (res.status >= 400 && res.status != 500)
      logLine(std::to_string(res.status) + " " + req.method + " " + req.path + " from " + req.remote_addr + ": " +
              res.body.substr(0, 200));
  });
}

void ResultServer::Http::widenBacklog(int connections) {
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, connections);
}

int ResultServer::bind(const std::string& host, int port) {
  // The two httplib calls report differently, one with a port and the other with a bool; both
  // become the port or -1.
  const int bound = port == 0 ? http_.bind_to_any_port(host) : (http_.bind_to_port(host, port) ? port : -1);
  // Listening again on a listening socket only changes how many may wait.
  if (bound > 0) http_.widenBacklog(SOMAXCONN);
  return bound;
}

bool ResultServer::run() { return http_.listen_after_bind(); }

// Called from another thread, since the one in run() is blocked there.
void ResultServer::stop() { http_.stop(); }

void ResultServer::post(const httplib::Request& req, httplib::Response& res) {
  int wait = 0;
  // The limit comes first, so a post over it costs no parsing, hashing or database work.
  if (!limiter_.allow(req.remote_addr, RateLimiter::Clock::now(), wait)) {
    res.set_header("Retry-After", std::to_string(wait));
    refuse(res, 429, "too many results from this address; try again in " + std::to_string(wait) + " s");
    return;
  }
  if (mediaType(req.get_header_value("Content-Type")) != "application/json") {
    refuse(res, 415, "the body must be application/json");
    return;
  }
  if (req.body.size() > ResultRules::kMaxBodyBytes) {
    refuse(res, 413, "the body is larger than 2048 bytes");
    return;
  }
  const std::string key = req.get_header_value("X-Result-Key");
  if (!ResultRules::validKey(key)) {
    refuse(res, 400, "X-Result-Key must be 16 to 64 letters, digits, '-' or '_'");
    return;
  }
  std::string reason;
  const auto record = ResultRules::parse(req.body, reason);
  if (!record) {
    refuse(res, 400, reason);
    return;
  }
  StoredResultRow row;
  row.key = key;
  // The hash is of the parsed record written out again, not of the raw body. The store compares it
  // when the key is already known, to tell a repeated post from a different result.
  row.recordHash = sha256Hex(record->toJson());
  row.deviceHash = deviceHash(salt_, record->resu_DeviceID);
  row.tag = tagOf(row.deviceHash);
  row.record = *record;
  const AddOutcome outcome = store_.add(row);
  if (outcome.conflict) {
    refuse(res, 409, "this X-Result-Key was used for another result");
    return;
  }
  // A client that lost the first answer can post again with the same key: it gets 200 and the same
  // id, and no second row is made.
  answer(res, outcome.created ? 201 : 200, {{"id", outcome.id}, {"rank", outcome.rank}});
}

void ResultServer::top(const httplib::Request& req, httplib::Response& res) {
  int stage = 0, mode = 0, n = 0;
  std::string why;
  // The first parameter that fails ends the chain, so `why` names that one. Stage and mode have no
  // fallback and are required.
  if (!parameter(req, "stage", 0, ResultRules::kStages - 1, std::nullopt, stage, why) ||
      !parameter(req, "mode", 0, ResultRules::kModes - 1, std::nullopt, mode, why) ||
      !parameter(req, "n", 1, 100, 10, n, why)) {
    refuse(res, 400, why);
    return;
  }
  // Made an array explicitly, because a default json value would be written as null, not [], when
  // the stage has no results.
  nlohmann::json entries = nlohmann::json::array();
  for (const TopEntry& e : store_.top(stage, mode, n))
    entries.push_back({{"rank", e.rank},
                       {"tag", e.tag},
                       {"score", e.score},
                       {"hero", e.hero},
                       {"totalplay", e.totalplay},
                       {"kills", e.kills}});
  answer(res, 200, {{"stage", stage}, {"mode", mode}, {"entries", entries}});
}

} // namespace duskrun
