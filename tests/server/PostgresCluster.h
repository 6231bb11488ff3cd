/*
 * Starts a private PostgreSQL server in its constructor and hands out URLs for databases made on
 * it. The constructor finds the binaries, makes a folder, runs initdb to its end, starts postgres
 * and polls it until it answers; a step that fails puts a reason in error_ and skips the rest, so
 * callers check ok() before they use url() or createDatabase(). Both programs run through
 * ChildProcess and write to one log, whose text goes into the error. The destructor stops the
 * server before it deletes the folder the server works in.
 */
#pragma once
// A throwaway PostgreSQL cluster: initdb in a temporary folder, the server on a free
// loopback port, as an unprivileged user when we are root; removed on destruction.
#include "tests/server/ChildProcess.h"

#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace duskrun::testing {

// A port nothing listens on right now.
inline int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  // sin_port stays 0, which lets bind pick an unused port; getsockname then reads the choice back
  // into `at`.
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
  socklen_t length = sizeof at;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
  ::close(fd);
  return ntohs(at.sin_port);
}

class PostgresCluster {
public:
  // The folder of initdb and postgres: the newest of Debian's versions, else the PATH.
  static std::filesystem::path binaries() {
    namespace fs = std::filesystem;
    // With an error code, a missing directory gives an empty range instead of an exception, and
    // the search moves on to the PATH.
    std::error_code ec;
    std::vector<fs::path> found;
    for (const auto& version : fs::directory_iterator("/usr/lib/postgresql", ec))
      if (fs::exists(version.path() / "bin" / "initdb") && fs::exists(version.path() / "bin" / "postgres"))
        found.push_back(version.path() / "bin");
    // Compares the version folder as a number: for .../9/bin and .../16/bin it sees 9 and 16,
    // while as text "9" would sort last.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
      return std::atoi(a.parent_path().filename().c_str()) < std::atoi(b.parent_path().filename().c_str());
    });
    if (!found.empty()) return found.back();
    if (const char* path = std::getenv("PATH")) {
      std::stringstream list(path);
      std::string dir;
      while (std::getline(list, dir, ':'))
        if (fs::exists(fs::path(dir) / "initdb") && fs::exists(fs::path(dir) / "postgres")) return dir;
    }
    return {};
  }

  // `durable`: keep PostgreSQL's fsync and synchronous commits (for measurements);
  // tests turn them off for speed.
  explicit PostgresCluster(bool durable = false) {
    namespace fs = std::filesystem;
    const fs::path bin = binaries();
    if (bin.empty()) {
      error_ = "no PostgreSQL binaries (initdb, postgres)";
      return;
    }
    std::string pattern = (fs::temp_directory_path() / "duskrun-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      error_ = "cannot make a temporary folder";
      return;
    }
    folder_ = pattern;
    const fs::path data = folder_ / "data";
    const std::string log = (folder_ / "log.txt").string();
    // mkdtemp makes the folder for its owner alone, here root, so it has to change hands before
    // initdb can create data in it as user_.
    if (::geteuid() == 0) {
      user_ = ::getpwnam("postgres") ? "postgres" : "nobody";
      const passwd* pw = ::getpwnam(user_.c_str());
      if (!pw || ::chown(folder_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
        error_ = "cannot hand " + folder_.string() + " to " + user_;
        return;
      }
    }
    {
      ChildProcess initdb(
          {(bin / "initdb").string(), "-D", data.string(), "-U", "duskrun", "-A", "trust", "-E", "UTF8", "--no-sync"},
          log, user_, folder_.string());
      // Draining the output keeps initdb from blocking on a full pipe; the loop ends when the
      // output closes or a line takes over 60 s.
      while (initdb.readLine(std::chrono::seconds(60))) {
      }
      // Signal 0 delivers nothing, so stop() just waits for initdb to exit and returns its raw
      // wait status.
      const int status = initdb.stop(0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error_ = "initdb failed: " + readLog();
        return;
      }
    }
    port_ = freePort();
    std::vector<std::string> args = {(bin / "postgres").string(),  "-D", data.string(),        "-p",
                                     std::to_string(port_),        "-k", folder_.string(),     "-c",
                                     "listen_addresses=127.0.0.1", "-c", "max_connections=300"};
    if (!durable)
      for (const char* setting : {"fsync=off", "synchronous_commit=off", "full_page_writes=off"}) {
        args.push_back("-c");
        args.push_back(setting);
      }
    server_ = std::make_unique<ChildProcess>(args, log, user_, folder_.string());
    const std::string ping = "host=127.0.0.1 port=" + std::to_string(port_) + " user=duskrun dbname=postgres";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // PQping also reports a server that is still starting up, so anything but OK means another try
    // in 20 ms. running() ends the wait early when postgres has already exited.
    while (PQping(ping.c_str()) != PQPING_OK) {
      if (!server_->running() || std::chrono::steady_clock::now() > end) {
        error_ = "postgres did not start: " + readLog();
        server_.reset();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~PostgresCluster() {
    // A fast shutdown: every connection is ended, nothing is kept anyway.
    if (server_) server_->stop(SIGINT);
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  bool ok() const { return error_.empty() && server_; }
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  std::string url(const std::string& database) const {
    return "postgresql://duskrun@127.0.0.1:" + std::to_string(port_) + "/" + database;
  }
  // A new empty database; false (with the reason in error) when it cannot be made.
  bool createDatabase(const std::string& name, std::string& why) const {
    // CREATE DATABASE needs a connection to an existing database. The name goes in unquoted, so it
    // must be a plain lower-case identifier: PostgreSQL folds capitals, but url() keeps them.
    PGconn* conn = PQconnectdb(url("postgres").c_str());
    bool made = PQstatus(conn) == CONNECTION_OK;
    if (made) {
      PGresult* r = PQexec(conn, ("CREATE DATABASE " + name).c_str());
      made = PQresultStatus(r) == PGRES_COMMAND_OK;
      // The message belongs to the result and has to be copied before PQclear.
      if (!made) why = PQresultErrorMessage(r);
      PQclear(r);
    } else {
      why = PQerrorMessage(conn);
    }
    PQfinish(conn);
    return made;
  }

private:
  std::string readLog() const {
    std::ifstream in(folder_ / "log.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path folder_;
  std::string user_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> server_;
  std::string error_;
};

} // namespace duskrun::testing
