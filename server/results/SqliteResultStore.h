#pragma once
// Results in one SQLite file: write-ahead logging so readers never wait for a writer,
// one connection behind a lock, and posts that arrive together written in one
// transaction, which one machine's traffic never outgrows.
#include "server/results/ResultStore.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace duskrun {

class SqliteResultStore : public ResultStore {
public:
  explicit SqliteResultStore(const std::string& file);
  ~SqliteResultStore() override;
  SqliteResultStore(const SqliteResultStore&) = delete;
  SqliteResultStore& operator=(const SqliteResultStore&) = delete;

  std::string salt() override;
  AddOutcome add(const StoredResultRow& row) override;
  std::vector<TopEntry> top(int stage, int mode, int n) override;
  long long count() override;

  // A prepared statement of this store (defined beside the store).
  class Statement;

private:
  struct Job {
    const StoredResultRow* row;
    AddOutcome outcome;
    std::exception_ptr error;
    bool done;
  };
  void writeBatch(const std::vector<Job*>& batch);
  AddOutcome addOne(const StoredResultRow& row);
  void exec(const char* sql);
  void checkpoints(const std::string& file);
  Statement& statement(const char* sql);

  // The connection.
  std::mutex mutex_;
  // The posts waiting for the next batch, and whether one is being written.
  std::mutex queueMutex_;
  std::condition_variable written_;
  std::vector<Job*> queue_;
  bool writing_ = false;
  sqlite3* db_ = nullptr;
  std::vector<std::unique_ptr<Statement>> statements_;
  std::string salt_;
  std::thread checkpointer_;
  std::mutex stopMutex_;
  std::condition_variable stopWake_;
  bool stopping_ = false;
};

} // namespace duskrun
