/*
 * Sends each line to one replaceable sink, with a single mutex covering both the call and the
 * swap. LogCapture installs itself as the sink and puts the previous one back when destroyed, so
 * nested captures must end in reverse order.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace duskrun {
namespace {

const char* levelName(LogLevel level) {
  switch (level) {
  case LogLevel::Info: return "info";
  case LogLevel::Warning: return "warning";
  case LogLevel::Error: return "error";
  }
  return "?";
}

void stderrSink(LogLevel level, std::string_view message) {
  // A string_view need not end in a null, so the length is passed as the precision.
  std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()), message.data());
}

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}
LogSink& currentSink() {
  static LogSink sink = stderrSink;
  return sink;
}

} // namespace

void logLine(LogLevel level, std::string_view message) {
  // The upload worker thread logs too, so the sink is guarded.
  std::lock_guard lock(sinkMutex());
  // The lock is held while the sink runs, so a sink must not log or swap sinks itself.
  currentSink()(level, message);
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  LogSink previous = std::move(currentSink());
  // An empty sink selects stderr.
  currentSink() = sink ? std::move(sink) : LogSink(stderrSink);
  return previous;
}

LogCapture::LogCapture() {
  previous_ = setLogSink([this](LogLevel level, std::string_view message) {
    text_ += levelName(level);
    text_ += ": ";
    text_ += message;
    text_ += '\n';
  });
}

LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

} // namespace duskrun
