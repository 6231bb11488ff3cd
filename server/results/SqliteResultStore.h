#pragma once
// Results in one SQLite file: write-ahead logging so readers never wait for a writer,
// and one connection behind a lock, which one machine's traffic never outgrows.
#include "server/results/ResultStore.h"

#include <memory>
#include <mutex>
#include <string>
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
  void exec(const char* sql);
  Statement& statement(const char* sql);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::vector<std::unique_ptr<Statement>> statements_;
  std::string salt_;
};

} // namespace duskrun
