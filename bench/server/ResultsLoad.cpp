// Loads duskrun-results the way a launch day would: N clients at once, each posting
// valid results with fresh keys over its own kept-alive connection, then everyone
// reading the top list. Prints posts a second and the latency spread, and checks that
// the database holds exactly one row per post: none lost, none doubled.
#include "tests/save/ValidResult.h"
#include "tests/server/PostgresCluster.h"
#include "tests/server/ResultsServerProcess.h"

#include <httplib.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace duskrun;
using Clock = std::chrono::steady_clock;

// The result of one load run. Latencies are in milliseconds, seconds is the wall time of the
// posting phase, and rows stays -1 until a count succeeds, which can never equal a number of
// posts.
struct Figures {
  long long posts = 0;
  long long failed = 0;
  double seconds = 0;
  double p50 = 0, p99 = 0, max = 0;
  double topP99 = 0;
  long long rows = -1;
  std::size_t distinctIds = 0;
  std::size_t topEntries = 0;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Reads the database directly instead of asking the server. Returns -1 when the query fails or
// when rows and distinct keys differ, so a doubled key fails the caller's comparison with the
// posts.
long long countRows(const std::string& db) {
  if (db.rfind("sqlite:", 0) == 0) {
    sqlite3* conn = nullptr;
    long long n = -1;
    // substr(7) drops the "sqlite:" prefix. Opened read-only, a missing file is an error and is
    // not created empty.
    if (sqlite3_open_v2(db.substr(7).c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(conn, "SELECT COUNT(*), COUNT(DISTINCT result_key) FROM results", -1, &s, nullptr) ==
              SQLITE_OK &&
          sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int64(s, 0) == sqlite3_column_int64(s, 1))
        n = sqlite3_column_int64(s, 0);
      // Harmless on the null statement left by a failed prepare.
      sqlite3_finalize(s);
    }
    // SQLite can hand back a connection even when opening fails, so it is closed on both paths.
    sqlite3_close(conn);
    return n;
  }
  PGconn* conn = PQconnectdb(db.c_str());
  long long n = -1;
  PGresult* r = PQexec(conn, "SELECT COUNT(*), COUNT(DISTINCT result_key) FROM results");
  // The two counts are compared as text. The strings belong to the result, so the number is parsed
  // before PQclear.
  if (PQresultStatus(r) == PGRES_TUPLES_OK && std::string(PQgetvalue(r, 0, 0)) == PQgetvalue(r, 0, 1))
    n = std::atoll(PQgetvalue(r, 0, 0));
  PQclear(r);
  PQfinish(conn);
  return n;
}

// Runs the server, the posting phase, the reading phase and the final count in that order. The
// server gets as many threads as there are clients and a rate limit of 0.
Figures load(const std::string& db, int clients, int postsEach) {
  Figures f;
  testing::ResultsServerProcess server(DUSKRUN_RESULTS_SERVER, db, 0,
                                       {"--rate-limit", "0", "--threads", std::to_string(clients)});
  // The returned figures keep 0 posts and -1 rows, so main counts the store as failed.
  if (!server.ok()) {
    std::fprintf(stderr, "the server did not start: %s\n", server.error().c_str());
    return f;
  }
  // One inner list per client. Each thread appends only to its own and the outer vectors never
  // change size, so no lock is needed.
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
  std::vector<std::vector<long long>> ids(static_cast<std::size_t>(clients));
  std::atomic<long long> failed = 0;
  std::atomic<int> ready = 0;
  std::atomic<bool> go = false;
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", server.port());
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      // The seed depends on the client number alone, 1 for client 0 and 7,920 for client 1, so a
      // run can be repeated with the same keys.
      std::mt19937_64 random(static_cast<std::uint64_t>(c) * 7919 + 1);
      // Two 64-bit numbers as 16 hex digits each, plus the terminator, make 33 characters.
      char device[33];
      std::snprintf(device, sizeof device, "%016llx%016llx", static_cast<unsigned long long>(random()),
                    static_cast<unsigned long long>(random()));
      // Reports in, then spins until go is set, so thread creation and setup stay out of the
      // measured time.
      ++ready;
      while (!go) std::this_thread::yield();
      for (int i = 0; i < postsEach; ++i) {
        char key[33];
        std::snprintf(key, sizeof key, "%016llx%016llx", static_cast<unsigned long long>(random()),
                      static_cast<unsigned long long>(random()));
        // The first two arguments vary by post and client: post 7 of client 3 passes 7 % 5 = 2 and
        // 3 % 2 = 1.
        const std::string body =
            testing::validResult(i % 5, c % 2, "00:10:00", static_cast<double>(random() % 1000), 0.25, device).toJson();
        const auto start = Clock::now();
        auto res = client.Post("/kavo_api/api/result/0/create", {{"X-Result-Key", key}}, body, "application/json");
        // Recorded before the answer is checked, so failed posts count in the latencies and in the
        // number of posts too.
        latencies[static_cast<std::size_t>(c)].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // A null result is a transport error; any status but 201 is a refusal. Either is counted,
        // but only the first five are printed, so a broken server does not flood the output.
        if (!res || res->status != 201) {
          if (++failed <= 5)
            std::fprintf(stderr, "post failed: %s\n",
                         res ? (std::to_string(res->status) + " " + res->body).c_str()
                             : httplib::to_string(res.error()).c_str());
          continue;
        }
        // Collected to find doubles: if two posts were answered with the same id, the set below
        // would end up smaller than the number of posts.
        ids[static_cast<std::size_t>(c)].push_back(nlohmann::json::parse(res->body)["id"].get<long long>());
      }
    });
  while (ready < clients) std::this_thread::yield();
  // Taken just before the gate opens and read after the last join, so the span runs until the
  // slowest client is done.
  const auto start = Clock::now();
  go = true;
  for (auto& t : threads) t.join();
  f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  std::set<long long> distinct;
  // All threads have been joined, so their lists can be merged without a lock.
  for (int c = 0; c < clients; ++c) {
    all.insert(all.end(), latencies[static_cast<std::size_t>(c)].begin(), latencies[static_cast<std::size_t>(c)].end());
    distinct.insert(ids[static_cast<std::size_t>(c)].begin(), ids[static_cast<std::size_t>(c)].end());
  }
  // Every attempt, failed ones included; one lost post leaves rows one short of this.
  f.posts = static_cast<long long>(all.size());
  f.failed = failed;
  f.p50 = percentile(all, 0.50);
  f.p99 = percentile(all, 0.99);
  f.max = percentile(all, 1.0);
  f.distinctIds = distinct.size();

  // Then everyone reads the top list.
  std::vector<double> tops(static_cast<std::size_t>(clients));
  // Drops the joined thread objects so the vector can hold the readers.
  threads.clear();
  std::atomic<std::size_t> entries = 0;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      // A new client for each reader, so its measured time includes opening the connection.
      httplib::Client client("127.0.0.1", server.port());
      const auto t0 = Clock::now();
      auto res = client.Get("/kavo_api/api/result/0/top?stage=1&mode=" + std::to_string(c % 2) + "&n=100");
      tops[static_cast<std::size_t>(c)] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      // All readers write this, hence the atomic; the last successful answer to be stored gives
      // the figure.
      if (res && res->status == 200) entries = nlohmann::json::parse(res->body)["entries"].size();
    });
  for (auto& t : threads) t.join();
  f.topP99 = percentile(tops, 0.99);
  f.topEntries = entries;
  // Stopped before counting, so no request can still be adding rows.
  server.stop();
  f.rows = countRows(db);
  return f;
}

void report(const char* store, const Figures& f, int clients) {
  // With 64 clients and 200 posts each, rows, posts and distinct ids must all be 12,800 and
  // failures 0.
  const bool whole = f.failed == 0 && f.rows == f.posts && f.distinctIds == static_cast<std::size_t>(f.posts);
  std::printf("%-10s %6lld posts by %d clients in %.2f s: %7.0f posts/s, p50 %.2f ms, p99 %.2f ms, max %.2f ms; "
              "top list p99 %.2f ms (%zu entries); rows %lld, distinct ids %zu, failed %lld: %s\n",
              store, f.posts, clients, f.seconds, f.seconds > 0 ? static_cast<double>(f.posts) / f.seconds : 0.0, f.p50,
              f.p99, f.max, f.topP99, f.topEntries, f.rows, f.distinctIds, f.failed,
              whole ? "nothing lost or doubled" : "ROWS LOST OR DOUBLED");
}

} // namespace

int main(int argc, char** argv) {
  std::string store = "both";
  int clients = 64, posts = 200;
  // Reads flag and value in pairs. An unknown flag is skipped with its value, and a last flag
  // without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--store")
      store = argv[i + 1];
    else if (arg == "--clients")
      clients = std::max(1, std::atoi(argv[i + 1]));
    else if (arg == "--posts")
      posts = std::max(1, std::atoi(argv[i + 1]));
  }
  // Gathered with |=, so a store that fails is not hidden by one that passes afterwards.
  int status = 0;
  std::string pattern = (std::filesystem::temp_directory_path() / "duskrun-load-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const std::filesystem::path folder = pattern;
  if (store == "sqlite" || store == "both") {
    const Figures f = load("sqlite:" + (folder / "load.db").string(), clients, posts);
    report("SQLite", f, clients);
    status |= f.rows == f.posts && f.failed == 0 ? 0 : 1;
  }
  if (store == "postgresql" || store == "both") {
    // Durable, as a deployment runs it: fsync and synchronous commits on.
    testing::PostgresCluster cluster(true);
    // A cluster that does not start fails the run instead of skipping the store.
    if (!cluster.ok()) {
      std::fprintf(stderr, "no PostgreSQL cluster: %s\n", cluster.error().c_str());
      status |= 1;
    } else {
      const Figures f = load(cluster.url("postgres"), clients, posts);
      report("PostgreSQL", f, clients);
      status |= f.rows == f.posts && f.failed == 0 ? 0 : 1;
    }
  }
  // Cleaning up is best effort: an error here leaves the exit status alone.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return status;
}
