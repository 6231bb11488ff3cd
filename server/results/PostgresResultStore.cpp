/*
 * Keeps results, best scores per device and a salt in PostgreSQL, and lets several threads share a
 * fixed set of connections. The constructor makes the schema on a first connection, settles the
 * salt, then opens and prepares the rest. Requests that query take a Lease, which draws a
 * connection from the idle list and returns it at scope end; the mutex guards that list alone, so
 * queries run outside it. Failed statements surface as StoreError through Result, and add relies
 * on this to roll back.
 */
#include "server/results/PostgresResultStore.h"

#include "server/results/ResultQueries.h"

#include <libpq-fe.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace duskrun {
namespace {

// Run at every start, so each statement must tolerate objects that already exist; a column changed
// here does not reach a table already made. The unique result_key lets add detect a repeated post,
// and the primary key of best allows one row per stage, mode and device.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS results (
  id BIGSERIAL PRIMARY KEY,
  result_key TEXT NOT NULL UNIQUE,
  record_hash TEXT NOT NULL,
  device_hash TEXT NOT NULL,
  tag TEXT NOT NULL,
  stage INTEGER NOT NULL,
  mode INTEGER NOT NULL,
  hero INTEGER NOT NULL,
  score DOUBLE PRECISION NOT NULL,
  kills DOUBLE PRECISION NOT NULL,
  coin DOUBLE PRECISION NOT NULL,
  damage DOUBLE PRECISION NOT NULL,
  playsec DOUBLE PRECISION NOT NULL,
  totalplay TEXT NOT NULL,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now());
CREATE TABLE IF NOT EXISTS best (
  stage INTEGER NOT NULL,
  mode INTEGER NOT NULL,
  device_hash TEXT NOT NULL,
  score DOUBLE PRECISION NOT NULL,
  result_id BIGINT NOT NULL,
  PRIMARY KEY (stage, mode, device_hash));
CREATE INDEX IF NOT EXISTS best_by_score ON best (stage, mode, score DESC, result_id);
)";

// Statements by name, prepared on every connection.
struct Prepared {
  const char* name;
  const char* sql;
};
constexpr Prepared kStatements[] = {
    {"get_meta", ResultQueries::kGetMeta},
    {"put_meta", ResultQueries::kPutMeta},
    {"insert", ResultQueries::kInsertResult},
    {"find_key", ResultQueries::kFindKey},
    {"keep_best", ResultQueries::kKeepBest},
    {"rank_above", ResultQueries::kRankAbove},
    {"top", ResultQueries::kTop},
    {"count", ResultQueries::kCount},
};

// Seventeen significant digits bring every finite double back unchanged: 0.1 travels as
// 0.10000000000000001 and reads back as the same value.
std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string randomHex(int bytes) {
  std::vector<unsigned char> buffer(static_cast<size_t>(bytes));
  if (RAND_bytes(buffer.data(), bytes) != 1) throw StoreError("no random bytes for the salt");
  std::string out;
  char two[3];
  for (unsigned char b : buffer) {
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

// A result that frees itself; a failed one is thrown as a StoreError.
class Result {
public:
  // A throwing constructor never reaches the destructor, so the failed result is cleared here,
  // after its message is copied. A null result counts as fatal and takes its message from the
  // connection.
  Result(PGresult* r, PGconn* conn, const char* what) : r_(r) {
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      const std::string why = r ? PQresultErrorMessage(r) : PQerrorMessage(conn);
      PQclear(r_);
      throw StoreError(std::string("postgresql: ") + what + ": " + why);
    }
  }
  ~Result() { PQclear(r_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  int rows() const { return PQntuples(r_); }
  std::string text(int row, int column) const { return PQgetvalue(r_, row, column); }
  long long integer(int row, int column) const { return std::strtoll(PQgetvalue(r_, row, column), nullptr, 10); }
  double real(int row, int column) const { return std::strtod(PQgetvalue(r_, row, column), nullptr); }

private:
  PGresult* r_;
};

} // namespace

class PostgresResultStore::Connection {
public:
  explicit Connection(const std::string& conninfo) {
    conn_ = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
      const std::string why = PQerrorMessage(conn_);
      PQfinish(conn_);
      conn_ = nullptr;
      throw StoreError("postgresql: cannot connect: " + why);
    }
  }
  ~Connection() { PQfinish(conn_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Simple statements without parameters, several at once.
  void exec(const char* sql) { Result r(PQexec(conn_, sql), conn_, "statement"); }
  Result run(const char* name, const std::vector<std::string>& params) {
    const char* values[16];
    const int count = static_cast<int>(params.size());
    for (int i = 0; i < count && i < 16; ++i) values[i] = params[static_cast<size_t>(i)].c_str();
    // The null lengths and formats and the final 0 select text both ways, so a parameter ends at
    // its first zero byte and Result parses numbers from strings.
    return Result(PQexecPrepared(conn_, name, count, values, nullptr, nullptr, 0), conn_, name);
  }
  void prepare() {
    // A statement stuck behind a lock answers 500 rather than holding a thread.
    exec("SET statement_timeout = 5000");
    for (const Prepared& s : kStatements) Result r(PQprepare(conn_, s.name, s.sql, 0, nullptr), conn_, s.name);
  }
  // A connection the server dropped is opened again before its next use.
  void heal() {
    // PQstatus only recalls the last known state: a dropped link shows here after a command has
    // failed on it, not before.
    if (PQstatus(conn_) == CONNECTION_OK) return;
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) throw StoreError(std::string("postgresql: ") + PQerrorMessage(conn_));
    // A reset starts a new session, which has neither the timeout nor the prepared statements.
    prepare();
  }

private:
  PGconn* conn_ = nullptr;
};

// A connection of the pool for one request, given back however the request ends.
class PostgresResultStore::Lease {
public:
  explicit Lease(PostgresResultStore& store) : store_(store), connection_(store.acquire()) {}
  ~Lease() { store_.release(connection_); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  Connection* operator->() { return &connection_; }

private:
  PostgresResultStore& store_;
  Connection& connection_;
};

PostgresResultStore::PostgresResultStore(const std::string& conninfo, int connections) : conninfo_(conninfo) {
  if (connections < 1) connections = 1;
  auto first = std::make_unique<Connection>(conninfo);
  // Two servers starting on one database at once would race to make the schema.
  first->exec("SELECT pg_advisory_lock(727327)");
  try {
    first->exec(kSchema);
  } catch (...) {
    first->exec("SELECT pg_advisory_unlock(727327)");
    throw;
  }
  // The lock belongs to the session and this connection stays in the pool, so without the unlock
  // the next server to start would wait for as long as this one runs.
  first->exec("SELECT pg_advisory_unlock(727327)");
  // Preparing needs the tables to exist. It also sets the statement timeout, which would otherwise
  // cut short the wait for the lock above.
  first->prepare();
  first->run("put_meta", {"salt", randomHex(32)});
  // Reads the salt back so the store uses the value the table holds rather than the one just
  // generated.
  Result salt = first->run("get_meta", {"salt"});
  if (salt.rows() != 1) throw StoreError("postgresql: the salt could not be kept");
  salt_ = salt.text(0, 0);
  all_.push_back(std::move(first));
  for (int i = 1; i < connections; ++i) {
    all_.push_back(std::make_unique<Connection>(conninfo));
    all_.back()->prepare();
  }
  for (auto& c : all_) idle_.push_back(c.get());
}

// Defined here because destroying all_ needs the complete Connection type, which the header only
// declares.
PostgresResultStore::~PostgresResultStore() = default;

PostgresResultStore::Connection& PostgresResultStore::acquire() {
  std::unique_lock lock(mutex_);
  if (!available_.wait_for(lock, std::chrono::seconds(5), [&] { return !idle_.empty(); }))
    throw StoreError("postgresql: no connection free within 5 s");
  Connection* c = idle_.back();
  idle_.pop_back();
  // Healing may reconnect, which can be slow, so it runs without the mutex; the connection is
  // already off the idle list, so no other request can take it.
  lock.unlock();
  try {
    c->heal();
  } catch (...) {
    // No Lease exists yet to return the connection, so it goes back here and the pool keeps its
    // size.
    release(*c);
    throw;
  }
  return *c;
}

void PostgresResultStore::release(Connection& connection) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(&connection);
  }
  available_.notify_one();
}

AddOutcome PostgresResultStore::add(const StoredResultRow& row) {
  const mResultPost& r = row.record;
  Lease c(*this);
  c->exec("BEGIN");
  try {
    AddOutcome out;
    std::string stage = std::to_string(r.resu_StageID), mode = std::to_string(r.resu_ModeID);
    std::string score = number(r.resu_Score), device = row.deviceHash;
    {
      Result inserted =
          c->run("insert", {row.key, row.recordHash, row.deviceHash, row.tag, stage, mode,
                            std::to_string(r.resu_Character), number(r.resu_Score), number(r.resu_Kill),
                            number(r.resu_Coin), number(r.resu_DamageTaken), number(r.resu_Playsec), r.resu_TotalPlay});
      // No returned row is taken to mean the key is already stored, which leads to the lookup
      // below.
      if (inserted.rows() == 1) {
        out.id = inserted.integer(0, 0);
        out.created = true;
      }
    }
    if (out.created) {
      c->run("keep_best", {stage, mode, row.deviceHash, score, std::to_string(out.id)});
    } else {
      Result found = c->run("find_key", {row.key});
      if (found.rows() != 1) throw StoreError("postgresql: a known key has no row");
      out.id = found.integer(0, 0);
      out.conflict = found.text(0, 1) != row.recordHash;
      // A repeated key is ranked by the stored result, not the one just sent, even when the hashes
      // differ.
      stage = found.text(0, 2);
      mode = found.text(0, 3);
      score = found.text(0, 4);
      device = found.text(0, 5);
    }
    Result above = c->run("rank_above", {stage, mode, score, device});
    out.rank = above.integer(0, 0) + 1;
    c->exec("COMMIT");
    return out;
  } catch (...) {
    try {
      // Ends the transaction before the Lease returns the connection, or the next request would
      // inherit it aborted.
      c->exec("ROLLBACK");
    } catch (...) {
      // The connection is gone; it is healed on its next use.
    }
    throw;
  }
}

std::vector<TopEntry> PostgresResultStore::top(int stage, int mode, int n) {
  Lease c(*this);
  Result rows = c->run("top", {std::to_string(stage), std::to_string(mode), std::to_string(n)});
  std::vector<TopEntry> entries;
  for (int i = 0; i < rows.rows(); ++i) {
    TopEntry e;
    // The position in the result is the rank, so equal scores still get consecutive ranks.
    e.rank = i + 1;
    e.tag = rows.text(i, 0);
    e.score = rows.real(i, 1);
    e.hero = static_cast<int>(rows.integer(i, 2));
    e.totalplay = rows.text(i, 3);
    e.kills = rows.real(i, 4);
    entries.push_back(std::move(e));
  }
  return entries;
}

long long PostgresResultStore::count() {
  Lease c(*this);
  return c->run("count", {}).integer(0, 0);
}

} // namespace duskrun
