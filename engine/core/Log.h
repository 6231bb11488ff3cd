#pragma once
// Plain log lines. The game never throws failures at the player: it writes a line
// here and goes on. Tests swap the sink to read what was said.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace duskrun {

enum class LogLevel { Info, Warning, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

void logLine(LogLevel level, std::string_view message);

// Replaces the sink (stderr by default) and returns the previous one.
LogSink setLogSink(LogSink sink);

// Streams every argument into one line: logInfo("loaded ", path, " in ", ms, " ms").
template <typename... Args> std::string concat(const Args&... args) {
  std::ostringstream out;
  (out << ... << args);
  return out.str();
}
template <typename... Args> void logInfo(const Args&... args) { logLine(LogLevel::Info, concat(args...)); }
template <typename... Args> void logWarning(const Args&... args) { logLine(LogLevel::Warning, concat(args...)); }
template <typename... Args> void logError(const Args&... args) { logLine(LogLevel::Error, concat(args...)); }

// Collects log lines for the lifetime of the object; for tests.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::string& text() const { return text_; }
  bool contains(std::string_view part) const { return text_.find(part) != std::string::npos; }
  void clear() { text_.clear(); }

private:
  std::string text_;
  LogSink previous_;
};

} // namespace duskrun
