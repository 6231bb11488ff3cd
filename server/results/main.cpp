// duskrun-results: the result server the game posts finished stages to.
//
//   duskrun-results [--bind ADDRESS] [--port N] [--db sqlite:FILE | --db postgresql://...]
//                   [--rate-limit N] [--threads N] [--max-seconds S]
//
// Prints "listening on http://ADDRESS:PORT" once it takes requests (--port 0 picks a
// free port, so scripts read it from there), and stops on SIGINT, SIGTERM or after
// --max-seconds.
#include "server/results/ResultServer.h"
#include "server/results/ResultStore.h"

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>
#include <time.h>

namespace {

// The usage text repeats these defaults, so change both together. A maxSeconds of 0 means no time
// limit.
struct Options {
  std::string bind = "127.0.0.1";
  int port = 8080;
  std::string db = "sqlite:duskrun-results.db";
  int rateLimit = 30;
  int threads = 32;
  double maxSeconds = 0;
};

const char* kUsage = R"(usage: duskrun-results [options]
  --bind ADDRESS     address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)
  --port N           port (default 8080; 0 picks a free one, printed at start)
  --db DATABASE      sqlite:FILE (default sqlite:duskrun-results.db) or postgresql://user@host:port/database
  --rate-limit N     posts a minute per client address (default 30; 0 for none)
  --threads N        requests served at once, and database connections (default 32)
  --max-seconds S    stop after S seconds (default: run until SIGINT or SIGTERM)
)";

// The whole text must be a number: "80x" stops at the x and is refused.
template <typename T> bool number(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// No options with an empty error means --help was asked for; with a text it means bad usage. An
// option given twice keeps its last value.
std::optional<Options> parse(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      error.clear();
      return std::nullopt;
    }
    // Every option except --help takes a value, so this is checked before the name; an unknown
    // option in last place is reported as needing one.
    if (i + 1 >= argc) {
      error = arg + " needs a value";
      return std::nullopt;
    }
    const std::string value = argv[++i];
    if (arg == "--bind")
      o.bind = value;
    else if (arg == "--db")
      o.db = value;
    else if (arg == "--port") {
      if (!number(value, o.port) || o.port < 0 || o.port > 65535) {
        error = "--port needs a number from 0 to 65535";
        return std::nullopt;
      }
    } else if (arg == "--rate-limit") {
      if (!number(value, o.rateLimit) || o.rateLimit < 0) {
        error = "--rate-limit needs a whole number from 0";
        return std::nullopt;
      }
    } else if (arg == "--threads") {
      if (!number(value, o.threads) || o.threads < 1 || o.threads > 1024) {
        error = "--threads needs a number from 1 to 1024";
        return std::nullopt;
      }
    } else if (arg == "--max-seconds") {
      if (!number(value, o.maxSeconds) || o.maxSeconds < 0) {
        error = "--max-seconds needs a number from 0";
        return std::nullopt;
      }
    } else {
      error = "unknown option " + arg;
      return std::nullopt;
    }
  }
  return o;
}

} // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = parse(argc, argv, error);
  if (!options) {
    if (!error.empty()) std::cerr << "duskrun-results: " << error << "\n";
    std::cerr << kUsage;
    return error.empty() ? 0 : 2;
  }
  // Signals are waited for on a thread of their own; every other thread leaves them be.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must come before the store is opened: new threads inherit this mask, and the store may start
  // one. A thread without it could take SIGINT with its default action and end the process at
  // once.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed then returns an error instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  // Declared before the server, which holds a reference to it, so it is destroyed after the
  // server.
  std::unique_ptr<duskrun::ResultStore> store;
  try {
    store = duskrun::ResultStore::open(options->db, options->threads);
  } catch (const std::exception& e) {
    std::cerr << "duskrun-results: " << e.what() << "\n";
    return 1;
  }
  duskrun::ResultServer server(*store, options->rateLimit, options->threads);
  const int port = server.bind(options->bind, options->port);
  if (port <= 0) {
    std::cerr << "duskrun-results: cannot listen on " << options->bind << ":" << options->port << "\n";
    return 1;
  }
  // A PostgreSQL URL can contain a password, so only the kind of database is printed.
  const std::string where = options->db.rfind("sqlite:", 0) == 0 ? options->db : "postgresql";
  // The socket is already listening, so clients that connect on reading this line wait in its
  // queue until run() accepts them. The flush matters when the output is a pipe.
  std::cout << "duskrun-results: listening on http://" << options->bind << ":" << port << " (" << where << ")"
            << std::endl;

  std::atomic<bool> finished = false;
  std::thread watcher([&] {
    const auto start = std::chrono::steady_clock::now();
    // 100,000,000 ns is a tenth of a second: how late the time limit or `finished` may be noticed.
    // A signal ends the wait at once.
    timespec tick{0, 100 * 1000 * 1000};
    while (!finished) {
      if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) break;
      if (options->maxSeconds > 0 &&
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= options->maxSeconds)
        break;
    }
    server.stop();
  });
  const bool served = server.run();
  // If run() returns on its own, this lets the watcher leave its loop; otherwise join() could wait
  // for a signal that never comes.
  finished = true;
  watcher.join();
  std::cout << "duskrun-results: stopped" << std::endl;
  return served ? 0 : 1;
}
