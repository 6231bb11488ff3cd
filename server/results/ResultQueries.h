#pragma once
// The statements both stores run, word for word: SQLite takes the same $1, $2 ...
// placeholders PostgreSQL does. Only the schema differs, in the stores' own files.
namespace duskrun::ResultQueries {

inline constexpr const char* kGetMeta = "SELECT value FROM meta WHERE name = $1";
inline constexpr const char* kPutMeta = "INSERT INTO meta (name, value) VALUES ($1, $2) ON CONFLICT (name) DO NOTHING";

inline constexpr const char* kInsertResult =
    "INSERT INTO results (result_key, record_hash, device_hash, tag, stage, mode, hero, score, kills, coin, damage,"
    " playsec, totalplay) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)"
    " ON CONFLICT (result_key) DO NOTHING RETURNING id";
inline constexpr const char* kFindKey =
    "SELECT id, record_hash, stage, mode, score, device_hash FROM results WHERE result_key = $1";
// A device's best only ever rises; a tie keeps the earlier result.
inline constexpr const char* kKeepBest =
    "INSERT INTO best (stage, mode, device_hash, score, result_id) VALUES ($1, $2, $3, $4, $5)"
    " ON CONFLICT (stage, mode, device_hash) DO UPDATE SET score = excluded.score, result_id = excluded.result_id"
    " WHERE best.score < excluded.score";
inline constexpr const char* kRankAbove =
    "SELECT COUNT(*) FROM best WHERE stage = $1 AND mode = $2 AND score > $3 AND device_hash <> $4";
inline constexpr const char* kTop =
    "SELECT r.tag, b.score, r.hero, r.totalplay, r.kills FROM best b JOIN results r ON r.id = b.result_id"
    " WHERE b.stage = $1 AND b.mode = $2 ORDER BY b.score DESC, b.result_id ASC LIMIT $3";
inline constexpr const char* kCount = "SELECT COUNT(*) FROM results";

} // namespace duskrun::ResultQueries
