#pragma once
// Whole-file reads and writes. Every file the player would miss is written through
// writeFileAtomic, so a crash or a full disk mid-write leaves the old file whole.
#include <filesystem>
#include <optional>
#include <string>

namespace duskrun {

// The whole file, or nothing when it does not exist or cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

// Writes to a file beside the target, flushes it to disk, then renames it over the
// target. Creates missing parent folders. Returns false (and logs why) on failure,
// in which case the old file is untouched. New files are private to the player
// unless `mode` says otherwise (content tools write world-readable files).
bool writeFileAtomic(const std::filesystem::path& path, const std::string& contents, unsigned mode = 0600);

} // namespace duskrun
