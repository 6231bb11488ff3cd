#include "engine/platform/FileIO.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace duskrun {

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return buffer.str();
}

namespace {

bool writeAll(int fd, const std::string& contents) {
  const char* data = contents.data();
  size_t left = contents.size();
  while (left > 0) {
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

void syncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

} // namespace

bool writeFileAtomic(const std::filesystem::path& path, const std::string& contents, unsigned mode) {
  std::error_code ec;
  const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    logError("cannot create folder ", folder.string(), ": ", ec.message());
    return false;
  }
  const auto temp = std::filesystem::path(path.string() + ".tmp");
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    logError("cannot write ", temp.string(), ": ", std::strerror(errno));
    return false;
  }
  bool ok = writeAll(fd, contents) && ::fsync(fd) == 0;
  const int writeErrno = errno;
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    logError("cannot write ", temp.string(), ": ", std::strerror(writeErrno));
    std::filesystem::remove(temp, ec);
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    logError("cannot replace ", path.string(), ": ", std::strerror(errno));
    std::filesystem::remove(temp, ec);
    return false;
  }
  syncFolder(folder);
  return true;
}

} // namespace duskrun
