#pragma once
// Where the result server keeps results: one small interface, SQLite on one machine
// or PostgreSQL for a deployment that outgrows it, with the same queries on both.
// Every operation is safe to call from many threads at once; a failure of the
// database is thrown as StoreError (the server answers 500).
#include "save/mResultPost.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace duskrun {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One result as stored. The device is only ever known by its salted hash and the
// short tag shown in the top list: the id the game sent is not kept.
struct StoredResultRow {
  std::string key;
  std::string recordHash;
  std::string deviceHash;
  std::string tag;
  mResultPost record;
};

struct AddOutcome {
  long long id = 0;
  // 1 + the devices whose best on the stage and difficulty is higher.
  long long rank = 0;
  // False when the key was known: the result was kept by an earlier post.
  bool created = false;
  // The key was known with another result.
  bool conflict = false;
};

struct TopEntry {
  long long rank = 0;
  std::string tag;
  double score = 0;
  int hero = 0;
  std::string totalplay;
  double kills = 0;
};

class ResultStore {
public:
  virtual ~ResultStore() = default;
  // The secret mixed into device hashes, made on the first start and kept in the store.
  virtual std::string salt() = 0;
  // Keeps the result unless its key is known; also keeps its device's best.
  virtual AddOutcome add(const StoredResultRow& row) = 0;
  // The best result of each device on the stage and difficulty, highest first.
  virtual std::vector<TopEntry> top(int stage, int mode, int n) = 0;
  virtual long long count() = 0;

  // "sqlite:FILE" or "postgresql://..." (also "postgres://..."); the schema is made on
  // open. `connections` is how many requests may use the database at once.
  static std::unique_ptr<ResultStore> open(const std::string& db, int connections);
};

} // namespace duskrun
