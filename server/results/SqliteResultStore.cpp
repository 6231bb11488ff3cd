/*
 * Keeps results in a SQLite file through one connection and a cache of prepared statements, both
 * guarded by mutex_ once the constructor is done. Posts go from add() into a queue; one of the
 * waiting threads takes the whole queue and writes it through writeBatch() and addOne(), and the
 * others sleep until their job is marked done. top() and count() take the same lock, so they run
 * between batches. A separate thread with its own connection moves the write-ahead log into the
 * file, and the destructor stops it before closing anything.
 */
#include "server/results/SqliteResultStore.h"

#include "server/results/ResultQueries.h"

#include <openssl/rand.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>

namespace duskrun {
namespace {

// Run at each open, hence IF NOT EXISTS. The UNIQUE key on results and the primary key of best are
// what the ON CONFLICT clauses of the queries rely on, so they must change together. The index has
// the order the top list asks for, ties included.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS results (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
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
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE IF NOT EXISTS best (
  stage INTEGER NOT NULL,
  mode INTEGER NOT NULL,
  device_hash TEXT NOT NULL,
  score DOUBLE PRECISION NOT NULL,
  result_id INTEGER NOT NULL,
  PRIMARY KEY (stage, mode, device_hash));
CREATE INDEX IF NOT EXISTS best_by_score ON best (stage, mode, score DESC, result_id);
)";

std::string randomHex(int bytes) {
  std::vector<unsigned char> buffer(static_cast<size_t>(bytes));
  if (RAND_bytes(buffer.data(), bytes) != 1) throw StoreError("no random bytes for the salt");
  std::string out;
  // Room for two hex digits and the terminating zero; 32 bytes give 64 characters.
  char two[3];
  for (unsigned char b : buffer) {
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

} // namespace

// A prepared statement, bound by the $n names the queries use, reset after each use.
class SqliteResultStore::Statement {
public:
  Statement(sqlite3* db, const char* sql) : db_(db), sql_(sql) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
      throw StoreError(std::string("sqlite: cannot prepare: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  const char* sql() const { return sql_; }

  Statement& bind(int n, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text. Callers bind temporaries, such as the new salt,
    // that are gone before step() runs.
    check(sqlite3_bind_text(stmt_, index(n), text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bind(int n, long long value) {
    check(sqlite3_bind_int64(stmt_, index(n), value));
    return *this;
  }
  // Without this overload an int would be ambiguous between long long and double.
  Statement& bind(int n, int value) { return bind(n, static_cast<long long>(value)); }
  Statement& bind(int n, double value) {
    check(sqlite3_bind_double(stmt_, index(n), value));
    return *this;
  }
  // True while there is a row.
  bool step() {
    // Anything but a row or the end is thrown, including a lock still held by another connection
    // after the busy timeout.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
  }
  long long integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  double real(int column) const { return sqlite3_column_double(stmt_, column); }
  std::string text(int column) const {
    // The text is fetched before its length, since fetching may convert the value and change the
    // byte count. NULL becomes an empty string.
    const auto* p = sqlite3_column_text(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
  }
  // sqlite3_reset() alone keeps the bound values, so they are cleared too; a parameter the next
  // use forgets is then NULL, not a leftover. The result of the reset is ignored because step()
  // has already thrown any failure.
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

private:
  // SQLite numbers named parameters by first appearance in the text, so $2 need not be at index 2.
  // Looking up the name keeps the queries' numbering right whatever their order.
  int index(int n) {
    const std::string name = "$" + std::to_string(n);
    const int i = sqlite3_bind_parameter_index(stmt_, name.c_str());
    if (i == 0) throw StoreError("sqlite: no parameter " + name + " in " + sql_);
    return i;
  }
  void check(int rc) {
    if (rc != SQLITE_OK) throw StoreError(std::string("sqlite: cannot bind: ") + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  // Not copied: the text must outlive the statement, and statement() compares this very pointer.
  const char* sql_;
  sqlite3_stmt* stmt_ = nullptr;
};

namespace {

// Resets a statement however its use ends, so the next use starts clean.
class Reset {
public:
  explicit Reset(SqliteResultStore::Statement& statement) : statement_(statement) {}
  ~Reset() { statement_.reset(); }
  Reset(const Reset&) = delete;
  Reset& operator=(const Reset&) = delete;

private:
  SqliteResultStore::Statement& statement_;
};

} // namespace

SqliteResultStore::SqliteResultStore(const std::string& file) {
  // NOMUTEX turns off SQLite's own locking of the connection, so two threads must never use db_ at
  // once; mutex_ sees to that.
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    // A failed open can still leave a handle, which has to be closed. The message is copied first
    // because it belongs to that handle.
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError("sqlite: cannot open " + file + ": " + why);
  }
  // Waits up to 5000 ms for a lock held by another connection before giving up.
  sqlite3_busy_timeout(db_, 5000);
  // Readers never wait for the writer; a commit is durable once the log is synced,
  // which NORMAL does at checkpoints: a power cut may lose the last results, never
  // the file.
  exec("PRAGMA journal_mode = WAL");
  exec("PRAGMA synchronous = NORMAL");
  // Copying the log into the file (and syncing it) is done off the requests' path, by a
  // thread of its own, instead of by whichever post happens to fill the log.
  exec("PRAGMA wal_autocheckpoint = 0");
  exec(kSchema);
  Statement& get = statement(ResultQueries::kGetMeta);
  {
    Reset reset(get);
    get.bind(1, std::string("salt"));
    if (get.step()) salt_ = get.text(0);
  }
  if (salt_.empty()) {
    Statement& put = statement(ResultQueries::kPutMeta);
    Reset reset(put);
    put.bind(1, std::string("salt")).bind(2, randomHex(32));
    put.step();
    // The salt is read back instead of using the value just made: if another process stored one in
    // between, DO NOTHING kept that one, and both must hash with the same salt.
    Reset again(get);
    get.bind(1, std::string("salt"));
    if (get.step()) salt_ = get.text(0);
  }
  if (salt_.empty()) throw StoreError("sqlite: the salt could not be kept");
  // Started last, when the file and its schema exist. The name is captured by value because the
  // caller's string may not live as long as the thread.
  checkpointer_ = std::thread([this, file] { checkpoints(file); });
}

void SqliteResultStore::checkpoints(const std::string& file) {
  sqlite3* own = nullptr;
  if (sqlite3_open_v2(file.c_str(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "duskrun-results: sqlite: no checkpoint connection: %s\n", own ? sqlite3_errmsg(own) : "");
    sqlite3_close(own);
    return;
  }
  sqlite3_busy_timeout(own, 5000);
  std::unique_lock lock(stopMutex_);
  // The lock is held except while sleeping or checkpointing, so a stop set during a checkpoint is
  // seen at this test and one set during the sleep wakes it. Without a stop it runs about once a
  // second.
  while (!stopping_) {
    stopWake_.wait_for(lock, std::chrono::seconds(1));
    lock.unlock();
    // Passive: never waits for a reader or a writer, takes what it can.
    sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
  }
  sqlite3_close(own);
}

SqliteResultStore::~SqliteResultStore() {
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopWake_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
  // Statements must be finalized before the close, which SQLite refuses while any remain.
  statements_.clear();
  sqlite3_close(db_);
}

void SqliteResultStore::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string why = error ? error : "unknown error";
    sqlite3_free(error);
    throw StoreError("sqlite: " + why);
  }
}

SqliteResultStore::Statement& SqliteResultStore::statement(const char* sql) {
  // Compares addresses, not text, so callers must pass the ResultQueries constants. The statements
  // sit behind unique_ptr, so references handed out earlier stay valid when the vector grows.
  for (auto& s : statements_)
    if (s->sql() == sql) return *s;
  statements_.push_back(std::make_unique<Statement>(db_, sql));
  return *statements_.back();
}

std::string SqliteResultStore::salt() { return salt_; }

AddOutcome SqliteResultStore::add(const StoredResultRow& row) {
  // Posts that arrive together are written together: whichever finds no batch under
  // way writes every post waiting, in the order they came, in one transaction. A
  // commit is paid once per batch, and no post waits behind more than one batch.
  Job job{&row, {}, nullptr, false};
  std::unique_lock lock(queueMutex_);
  queue_.push_back(&job);
  // If A is being written when B and C arrive, both wait; the first to wake takes the two
  // together, and the other wakes to find its job done.
  while (!job.done) {
    if (writing_) {
      written_.wait(lock);
      continue;
    }
    writing_ = true;
    std::vector<Job*> batch;
    batch.swap(queue_);
    lock.unlock();
    writeBatch(batch);
    lock.lock();
    writing_ = false;
    for (Job* j : batch) j->done = true;
    written_.notify_all();
  }
  // The failure was caught on whichever thread wrote the batch; here it is thrown to the caller
  // whose post it was.
  if (job.error) std::rethrow_exception(job.error);
  return job.outcome;
}

void SqliteResultStore::writeBatch(const std::vector<Job*>& batch) {
  std::lock_guard lock(mutex_);
  try {
    // IMMEDIATE takes the write lock now, so waiting for another writer happens before any row is
    // touched.
    exec("BEGIN IMMEDIATE");
  } catch (...) {
    for (Job* j : batch) j->error = std::current_exception();
    return;
  }
  for (Job* j : batch) {
    // A post that fails takes back only its own changes.
    exec("SAVEPOINT post");
    try {
      j->outcome = addOne(*j->row);
      exec("RELEASE post");
    } catch (...) {
      j->error = std::current_exception();
      // ROLLBACK TO undoes the changes but leaves the savepoint open, so it is released as well.
      // The raw call is used because exec() would throw out of this handler.
      sqlite3_exec(db_, "ROLLBACK TO post; RELEASE post", nullptr, nullptr, nullptr);
    }
  }
  try {
    exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // Nothing was kept, so even posts that had an outcome must fail.
    for (Job* j : batch) j->error = std::current_exception();
  }
}

AddOutcome SqliteResultStore::addOne(const StoredResultRow& row) {
  const mResultPost& r = row.record;
  AddOutcome out;
  double score = r.resu_Score;
  std::string device = row.deviceHash;
  Statement& insert = statement(ResultQueries::kInsertResult);
  {
    Reset reset(insert);
    insert.bind(1, row.key).bind(2, row.recordHash).bind(3, row.deviceHash).bind(4, row.tag);
    insert.bind(5, r.resu_StageID).bind(6, r.resu_ModeID).bind(7, r.resu_Character).bind(8, r.resu_Score);
    insert.bind(9, r.resu_Kill).bind(10, r.resu_Coin).bind(11, r.resu_DamageTaken).bind(12, r.resu_Playsec);
    insert.bind(13, r.resu_TotalPlay);
    // DO NOTHING returns no row for a known key, so a row here means the result is new.
    if (insert.step()) {
      out.id = insert.integer(0);
      out.created = true;
    }
  }
  int stage = r.resu_StageID, mode = r.resu_ModeID;
  if (out.created) {
    Statement& best = statement(ResultQueries::kKeepBest);
    Reset reset(best);
    best.bind(1, stage).bind(2, mode).bind(3, row.deviceHash).bind(4, r.resu_Score).bind(5, out.id);
    best.step();
  } else {
    Statement& find = statement(ResultQueries::kFindKey);
    Reset reset(find);
    find.bind(1, row.key);
    if (!find.step()) throw StoreError("sqlite: a known key has no row");
    out.id = find.integer(0);
    out.conflict = find.text(1) != row.recordHash;
    // For a known key the rank is worked out from the stored result, not from what was posted now.
    stage = static_cast<int>(find.integer(2));
    mode = static_cast<int>(find.integer(3));
    score = find.real(4);
    device = find.text(5);
  }
  Statement& rank = statement(ResultQueries::kRankAbove);
  Reset reset(rank);
  rank.bind(1, stage).bind(2, mode).bind(3, score).bind(4, device);
  rank.step();
  // With other devices' bests at 900, 700 and 700, a score of 700 has one above it and ranks 2;
  // ties share a rank. The device's own best is left out of the count.
  out.rank = rank.integer(0) + 1;
  return out;
}

std::vector<TopEntry> SqliteResultStore::top(int stage, int mode, int n) {
  std::lock_guard lock(mutex_);
  Statement& top = statement(ResultQueries::kTop);
  Reset reset(top);
  top.bind(1, stage).bind(2, mode).bind(3, n);
  std::vector<TopEntry> entries;
  while (top.step()) {
    TopEntry e;
    // The rank is the place in the list, so ties get successive numbers here: 900, 700, 700 are 1,
    // 2 and 3.
    e.rank = static_cast<long long>(entries.size()) + 1;
    e.tag = top.text(0);
    e.score = top.real(1);
    e.hero = static_cast<int>(top.integer(2));
    e.totalplay = top.text(3);
    e.kills = top.real(4);
    entries.push_back(std::move(e));
  }
  return entries;
}

long long SqliteResultStore::count() {
  std::lock_guard lock(mutex_);
  Statement& count = statement(ResultQueries::kCount);
  Reset reset(count);
  count.step();
  return count.integer(0);
}

} // namespace duskrun
