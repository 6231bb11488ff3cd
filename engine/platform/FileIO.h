#pragma once
// Whole-file reads and writes. Every file the player would miss is written through
// writeFileAtomic, so a crash or a full disk mid-write leaves the old file whole.
//
// Nothing here writes through a symbolic link: temporary files are created fresh and
// exclusively under a name of their own, and a link at the target is replaced by the
// rename, never followed.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace duskrun {

// The whole file, or nothing when it does not exist or cannot be read (a folder
// included); `error` then says why.
std::optional<std::string> readFile(const std::filesystem::path& path, std::string* error = nullptr);

// Writes to a fresh temporary file beside the target, flushes it to disk, then renames
// it over the target. Creates missing parent folders. Returns false (and logs why) on
// failure, in which case the old file is untouched and no temporary file is left. New
// files are private to the player unless `mode` says otherwise (content tools write
// world-readable files).
bool writeFileAtomic(const std::filesystem::path& path, const std::string& contents, unsigned mode = 0600);

// Renames `from` over `to`; a link at `to` is replaced, not followed.
bool renameFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error = nullptr);
// A second name for `existing` (a hard link), under a fresh temporary name beside
// `besides`; the name, or nothing (and why).
std::optional<std::filesystem::path> linkBeside(const std::filesystem::path& existing,
                                                const std::filesystem::path& besides, std::string* error = nullptr);
// Removes a file (or a link, never what it points to); true when it is gone.
bool removeFile(const std::filesystem::path& path);

// The file name a temporary file of the calls above stands in for ("save.bin" for
// "save.bin.tmp-Ab12Cd"), or nothing when `name` is no such temporary name. A bare
// ".tmp" ending counts too: older builds wrote those.
std::optional<std::string> targetOfTemporaryName(const std::string& name);

// The seam for tests: every call above that changes the disk asks the hook first,
// naming the call and its file. Returning an errno value makes the call fail with it,
// as a full disk would; 0 lets it go ahead. A hook may also end the process, to stand
// for a crash at that point. Empty: none.
enum class FileCall { CreateTemporary, Write, Flush, Close, Rename, Link, Remove };
using FileCallHook = std::function<int(FileCall call, const std::filesystem::path& path)>;
void setFileCallHook(FileCallHook hook);

} // namespace duskrun
