// The libcurl client against servers on this machine: what it sends and hears, how
// it reports failures, that it never waits inside send() or poll(), and which
// addresses it refuses.
#include "engine/platform/CurlHttpClient.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

namespace duskrun {
namespace {

using namespace std::chrono_literals;

// Polls until the answer is in, a frame at a time, for at most `limit`.
std::optional<HttpResponse> await(HttpClient& client, HttpRequest request, std::chrono::milliseconds limit = 5000ms) {
  std::optional<HttpResponse> answer;
  // The callback writes into a local of this function. After an empty result the client must not
  // be polled again for this request, which is why callers assert on the answer and stop there.
  client.send(std::move(request), [&](const HttpResponse& r) { answer = r; });
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!answer && std::chrono::steady_clock::now() < end) {
    client.poll();
    std::this_thread::sleep_for(1ms);
  }
  return answer;
}

// An httplib server on a free loopback port, on its own thread.
template <typename Server> class Running {
public:
  explicit Running(Server& server) : server_(server) {
    // Binding happens here rather than on the thread, so the port is known before anyone asks for
    // it. Listening blocks until the server is stopped and therefore needs the thread.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop before the loop runs would be lost, and the join would wait for ever.
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~Running() {
    // Stopping makes the listening call return; joining first would wait for a loop that nobody
    // ends.
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }

private:
  // Only borrowed: the server, and whatever its handlers capture, must be declared before this
  // object so that they outlive the thread.
  Server& server_;
  int port_ = 0;
  std::thread thread_;
};

// A socket that takes connections into its backlog and never answers.
class SilentListener {
public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one when binding.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::listen(fd_, 16);
    // The chosen port is known only after binding, so it is read back from the socket. It arrives
    // in network byte order, hence the conversion.
    socklen_t length = sizeof at;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length);
    port_ = ntohs(at.sin_port);
  }
  // Connections complete in the system's backlog without an accept, so a client sees an open
  // connection and silence until this closes.
  ~SilentListener() { ::close(fd_); }
  int port() const { return port_; }

private:
  int fd_ = -1;
  int port_ = 0;
};

// A port nothing listens on (taken and let go).
int closedPort() {
  // The port is copied out before the listener is destroyed at the end of the function. Once it is
  // closed, a connection attempt is refused at once instead of hanging.
  SilentListener taken;
  return taken.port();
}

HttpRequest post(int port, std::string scheme = "http") {
  HttpRequest request;
  request.url = scheme + "://127.0.0.1:" + std::to_string(port) + "/kavo_api/api/result/0/create";
  request.headers = {{"Content-Type", "application/json"}, {"X-Result-Key", "k1"}};
  request.body = R"({"resu_Score": 1})";
  return request;
}

TEST(CurlHttpClient, PostsTheBodyAndHeadersAndHearsTheAnswer) {
  httplib::Server server;
  // Written on the server's thread and read by the test only after the answer has arrived, when
  // the handler is done with them.
  std::string method, path, body, type, key;
  server.Post("/kavo_api/api/result/0/create", [&](const httplib::Request& req, httplib::Response& res) {
    method = req.method;
    path = req.path;
    body = req.body;
    type = req.get_header_value("Content-Type");
    key = req.get_header_value("X-Result-Key");
    res.status = 201;
    res.set_header("Retry-After", "7");
    res.set_content(R"({"id":1,"rank":1})", "application/json");
  });
  Running running(server);
  CurlHttpClient client;

  bool answered = false;
  std::optional<HttpResponse> answer;
  // Sent by hand rather than through await(), because the state between send() and the first poll
  // is what matters here: no answer yet and one request pending.
  client.send(post(running.port()), [&](const HttpResponse& r) {
    answered = true;
    answer = r;
  });
  EXPECT_FALSE(answered) << "the answer comes from a later poll, never from send";
  EXPECT_EQ(client.pending(), 1u);
  // Each turn sleeps at least 1 ms, so this waits 5 s or more before giving up.
  for (int i = 0; i < 5000 && !answered; ++i) {
    client.poll();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->outcome, HttpOutcome::Answered);
  EXPECT_EQ(answer->status, 201);
  EXPECT_EQ(answer->body, R"({"id":1,"rank":1})");
  EXPECT_EQ(answer->header("Retry-After"), "7");
  EXPECT_EQ(client.pending(), 0u);
  EXPECT_EQ(method, "POST");
  EXPECT_EQ(path, "/kavo_api/api/result/0/create");
  EXPECT_EQ(body, R"({"resu_Score": 1})");
  EXPECT_EQ(type, "application/json");
  EXPECT_EQ(key, "k1");
}

TEST(CurlHttpClient, AnErrorStatusIsAnAnswerNotANetworkError) {
  httplib::Server server;
  server.Post(".*", [](const httplib::Request&, httplib::Response& res) {
    res.status = 503;
    res.set_content("down for a moment", "text/plain");
  });
  Running running(server);
  CurlHttpClient client;
  const auto answer = await(client, post(running.port()));
  ASSERT_TRUE(answer);
  // The outcome says only whether a response came back; judging the status is left to the caller.
  EXPECT_EQ(answer->outcome, HttpOutcome::Answered);
  EXPECT_EQ(answer->status, 503);
  EXPECT_EQ(answer->body, "down for a moment");
}

TEST(CurlHttpClient, ARefusedConnectionIsANetworkError) {
  CurlHttpClient client;
  const auto answer = await(client, post(closedPort()));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->outcome, HttpOutcome::NetworkError);
  // There is no status to show for a failed connection, so the error text has to say what
  // happened.
  EXPECT_FALSE(answer->error.empty());
}

TEST(CurlHttpClient, AServerThatNeverAnswersTimesOutWhilePollsGoOn) {
  SilentListener silent;
  CurlHttpClient client;
  HttpRequest request = post(silent.port());
  // The server stays silent, so this limit of 0.3 s is what ends the request.
  request.totalTimeoutSeconds = 0.3;
  int polls = 0;
  std::optional<HttpResponse> answer;
  client.send(request, [&](const HttpResponse& r) { answer = r; });
  // The cap of 20000 turns is at least 20 s, far beyond the timeout, and only keeps a broken
  // client from hanging the test.
  while (!answer && polls < 20000) {
    client.poll();
    ++polls;
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->outcome, HttpOutcome::TimedOut) << answer->error;
  // 0.3 s of 1 ms frames: every poll came back while the request hung.
  EXPECT_GT(polls, 50);
}

TEST(CurlHttpClient, ACancelledRequestIsNeverAnswered) {
  SilentListener silent;
  CurlHttpClient client;
  bool answered = false;
  const HttpRequestId id = client.send(post(silent.port()), [&](const HttpResponse&) { answered = true; });
  // One poll first, so that the cancel meets a request the client has already worked on.
  client.poll();
  client.cancel(id);
  // Cancelling takes the request off the list at once, without waiting for another poll.
  EXPECT_EQ(client.pending(), 0u);
  for (int i = 0; i < 20; ++i) client.poll();
  EXPECT_FALSE(answered);
}

TEST(CurlHttpClient, SendsPlainHttpOnlyToThisMachine) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // The host is compared as a whole: a name that merely begins with a loopback address or with
  // localhost is another host, and text before an @ is user information, not the host. The entire
  // loopback block counts, as does localhost in capitals. Https may go anywhere; other schemes, a
  // missing scheme and an empty string are refused.
  const Case cases[] = {
      {"https://results.example.org/kavo_api", true},
      {"https://results.example.org:8443/x", true},
      {"http://127.0.0.1:8080/x", true},
      {"http://127.9.8.7/x", true},
      {"http://localhost:1/x", true},
      {"http://LOCALHOST/x", true},
      {"http://[::1]:8080/x", true},
      {"http://results.example.org/x", false},
      {"http://192.168.1.10/x", false},
      {"http://127.0.0.1.example.org/x", false},
      {"http://128.0.0.1/x", false},
      {"http://localhost.example.org/x", false},
      {"http://127.0.0.1@results.example.org/x", false},
      {"ftp://127.0.0.1/x", false},
      {"file:///etc/passwd", false},
      {"results.example.org", false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_EQ(CurlHttpClient::addressAllowed(c.url, reason), c.allowed) << c.url << ": " << reason;
    // A refusal has to explain itself, since its text is what ends up in the answer's error.
    if (!c.allowed) {
      EXPECT_FALSE(reason.empty()) << c.url;
    }
  }
}

TEST(CurlHttpClient, ARefusedAddressIsAnsweredAsANetworkErrorWithoutSending) {
  httplib::Server server;
  // Counted on the server's thread and read on the test's, hence atomic.
  std::atomic<int> hits = 0;
  server.Post(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.status = 201;
  });
  Running running(server);
  CurlHttpClient client;
  HttpRequest request = post(running.port());
  // The same server reached by a name that is not loopback's.
  request.url = "http://127.0.0.1.nip.invalid:" + std::to_string(running.port()) + "/x";
  const auto answer = await(client, request);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->outcome, HttpOutcome::NetworkError);
  // A failed name lookup would also be a network error, and names under the invalid domain never
  // resolve. Only the text shows that the address rule refused it.
  EXPECT_NE(answer->error.find("plain http"), std::string::npos) << answer->error;
  EXPECT_EQ(hits, 0);
}

// A libcurl built without a threaded or c-ares resolver looks names up inside the call, which
// would stall the frame that polls.
TEST(CurlHttpClient, NamesResolveWithoutHoldingAFrame) { EXPECT_TRUE(CurlHttpClient::hasAsynchronousDns()); }

// ---- TLS ----------------------------------------------------------------------------

// A self-signed certificate for 127.0.0.1, written as PEM files in a folder of its own.
class Certificate {
public:
  Certificate() {
    std::random_device device;
    // The random number keeps test processes running at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("duskrun-tls-" + std::to_string(device()));
    std::filesystem::create_directories(folder_);
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Both times are seconds from now: valid since a minute ago, which tolerates a small clock
    // difference, and for one hour ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    // This is the certificate's own name object, so the entry added next changes the certificate
    // directly.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject are the same, which is what makes the certificate self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject, matching the self-signing; the
    // extensions below are built in this context.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // The client connects by address, so it looks for that address among the alternative names.
    // The CA flag lets the certificate act as its own root when it is given as the authority file.
    for (auto [nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      // Adding stores a copy, so the original still has to be freed.
      X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers the names, dates, key and extensions; a
    // later change would make it invalid.
    X509_sign(cert, key, EVP_sha256());
    FILE* out = std::fopen(certFile().c_str(), "w");
    PEM_write_X509(out, cert);
    std::fclose(out);
    out = std::fopen(keyFile().c_str(), "w");
    // No cipher is given, so the key is written unencrypted and the server can load it without a
    // passphrase.
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  ~Certificate() {
    std::error_code ec;
    // The overload with an error code does not throw on a failed removal, which matters inside a
    // destructor.
    std::filesystem::remove_all(folder_, ec);
  }
  std::string certFile() const { return (folder_ / "cert.pem").string(); }
  std::string keyFile() const { return (folder_ / "key.pem").string(); }

private:
  std::filesystem::path folder_;
};

TEST(CurlHttpClient, ACertificateNobodyVouchesForIsANetworkError) {
  // Declared first so that its files exist before the server loads them and until the server is
  // gone.
  Certificate certificate;
  httplib::SSLServer server(certificate.certFile().c_str(), certificate.keyFile().c_str());
  ASSERT_TRUE(server.is_valid());
  std::atomic<int> hits = 0;
  server.Post(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.status = 201;
  });
  Running running(server);

  CurlHttpClient systemTrust;
  // The check fails during the TLS handshake, before any HTTP is sent, so the handler never runs
  // and the count stays at 0.
  const auto refused = await(systemTrust, post(running.port(), "https"));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->outcome, HttpOutcome::NetworkError) << refused->status;
  EXPECT_EQ(hits, 0) << "nothing reached the server";

  // The same server, once its certificate is trusted: the TLS path itself works.
  CurlHttpClient trusting(CurlHttpClient::Options{certificate.certFile()});
  const auto taken = await(trusting, post(running.port(), "https"));
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->outcome, HttpOutcome::Answered) << taken->error;
  EXPECT_EQ(taken->status, 201);
  // One in total: the second request arrived, and the first still left no trace.
  EXPECT_EQ(hits, 1);
}

} // namespace
} // namespace duskrun
