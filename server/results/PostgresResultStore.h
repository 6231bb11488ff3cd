#pragma once
// Results in PostgreSQL through libpq, for a deployment that outgrows one machine: a
// pool of connections, one per request served at once, each with the statements
// prepared once.
#include "server/results/ResultStore.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace duskrun {

class PostgresResultStore : public ResultStore {
public:
  PostgresResultStore(const std::string& conninfo, int connections);
  ~PostgresResultStore() override;
  PostgresResultStore(const PostgresResultStore&) = delete;
  PostgresResultStore& operator=(const PostgresResultStore&) = delete;

  std::string salt() override { return salt_; }
  AddOutcome add(const StoredResultRow& row) override;
  std::vector<TopEntry> top(int stage, int mode, int n) override;
  long long count() override;

  // One connection of the pool (defined beside the store).
  class Connection;

private:
  class Lease;
  Connection& acquire();
  void release(Connection& connection);

  std::string conninfo_;
  std::vector<std::unique_ptr<Connection>> all_;
  std::vector<Connection*> idle_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::string salt_;
};

} // namespace duskrun
