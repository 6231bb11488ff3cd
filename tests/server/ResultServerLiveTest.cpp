// duskrun-results as it runs, on SQLite and on a throwaway PostgreSQL cluster, the same
// cases on both: what it keeps and lists, what it refuses (and that it stays up), its
// rate limit, and the game sending a won stage to it through its outbox.
#include "engine/core/Log.h"
#include "engine/ui/UIText.h"
#include "manager/GameManager.h"
#include "save/ResultUploadSystem.h"
#include "tests/support/StageFixture.h"
#include "tests/save/ValidResult.h"
#include "tests/server/PostgresCluster.h"
#include "tests/server/ResultsServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace duskrun {
namespace {

using testing::PostgresCluster;
using testing::ResultsServerProcess;
using testing::validResult;

constexpr const char* kCreate = "/kavo_api/api/result/0/create";
constexpr const char* kTop = "/kavo_api/api/result/0/top";

enum class Store { Sqlite, Postgres };

// One cluster for the whole run, started by the first case that needs it.
PostgresCluster& cluster() {
  // Built on the first call and destroyed at process exit, so its databases outlive the single
  // cases. A start that failed is not tried again: later cases find the same error.
  static PostgresCluster instance;
  return instance;
}

std::string randomKey() {
  // One generator per thread: clients post from several at once.
  thread_local std::mt19937_64 random{std::random_device{}()};
  // Two 64-bit numbers of 16 hex digits each, plus the terminator. The zero padding keeps the key
  // at 32 characters, so a number like 0xab becomes 00000000000000ab.
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
                static_cast<unsigned long long>(random()));
  return text;
}

// A fresh database of the store under test: a file, or a database of the cluster.
class Databases {
public:
  Databases() {
    std::string pattern = (std::filesystem::temp_directory_path() / "duskrun-live-XXXXXX").string();
    if (::mkdtemp(pattern.data())) folder_ = pattern;
  }
  // This removes the SQLite files; databases made on the cluster stay until the cluster itself
  // goes.
  ~Databases() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  // Returns the address to give the server, or an empty string with the reason in why. For SQLite
  // it just names a file in the folder and creates nothing.
  std::string fresh(Store store, std::string& why) {
    const std::string name = "results_" + std::to_string(++made_);
    if (store == Store::Sqlite) return "sqlite:" + (folder_ / (name + ".db")).string();
    // made_ starts again with each Databases object, but they all share one cluster, so the name
    // also gets the process id and a count for the whole run: results_1_4242_1, then
    // results_1_4242_2 in the next case.
    static std::atomic<int> unique{0};
    const std::string database = name + "_" + std::to_string(::getpid()) + "_" + std::to_string(++unique);
    return cluster().createDatabase(database, why) ? cluster().url(database) : std::string();
  }

private:
  std::filesystem::path folder_;
  int made_ = 0;
};

// Runs each case against one server process on a database of its own. SetUp prepares the database
// but starts nothing: a case calls start() itself, with the options it needs. server is declared
// last and so destroyed first, before databases deletes the folder that holds the SQLite file.
class LiveServer : public ::testing::TestWithParam<Store> {
protected:
  Databases databases;
  std::string db;
  std::unique_ptr<ResultsServerProcess> server;

  void SetUp() override {
    // The binaries are looked for before cluster() is called, so a machine without PostgreSQL
    // skips the case, while a cluster that is installed but does not start fails it.
    if (GetParam() == Store::Postgres) {
      if (PostgresCluster::binaries().empty())
        GTEST_SKIP() << "PostgreSQL's initdb and postgres are not installed (scripts/setup.sh installs them)";
      ASSERT_TRUE(cluster().ok()) << cluster().error();
    }
    std::string why;
    db = databases.fresh(GetParam(), why);
    ASSERT_FALSE(db.empty()) << why;
  }
  // Uses the same db on every call, so a second start() is a restart on the kept data. The new
  // process is made before the old object is released, so stop the old server first.
  void start(std::vector<std::string> extra = {"--rate-limit", "0"}, int port = 0) {
    server = std::make_unique<ResultsServerProcess>(DUSKRUN_RESULTS_SERVER, db, port, extra);
    ASSERT_TRUE(server->ok()) << server->error();
  }
  // A new client for every request, so no connection is carried over a restart. The timeouts turn
  // a server that hangs into a failed request instead of a stuck test.
  httplib::Client client() {
    httplib::Client c("127.0.0.1", server->port());
    c.set_connection_timeout(5);
    c.set_read_timeout(5);
    return c;
  }
  // An empty key leaves the header out altogether. The result is false when no HTTP answer came
  // back, so callers assert it before they read the status.
  httplib::Result post(const std::string& body, const std::string& key, const std::string& type = "application/json") {
    httplib::Headers headers;
    if (!key.empty()) headers.emplace("X-Result-Key", key);
    return client().Post(kCreate, headers, body, type.c_str());
  }
  // A failed request or another status than 200 gives a null value, which counts as empty. Parsing
  // without exceptions gives a discarded value for a body that is not JSON.
  nlohmann::json top(int stage, int mode, int n = 10) {
    auto res = client().Get(std::string(kTop) + "?stage=" + std::to_string(stage) + "&mode=" + std::to_string(mode) +
                            "&n=" + std::to_string(n));
    if (!res || res->status != 200) return {};
    return nlohmann::json::parse(res->body, nullptr, false);
  }
};

// GoogleTest puts this at the end of the case name, where spaces and punctuation are not allowed.
std::string storeName(const ::testing::TestParamInfo<Store>& info) {
  return info.param == Store::Sqlite ? "SQLite" : "PostgreSQL";
}

TEST_P(LiveServer, KeepsEachResultOnceAndListsEachDevicesBest) {
  start();
  const std::string deviceA(32, 'a'), deviceB(32, 'b');
  // With time and damage equal, a coin is worth 100 points: 10, 20 and 15 coins make 31000, 32000
  // and 31500. Device B therefore lands between the two results of device A.
  const mResultPost first = validResult(1, 0, "00:09:00", 10, 0.0, deviceA);  // 31000
  const mResultPost better = validResult(1, 0, "00:09:00", 20, 0.0, deviceA); // 32000
  const mResultPost other = validResult(1, 0, "00:09:00", 15, 0.0, deviceB);  // 31500

  const std::string key = randomKey();
  auto res = post(first.toJson(), key);
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 201) << res->body;
  const auto created = nlohmann::json::parse(res->body);
  EXPECT_EQ(created["rank"], 1);

  // The key tells a retry from a new result. The same key with the same body answers 200 with the
  // first id; the same key with another body is a conflict and keeps nothing.
  res = post(first.toJson(), key);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << "a retry of a kept result";
  EXPECT_EQ(nlohmann::json::parse(res->body)["id"], created["id"]);
  res = post(better.toJson(), key);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 409) << "the key is the first result's";

  res = post(other.toJson(), randomKey());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 201);
  EXPECT_EQ(nlohmann::json::parse(res->body)["rank"], 1) << "ahead of device A's 31000";
  // The body refused above goes through under a key of its own.
  res = post(better.toJson(), randomKey());
  ASSERT_TRUE(res);
  EXPECT_EQ(nlohmann::json::parse(res->body)["rank"], 1) << "32000 beats device B's 31500";

  const auto list = top(1, 0);
  // Three results were kept by now, but device A's 31000 is hidden behind its 32000.
  ASSERT_EQ(list["entries"].size(), 2u) << list.dump() << ": one entry per device, its best";
  EXPECT_DOUBLE_EQ(list["entries"][0]["score"].get<double>(), better.resu_Score);
  EXPECT_DOUBLE_EQ(list["entries"][1]["score"].get<double>(), other.resu_Score);
  EXPECT_EQ(list["entries"][0]["rank"], 1);
  const std::string tag = list["entries"][0]["tag"];
  EXPECT_EQ(tag.size(), 6u);
  EXPECT_EQ(tag.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(list["entries"][0]["tag"], list["entries"][1]["tag"]);
  EXPECT_EQ(list.dump().find(deviceA), std::string::npos) << "never the device id";
  // Device A's id is all 'a', itself a hex digit, so a tag cut from the id would read "aaaaaa" and
  // pass the checks on length and alphabet above. This one catches it.
  EXPECT_EQ(list.dump().find(deviceA.substr(0, 6)), std::string::npos) << "nor a part of it";
  EXPECT_TRUE(top(1, 1)["entries"].empty()) << "Hard is a list of its own";
  EXPECT_EQ(top(1, 0, 1)["entries"].size(), 1u);

  // A restart keeps the results and the salt, so a device keeps its tag.
  ASSERT_TRUE(server->stop());
  // The new process opens the same db, so an equal tag shows that what tags are made from was
  // stored and not drawn again at startup.
  start();
  EXPECT_EQ(top(1, 0)["entries"][0]["tag"], tag);
}

TEST_P(LiveServer, RefusesWhatIsNotAResultAndStaysUp) {
  start();
  const std::string valid = validResult().toJson();
  // Returns the valid body with one member replaced or added from raw JSON, or removed when raw is
  // null. As the rest stays valid, a refusal can be put down to that member.
  auto member = [&](const char* name, const char* raw) {
    auto doc = nlohmann::ordered_json::parse(valid);
    if (raw)
      doc[name] = nlohmann::ordered_json::parse(raw);
    else
      doc.erase(name);
    return doc.dump();
  };
  struct Case {
    const char* what;
    std::string body;
    std::string type;
    int status;
  };
  // 400 is for content, 413 for size and 415 for the content type. The 5 KiB case is a valid
  // result behind 5120 spaces, which JSON allows, so its size alone is wrong; in the last case it
  // is the type alone.
  const Case posts[] = {
      {"not JSON", "{\"resu_StageID\": 1,", "application/json", 400},
      {"an array", "[" + valid + "]", "application/json", 400},
      {"a member missing", member("resu_Score", nullptr), "application/json", 400},
      {"an extra member", member("resu_Extra", "true"), "application/json", 400},
      {"a wrong type", member("resu_Kill", "\"seven\""), "application/json", 400},
      {"stage 7", member("resu_StageID", "7"), "application/json", 400},
      {"1e300 coins", member("resu_Coin", "1e300"), "application/json", 400},
      {"5 KiB", std::string(5 * 1024, ' ') + valid, "application/json", 413},
      {"a form", "resu_StageID=1&resu_Score=1", "application/x-www-form-urlencoded", 415},
      {"JSON as text", valid, "text/plain", 415},
  };
  // A fresh key per post keeps a refusal from being a matter of a reused key.
  for (const Case& c : posts) {
    auto res = post(c.body, randomKey(), c.type);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
    // An error body that is not JSON must fail the check below, not throw. The object test comes
    // first because looking up a member of another kind of value would throw.
    const auto body = nlohmann::json::parse(res->body, nullptr, false);
    EXPECT_TRUE(body.is_object() && body["error"].is_string()) << c.what << ": " << res->body;
  }
  auto res = post(valid, "");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400) << "no key";
  res = post(valid, "short");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400) << "a key too short to be unguessed";

  struct Other {
    const char* what;
    // Held as a function so that the request is sent inside the loop, where its answer is checked
    // before the next one goes out.
    std::function<httplib::Result()> request;
    int status;
  };
  // A known path with the wrong method is 405 and an unknown path 404. The other cases have a
  // stage or n out of range or a parameter missing; n 101 is just past the 100 that another case
  // here asks for and gets.
  const Other others[] = {
      {"GET on create", [&] { return client().Get(kCreate); }, 405},
      {"DELETE on create", [&] { return client().Delete(kCreate); }, 405},
      {"POST on top", [&] { return client().Post(kTop, valid, "application/json"); }, 405},
      {"an unknown path", [&] { return client().Get("/kavo_api/api/result/0/everything"); }, 404},
      {"stage 9", [&] { return client().Get(std::string(kTop) + "?stage=9&mode=0"); }, 400},
      {"no mode", [&] { return client().Get(std::string(kTop) + "?stage=1"); }, 400},
      {"n 0", [&] { return client().Get(std::string(kTop) + "?stage=1&mode=0&n=0"); }, 400},
      {"n 101", [&] { return client().Get(std::string(kTop) + "?stage=1&mode=0&n=101"); }, 400},
  };
  for (const Other& o : others) {
    auto r = o.request();
    ASSERT_TRUE(r) << o.what;
    EXPECT_EQ(r->status, o.status) << o.what << ": " << r->body;
  }

  EXPECT_TRUE(server->running());
  res = post(valid, randomKey());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 201) << "still up and taking results";
  EXPECT_EQ(top(1, 0)["entries"].size(), 1u) << "nothing refused was kept";
}

TEST_P(LiveServer, ManyClientsAtOnceLoseAndDoubleNothing) {
  start();
  // 8 clients with 10 results each, all posted twice, make 160 requests: 80 must answer 201 and 80
  // must answer 200.
  constexpr int kClients = 8, kEach = 10;
  std::atomic<int> created = 0, retried = 0;
  // Guards odd, which the threads fill with unexpected answers; they are reported after the join.
  std::mutex mutex;
  std::vector<std::string> odd;
  std::vector<std::thread> threads;
  for (int t = 0; t < kClients; ++t)
    threads.emplace_back([&, t] {
      // A client per thread, so the posts reach the server over separate connections at the same
      // time.
      httplib::Client c("127.0.0.1", server->port());
      for (int i = 0; i < kEach; ++i) {
        // 30 letters and the two digits of 10 + t give 32 characters, so the devices end in 10 to
        // 17.
        const std::string device = std::string(30, 'c') + std::to_string(10 + t);
        const std::string key = randomKey();
        // Coins rise with i: thread 3 posts 300 to 309 coins, so a device's last result is its
        // best.
        const std::string body = validResult(2, 1, "00:10:00", t * 100 + i, 0, device).toJson();
        httplib::Headers headers{{"X-Result-Key", key}};
        // Each post twice: the second is a retry and keeps nothing new.
        for (int again = 0; again < 2; ++again) {
          auto r = c.Post(kCreate, headers, body, "application/json");
          if (r && r->status == (again ? 200 : 201)) {
            ++(again ? retried : created);
          } else {
            std::lock_guard lock(mutex);
            odd.push_back(r ? std::to_string(r->status) + " " + r->body : httplib::to_string(r.error()));
          }
        }
      }
    });
  // All threads have to end before the counters are compared and odd is read without the lock.
  for (auto& t : threads) t.join();
  EXPECT_EQ(created, kClients * kEach);
  EXPECT_EQ(retried, kClients * kEach);
  for (const auto& o : odd) ADD_FAILURE() << o;
  const auto list = top(2, 1, 100);
  // 80 results were kept, but the list shows one entry per device.
  ASSERT_EQ(list["entries"].size(), static_cast<size_t>(kClients));
  // Each device's best is its last post: 100 t + 9 coins.
  for (const auto& e : list["entries"]) EXPECT_EQ(static_cast<long long>(e["score"].get<double>()) % 100, 0);
}

TEST_P(LiveServer, PostsPastTheLimitWaitAsLongAsItSays) {
  start({"--rate-limit", "3"});
  // The second of the three posts is garbage. It uses up a place like the others, since the very
  // next post is already refused.
  for (int i = 0; i < 3; ++i) {
    auto res = post(i == 1 ? "garbage" : validResult(1, 0, "00:09:00", i).toJson(), randomKey());
    ASSERT_TRUE(res);
    EXPECT_NE(res->status, 429) << i;
  }
  auto res = post(validResult().toJson(), randomKey());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 429);
  // A missing header reads as an empty string, which atoi turns into 0, so this also fails when
  // the server sends no waiting time.
  EXPECT_GE(std::atoi(res->get_header_value("Retry-After").c_str()), 1);
  EXPECT_FALSE(top(1, 0).empty()) << "reading the list is not limited";
}

// Runs SQL on the store behind the server's back; false with the reason when it fails.
bool runSql(const std::string& db, const char* sql, std::string& why) {
  // The address decides the store: after the 7 characters of "sqlite:" comes the file path, and
  // anything else goes to libpq as a connection URL.
  if (db.rfind("sqlite:", 0) == 0) {
    sqlite3* conn = nullptr;
    // sqlite3_open hands back a handle even when it fails; it is needed for the message and still
    // has to be closed.
    bool ok = sqlite3_open(db.substr(7).c_str(), &conn) == SQLITE_OK;
    char* error = nullptr;
    ok = ok && sqlite3_exec(conn, sql, nullptr, nullptr, &error) == SQLITE_OK;
    // error is set by sqlite3_exec alone, so after a failed open the text comes from the
    // connection. sqlite3_free accepts the null left in that case.
    if (!ok) why = error ? error : sqlite3_errmsg(conn);
    sqlite3_free(error);
    sqlite3_close(conn);
    return ok;
  }
  // A failed connection shows up in the result: PQexec then returns null, which PQresultStatus
  // reports as a fatal error. Success means a command without rows, so a SELECT would count as
  // failed here.
  PGconn* conn = PQconnectdb(db.c_str());
  PGresult* r = PQexec(conn, sql);
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!ok) why = PQresultErrorMessage(r);
  PQclear(r);
  PQfinish(conn);
  return ok;
}

TEST_P(LiveServer, ADatabaseFaultIsA500AndTheServerStaysUp) {
  start();
  // A first result is kept before the table goes, which shows that the 500s below come from the
  // dropped table and not from a server that never worked.
  auto res = post(validResult().toJson(), randomKey());
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 201);
  std::string why;
  ASSERT_TRUE(runSql(db, "DROP TABLE best", why)) << why;
  // A new stage and a new key, so this cannot be answered as a retry of the first result.
  res = post(validResult(2).toJson(), randomKey());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  EXPECT_EQ(res->body.find("best"), std::string::npos)
      << "the database's words stay in the server's log: " << res->body;
  // Asked through the client directly, because top() would turn the 500 into a null value and hide
  // the status.
  auto list = client().Get(std::string(kTop) + "?stage=1&mode=0");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, 500);
  EXPECT_TRUE(server->running());
}

TEST(LiveServerAlone, StopsByItselfAfterMaxSeconds) {
  Databases databases;
  std::string why;
  // Taken before the process is made, so the 5 s allowed below include its startup as well as the
  // half second it may run.
  const auto started = std::chrono::steady_clock::now();
  ResultsServerProcess server(DUSKRUN_RESULTS_SERVER, databases.fresh(Store::Sqlite, why), 0, {"--max-seconds", "0.5"});
  ASSERT_TRUE(server.ok()) << server.error();
  // The 10 s bound ends the wait if the server never stops; the check after the loop then fails.
  while (server.running() && std::chrono::steady_clock::now() - started < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(server.running());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// Runs every LiveServer case once per store, under names ending in /SQLite and /PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Stores, LiveServer, ::testing::Values(Store::Sqlite, Store::Postgres), storeName);

// ---- the game sending to it ---------------------------------------------------------

class LiveGame : public test::StageFixture, public ::testing::WithParamInterface<Store> {
protected:
  // The same order as in LiveServer: the server is released before the folder with its database.
  Databases databases;
  std::string db;
  std::unique_ptr<ResultsServerProcess> server;

  void SetUp() override {
    if (GetParam() == Store::Postgres) {
      if (PostgresCluster::binaries().empty())
        GTEST_SKIP() << "PostgreSQL's initdb and postgres are not installed (scripts/setup.sh installs them)";
      ASSERT_TRUE(cluster().ok()) << cluster().error();
    }
    std::string why;
    db = databases.fresh(GetParam(), why);
    ASSERT_FALSE(db.empty()) << why;
    start();
  }
  // Called with a port, it brings the server back where the game already looks for it, on the same
  // database.
  void start(int port = 0) {
    server = std::make_unique<ResultsServerProcess>(DUSKRUN_RESULTS_SERVER, db, port,
                                                    std::vector<std::string>{"--rate-limit", "0"});
    ASSERT_TRUE(server->ok()) << server->error();
  }
  GameManager& manager() { return *GameManager::INSTANCE; }
  // Frames (with a real millisecond each, for the network) until `done` or the limit.
  bool framesUntil(const std::function<bool()>& done, int limit = 3000) {
    // The condition is checked before each frame, so one that already holds costs no frame. 3000
    // rounds last at least 3 s of real time.
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Catches a condition that the last frame has just met.
    return done();
  }
  // True means that the sequence came to its end within the limit, not that the result arrived;
  // for that the cases read uploadsucess.
  bool upload() {
    const SequenceId id = manager().startSequence(manager().uploaddata());
    return framesUntil([&] { return !manager().isRunning(id); });
  }
  // Sends no n, so the server's own default sets the length. A failed request gives a null value,
  // whose size is 0.
  nlohmann::json best(int stage, int mode) {
    httplib::Client c("127.0.0.1", server->port());
    auto res = c.Get(std::string(kTop) + "?stage=" + std::to_string(stage) + "&mode=" + std::to_string(mode));
    return res && res->status == 200 ? nlohmann::json::parse(res->body)["entries"] : nlohmann::json();
  }
};

TEST_P(LiveGame, AWonStageIsSentOnceAndAResultKeptWhileTheServerIsDownGoesOutLater) {
  openStage(0, "Stage/sandbox", "1", {{"result-server", server->address()}});
  // The victory zone at the far end of the sandbox.
  placeHero({116.5f, 3.5f});
  ASSERT_TRUE(manager().isvictory);
  // A copy, because the playdata's own result is changed further down while the first score is
  // still needed.
  const ModalResult won = manager().playdata.Result;
  ASSERT_TRUE(upload());
  EXPECT_TRUE(manager().uploadsucess) << log_.text();
  auto list = best(won.stageid, won.modeid);
  ASSERT_EQ(list.size(), 1u) << list.dump();
  EXPECT_NEAR(list[0]["score"].get<double>(), won.score, 1e-6);

  // Submitting it again keeps one row.
  ASSERT_TRUE(upload());
  // A retry counts as a success for the game too, although the server keeps nothing new.
  EXPECT_TRUE(manager().uploadsucess);
  EXPECT_EQ(best(won.stageid, won.modeid).size(), 1u);

  // The server goes away; a better result of the same run waits in the outbox.
  const int port = server->port();
  // The port is read before the stop because the game keeps the address it got in openStage, and
  // the server has to return there.
  ASSERT_TRUE(server->stop());
  manager().playdata.Result.coin += 5;
  manager().SaveVictory(0, manager().playdata.Result.totalplaytime);
  // Read after SaveVictory, so this is the score as it was saved and the one that must reach the
  // server in the end.
  const double better = manager().playdata.Result.score;
  // The sequence has to end even with nobody answering; the failure shows in the flag and the text
  // below.
  ASSERT_TRUE(upload());
  EXPECT_FALSE(manager().uploadsucess);
  EXPECT_EQ(manager().diadesc->text, "Submit failed. The result is kept and will be sent later.");
  ResultUploader* uploader = ResultUploadSystem::uploader();
  ASSERT_TRUE(uploader);
  // One result waits: the two uploads that succeeded earlier left nothing behind.
  EXPECT_EQ(uploader->waiting(), 1u);

  // Back on the same address: the outbox sends it by itself, within its retry delay.
  start(port);
  // No upload() here: running frames is enough for the waiting result to go out.
  ASSERT_TRUE(framesUntil([&] { return uploader->waiting() == 0; })) << log_.text();
  list = best(won.stageid, won.modeid);
  // The restarted server still has the first result, so one entry with the better score shows that
  // both belong to the same device.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_NEAR(list[0]["score"].get<double>(), better, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Stores, LiveGame, ::testing::Values(Store::Sqlite, Store::Postgres), storeName);

} // namespace
} // namespace duskrun
