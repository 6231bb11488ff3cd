/*
 * Turns the database text into a store by its prefix: SQLite for a file, PostgreSQL with the
 * connection count passed on, and a StoreError for text that fits neither.
 */
#include "server/results/ResultStore.h"

#include "server/results/PostgresResultStore.h"
#include "server/results/SqliteResultStore.h"

namespace duskrun {

std::unique_ptr<ResultStore> ResultStore::open(const std::string& db, int connections) {
  // Searching back from position 0 can only match at the start, so this is a prefix test.
  if (db.rfind("sqlite:", 0) == 0) {
    const std::string file = db.substr(7);
    if (file.empty()) throw StoreError("--db sqlite: needs a file name (sqlite:results.db)");
    return std::make_unique<SqliteResultStore>(file);
  }
  if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0)
    return std::make_unique<PostgresResultStore>(db, connections);
  throw StoreError("--db must be sqlite:FILE or postgresql://...; not \"" + db + "\"");
}

} // namespace duskrun
