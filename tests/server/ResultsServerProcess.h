#pragma once
// duskrun-results run as the program it is, on a port of its own, for tests and the
// load benchmark.
#include "tests/server/ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

namespace duskrun::testing {

class ResultsServerProcess {
public:
  // `port` 0 lets the server pick one and reads it from what it prints.
  ResultsServerProcess(const std::string& program, const std::string& db, int port = 0,
                       std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {program, "--port", std::to_string(port), "--db", db,
                                     // A test that dies never leaves the server behind for long.
                                     "--max-seconds", "300"};
    args.insert(args.end(), extra.begin(), extra.end());
    process_ = std::make_unique<ChildProcess>(args);
    if (const auto line = process_->readLine()) {
      const std::string marker = "listening on http://127.0.0.1:";
      if (const size_t at = line->find(marker); at != std::string::npos)
        port_ = std::atoi(line->c_str() + at + marker.size());
      else
        error_ = *line;
    } else {
      error_ = "duskrun-results said nothing";
    }
  }
  bool ok() const { return port_ > 0; }
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  bool running() { return process_->running(); }
  // Stops it as an operator would (SIGTERM); true when it ended cleanly.
  bool stop() {
    const int status = process_->stop(SIGTERM);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

private:
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
  std::string error_;
};

} // namespace duskrun::testing
