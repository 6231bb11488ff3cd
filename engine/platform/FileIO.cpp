/*
 * Reads whole files, and replaces them so that a reader finds either the old contents or the new.
 * writeFileAtomic keeps a fixed order: create a temporary file beside the target, write, flush,
 * close, rename over the target, then flush the folder. A failure up to and including the rename
 * removes the temporary file and leaves the target alone. The hook, consulted through ask(),
 * supplies errno values, so injected faults take the same path as real ones.
 */
#include "engine/platform/FileIO.h"

#include "engine/core/Log.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace duskrun {

namespace {

// targetOfTemporaryName searches for this mark and suffix length, so names made before a change
// here would no longer be recognised.
constexpr const char* kTemporaryMark = ".tmp-";
constexpr size_t kSuffixLength = 6;

FileCallHook& hook() {
  static FileCallHook h;
  return h;
}

// 0 to go ahead, else the errno the call fails with.
int ask(FileCall call, const std::filesystem::path& path) {
  const FileCallHook& h = hook();
  return h ? h(call, path) : 0;
}

bool isSuffixCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Different in every process and on every call: two writers forked from one parent
// must not draw the same names.
std::string freshSuffix() {
  static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<std::uint64_t> counter{0};
  // The pid separates a forked child from its parent; the counter separates calls within one
  // process even when the clock has not moved.
  std::seed_seq seed{static_cast<std::uint64_t>(::getpid()), counter.fetch_add(1),
                     static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
                     static_cast<std::uint64_t>(std::random_device{}())};
  std::mt19937 draw(seed);
  std::string suffix;
  // sizeof counts the closing NUL, hence the minus one: the index runs from 0 to 61.
  for (size_t i = 0; i < kSuffixLength; ++i) suffix += alphabet[draw() % (sizeof alphabet - 1)];
  return suffix;
}

// write() may take fewer bytes than offered, so the loop advances by what was taken: of 100 bytes,
// a write of 60 leaves 40 for the next round. The hook is asked before each round, so a fault can
// strike midway. Empty contents succeed without a write.
bool writeAll(int fd, const std::string& contents, const std::filesystem::path& path) {
  const char* data = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    if (const int fault = ask(FileCall::Write, path)) {
      errno = fault;
      return false;
    }
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

// The rename is sure to outlast a power cut only once the folder itself is flushed. A failure here
// goes unreported, as the new file is already in place.
void syncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// A new, empty file beside `target`, made exclusively: O_EXCL refuses any name that
// exists, a link included, so nothing planted there is ever opened.
int createTemporary(const std::filesystem::path& target, unsigned mode, std::filesystem::path& name) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    name = target.string() + kTemporaryMark + freshSuffix();
    if (const int fault = ask(FileCall::CreateTemporary, name)) {
      errno = fault;
      return -1;
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    // Only a name already taken is worth another draw; other errors return at once, with errno
    // left for the caller to report.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

} // namespace

void setFileCallHook(FileCallHook h) { hook() = std::move(h); }

std::optional<std::string> readFile(const std::filesystem::path& path, std::string* error) {
  const auto fail = [&](std::string why) -> std::optional<std::string> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno == ENOENT ? "there is no such file" : std::strerror(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    // info starts zeroed, so after a failed fstat this is false and errno gives the reason; errno
    // is copied because close() may change it.
    const bool folder = S_ISDIR(info.st_mode);
    const int why = errno;
    ::close(fd);
    return fail(folder ? "it is a folder, not a file" : std::strerror(why));
  }
  std::string contents;
  // The size is only a hint for the allocation; the loop below reads until end of file whatever
  // was reported.
  if (S_ISREG(info.st_mode) && info.st_size > 0) contents.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int why = errno;
      ::close(fd);
      return fail(std::strerror(why));
    }
    if (n == 0) break;
    contents.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return contents;
}

bool writeFileAtomic(const std::filesystem::path& path, const std::string& contents, unsigned mode) {
  std::error_code ec;
  const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    logError("cannot create folder ", folder.string(), ": ", ec.message());
    return false;
  }
  std::filesystem::path temp;
  const int fd = createTemporary(path, mode, temp);
  if (fd < 0) {
    logError("cannot write ", path.string(), ": cannot create a temporary file beside it: ", std::strerror(errno));
    return false;
  }
  // Exactly the mode asked for, whatever the umask.
  ::fchmod(fd, static_cast<mode_t>(mode));
  bool ok = writeAll(fd, contents, temp);
  if (ok) {
    if (const int fault = ask(FileCall::Flush, temp)) {
      errno = fault;
      ok = false;
    } else {
      ok = ::fsync(fd) == 0;
    }
  }
  // Copied before the close, which may change errno. A close failure replaces it only when all
  // went well until then, so the log names the first cause.
  int writeErrno = errno;
  if (const int fault = ask(FileCall::Close, temp)) {
    ::close(fd);
    if (ok) writeErrno = fault;
    ok = false;
  } else if (::close(fd) != 0 && ok) {
    writeErrno = errno;
    ok = false;
  }
  if (!ok) {
    logError("cannot write ", temp.string(), ": ", std::strerror(writeErrno));
    removeFile(temp);
    return false;
  }
  std::string why;
  if (!renameFile(temp, path, &why)) {
    logError("cannot replace ", path.string(), ": ", why);
    removeFile(temp);
    return false;
  }
  syncFolder(folder);
  return true;
}

bool renameFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error) {
  int fault = ask(FileCall::Rename, to);
  if (!fault && ::rename(from.c_str(), to.c_str()) != 0) fault = errno;
  if (fault && error) *error = std::strerror(fault);
  return fault == 0;
}

std::optional<std::filesystem::path> linkBeside(const std::filesystem::path& existing,
                                                const std::filesystem::path& besides, std::string* error) {
  int fault = 0;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::filesystem::path name = besides.string() + kTemporaryMark + freshSuffix();
    fault = ask(FileCall::Link, name);
    // linkat without AT_SYMLINK_FOLLOW names the link itself when `existing` is one.
    if (!fault && ::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, name.c_str(), 0) == 0) return name;
    if (!fault) fault = errno;
    // A taken name gets a fresh draw, up to 16 in all; another failure would only repeat. fault
    // keeps the last errno for the message.
    if (fault != EEXIST) break;
  }
  if (error) *error = std::strerror(fault);
  return std::nullopt;
}

bool removeFile(const std::filesystem::path& path) {
  if (ask(FileCall::Remove, path)) return false;
  // A file that was already absent counts as removed.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::optional<std::string> targetOfTemporaryName(const std::string& name) {
  if (name.size() > 4 && name.ends_with(".tmp")) return name.substr(0, name.size() - 4);
  const size_t mark = std::strlen(kTemporaryMark);
  // At least one character must stand before the mark, so names of 11 characters or fewer are
  // refused.
  if (name.size() <= mark + kSuffixLength) return std::nullopt;
  // For "save.bin.tmp-Ab12Cd", 19 characters, this is 19 - 6 - 5 = 8: the mark fills positions 8
  // to 12, the suffix the rest, and the first 8 characters are the answer.
  const size_t at = name.size() - kSuffixLength - mark;
  if (name.compare(at, mark, kTemporaryMark) != 0) return std::nullopt;
  for (size_t i = at + mark; i < name.size(); ++i)
    if (!isSuffixCharacter(name[i])) return std::nullopt;
  return name.substr(0, at);
}

} // namespace duskrun
