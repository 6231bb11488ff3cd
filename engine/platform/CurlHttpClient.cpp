/*
 * Sends HTTP requests through libcurl's multi interface without blocking the caller. send checks
 * the address, prepares a handle and queues a Transfer; poll moves the network traffic along and
 * has to be called repeatedly for anything to progress. Callbacks run from poll, for refused
 * requests as well as finished ones, and not from send, so the caller has the id first. transfers_
 * owns each request until remove frees it, which happens before its callback runs. A request that
 * is cancelled, or still queued when the client is destroyed, gets no callback.
 */
#include "engine/platform/CurlHttpClient.h"

#include "engine/core/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>

namespace duskrun {
namespace {

// Answers larger than this are cut off as errors: a result server answers in bytes.
constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

// libcurl needs its global setup before other use. The static functions can run before any client
// exists, so they call this too, and call_once makes repeats harmless.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool loopbackHost(std::string host) {
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (host == "localhost" || host == "[::1]") return true;
  // 127.a.b.c, written as a dotted quad.
  int parts = 0;
  const char* p = host.data();
  const char* end = host.data() + host.size();
  int first = -1;
  while (p < end) {
    int value = 0;
    auto [next, ec] = std::from_chars(p, end, value);
    if (ec != std::errc() || next == p || value < 0 || value > 255) return false;
    if (parts == 0) first = value;
    ++parts;
    p = next;
    if (p < end) {
      if (*p != '.') return false;
      ++p;
      // A trailing dot, as in "127.0.0.1.", is refused here; the loop would otherwise end with
      // four valid parts.
      if (p == end) return false;
    }
  }
  return parts == 4 && first == 127;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

} // namespace

// Held by unique_ptr so that its address stays fixed when transfers_ grows: libcurl keeps pointers
// to the response body, the headers and the Transfer itself.
struct CurlHttpClient::Transfer {
  HttpRequestId id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HttpRequest request;
  HttpResponse response;
  Done done;
  bool tooLarge = false;
  // A request the client refused before it started: answered on the next poll.
  bool refused = false;
};

namespace {

// libcurl may deliver a body in many pieces, so the limit is tested against the total before
// appending. Returning 0 for a non-empty piece makes libcurl stop with CURLE_WRITE_ERROR, which
// finish reports as an answer that is too large.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* response = static_cast<std::string*>(user);
  const size_t bytes = size * count;
  if (response->size() + bytes > kMaxAnswerBytes) return 0;
  response->append(data, bytes);
  return bytes;
}

// Called once per header line, including its line ending. "Content-Type: text/plain\r\n" is stored
// as "content-type" and "text/plain"; names are lowercased because HTTP ignores their case.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* headers = static_cast<std::vector<std::pair<std::string, std::string>>*>(user);
  const size_t bytes = size * count;
  std::string_view line(data, bytes);
  // A new status line (after a 100 Continue) starts the headers again.
  if (line.rfind("HTTP/", 0) == 0) {
    headers->clear();
    return bytes;
  }
  const size_t colon = line.find(':');
  // The blank line that ends the headers has no colon. It and headers beyond the 64th are skipped
  // but still counted as consumed, since a smaller return value would abort the transfer.
  if (colon == std::string_view::npos || headers->size() >= 64) return bytes;
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t'))
      s.remove_suffix(1);
    return s;
  };
  headers->emplace_back(lower(std::string(trim(line.substr(0, colon)))), std::string(trim(line.substr(colon + 1))));
  return bytes;
}

} // namespace

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Options{}) {}

CurlHttpClient::CurlHttpClient(Options options) : options_(std::move(options)) {
  globalInit();
  multi_ = curl_multi_init();
  if (!multi_) logError("http: libcurl could not make a transfer set; nothing will be sent");
  if (!hasAsynchronousDns())
    logError("http: this libcurl resolves names synchronously, which would stall frames; nothing will be sent");
}

// The easy handles have to leave the multi handle before it is cleaned up, so the transfers are
// removed first.
CurlHttpClient::~CurlHttpClient() {
  while (!transfers_.empty()) remove(*transfers_.back());
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// Without this feature a name lookup would block inside curl_multi_perform, and so inside poll.
bool CurlHttpClient::hasAsynchronousDns() {
  globalInit();
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info && (info->features & CURL_VERSION_ASYNCHDNS);
}

// Accepts https to any host and http only to a loopback host. On refusal, reason holds a text that
// send passes on as the response's error.
bool CurlHttpClient::addressAllowed(const std::string& url, std::string& reason) {
  globalInit();
  CURLU* parsed = curl_url();
  if (!parsed) {
    reason = "out of memory";
    return false;
  }
  std::string scheme, host;
  // With no flags set, libcurl does not guess a scheme, so "example.com/x" is refused.
  bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  if (ok) {
    char* part = nullptr;
    if (curl_url_get(parsed, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) scheme = lower(part);
    // The part is allocated by libcurl and belongs to the caller; curl_free accepts the null left
    // by a failed get.
    curl_free(part);
    part = nullptr;
    if (curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) host = part;
    curl_free(part);
  }
  curl_url_cleanup(parsed);
  if (!ok || host.empty()) {
    reason = "\"" + url + "\" is not an http or https address";
    return false;
  }
  if (scheme == "https") return true;
  if (scheme == "http") {
    if (loopbackHost(host)) return true;
    reason = "plain http is only sent to this machine; use https for " + host;
    return false;
  }
  // Reached by schemes that libcurl can parse but this client does not send, such as ftp where it
  // is built in.
  reason = "\"" + url + "\" is not an http or https address";
  return false;
}

bool CurlHttpClient::allows(const std::string& url, std::string& reason) const {
  if (!multi_) {
    reason = "libcurl could not make a transfer set";
    return false;
  }
  if (!hasAsynchronousDns()) {
    reason = "this libcurl resolves names synchronously";
    return false;
  }
  return addressAllowed(url, reason);
}

// Returns an id even when the request cannot be started. Such a request is queued as refused, so
// the caller learns of it through done like any other failure.
HttpRequestId CurlHttpClient::send(HttpRequest request, Done done) {
  auto transfer = std::make_unique<Transfer>();
  Transfer& t = *transfer;
  t.id = nextId_++;
  t.request = std::move(request);
  t.done = std::move(done);
  std::string reason;
  if (!allows(t.request.url, reason)) {
    t.refused = true;
    t.response.outcome = HttpOutcome::NetworkError;
    t.response.error = reason;
    transfers_.push_back(std::move(transfer));
    return t.id;
  }

  t.easy = curl_easy_init();
  if (!t.easy) {
    t.refused = true;
    t.response.error = "libcurl could not start a transfer";
    transfers_.push_back(std::move(transfer));
    return t.id;
  }
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
  // Restricts the handle itself to the two schemes that addressAllowed accepts.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect could lead to an address that addressAllowed has not checked, so it is not
  // followed; a 302 comes back as an Answered response with status 302.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for timeouts, which do not mix with threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to name the host being contacted; VERIFYPEER checks the
  // chain behind the certificate.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options_.caFile.c_str());
  // Plain requests only go to this machine: never through a proxy, which would carry
  // them over the network in the clear.
  if (lower(t.request.url).rfind("http:", 0) == 0) curl_easy_setopt(e, CURLOPT_PROXY, "");
  // libcurl takes whole milliseconds: 2.5 seconds becomes 2500, and fractions of a millisecond are
  // cut off.
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.request.connectTimeoutSeconds * 1000.0));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t.request.totalTimeoutSeconds * 1000.0));
  curl_easy_setopt(e, CURLOPT_USERAGENT, "duskrun");
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t.response.body);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t.response.headers);
  // Lets poll get from a finished easy handle back to its Transfer.
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  if (t.request.method == "POST") {
    // The size has to be set before COPYPOSTFIELDS, which copies that many bytes; otherwise the
    // body would end at its first zero byte.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t.request.body.c_str());
  } else if (t.request.method != "GET") {
    // Replaces only the verb. Setting post fields below turns the request into a POST internally,
    // and this name, such as PUT, is still the one sent.
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t.request.method.c_str());
    if (!t.request.body.empty()) {
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
      curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t.request.body.c_str());
    }
  }
  for (const auto& [name, value] : t.request.headers)
    t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
  // libcurl adds "Expect: 100-continue" to larger posts and waits for it; a result is small.
  t.headers = curl_slist_append(t.headers, "Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
    // The handle never joined the multi handle, so it is freed here. Clearing both pointers keeps
    // remove from freeing them a second time.
    curl_slist_free_all(t.headers);
    t.headers = nullptr;
    curl_easy_cleanup(e);
    t.easy = nullptr;
    t.refused = true;
    t.response.error = "libcurl could not start a transfer";
  }
  transfers_.push_back(std::move(transfer));
  return t.id;
}

// The handle leaves the multi handle before it is cleaned up, and the header list is freed last
// because the handle uses it until then. The erase destroys the Transfer, so the reference passed
// in is dead on return.
void CurlHttpClient::remove(Transfer& transfer) {
  if (transfer.easy) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer.easy);
    curl_easy_cleanup(transfer.easy);
  }
  if (transfer.headers) curl_slist_free_all(transfer.headers);
  std::erase_if(transfers_, [&](const std::unique_ptr<Transfer>& t) { return t.get() == &transfer; });
}

void CurlHttpClient::cancel(HttpRequestId id) {
  for (auto& t : transfers_)
    if (t->id == id) {
      remove(*t);
      // The loop cannot go on after remove has changed transfers_. An unknown id, or one already
      // answered, does nothing.
      return;
    }
}

std::size_t CurlHttpClient::pending() const { return transfers_.size(); }

// Any HTTP status counts as Answered, 404 and 500 included; the other outcomes mean that no
// complete answer arrived.
void CurlHttpClient::finish(Transfer& t, int code) {
  HttpResponse response = std::move(t.response);
  if (code == CURLE_OK) {
    long status = 0;
    // Has to be read before remove frees the easy handle.
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    response.outcome = HttpOutcome::Answered;
    response.status = static_cast<int>(status);
  } else {
    response.outcome = code == CURLE_OPERATION_TIMEDOUT ? HttpOutcome::TimedOut : HttpOutcome::NetworkError;
    response.error =
        code == CURLE_WRITE_ERROR ? "the answer is too large" : curl_easy_strerror(static_cast<CURLcode>(code));
    response.status = 0;
  }
  // The callback is moved out because remove destroys t. Calling it last lets it send or cancel
  // requests without touching a half-removed entry.
  Done done = std::move(t.done);
  remove(t);
  if (done) done(response);
}

void CurlHttpClient::poll() {
  if (transfers_.empty()) return;
  // Refusals first: they never reached libcurl.
  for (size_t i = 0; i < transfers_.size();) {
    Transfer& t = *transfers_[i];
    if (!t.refused) {
      ++i;
      continue;
    }
    HttpResponse response = std::move(t.response);
    Done done = std::move(t.done);
    // The next entry slides into slot i, so i stays where it is after a removal.
    remove(t);
    if (done) done(response);
  }
  if (transfers_.empty() || !multi_) return;
  int running = 0;
  // Does whatever work is possible now and returns without waiting for the network.
  curl_multi_perform(static_cast<CURLM*>(multi_), &running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    // Copied out first, because the message is no longer valid once finish has removed its handle.
    const int code = message->data.result;
    if (t) finish(*t, code);
  }
}

} // namespace duskrun
