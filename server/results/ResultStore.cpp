#include "server/results/ResultStore.h"

#include "server/results/PostgresResultStore.h"
#include "server/results/SqliteResultStore.h"

namespace duskrun {

std::unique_ptr<ResultStore> ResultStore::open(const std::string& spec, int connections) {
  if (spec.rfind("sqlite:", 0) == 0) {
    const std::string file = spec.substr(7);
    if (file.empty()) throw StoreError("--db sqlite: needs a file name (sqlite:results.db)");
    return std::make_unique<SqliteResultStore>(file);
  }
  if (spec.rfind("postgresql://", 0) == 0 || spec.rfind("postgres://", 0) == 0)
    return std::make_unique<PostgresResultStore>(spec, connections);
  throw StoreError("--db must be sqlite:FILE or postgresql://...; not \"" + spec + "\"");
}

} // namespace duskrun
