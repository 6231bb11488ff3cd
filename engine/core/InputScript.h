#pragma once
// Input played back by the headless runner: per frame, action presses and
// releases and axis values by action name, fingers down / move / up, and devices
// connected or disconnected. The input module turns these into the events of its
// virtual device.
//
//   {"frames": [
//     {"frame": 10, "press": ["Jump"], "release": ["Attack"], "axis": {"Move": [1, 0]},
//      "fingers": [{"id": 0, "phase": "down", "position": [200, 560]}],
//      "connect": ["Gamepad"], "disconnect": ["Keyboard"]}]}
#include "engine/core/Math.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace duskrun {

struct ScriptedInput {
  enum class Kind { Press, Release, Axis, FingerDown, FingerMove, FingerUp, Connect, Disconnect };
  Kind kind = Kind::Press;
  // Action name for Press / Release / Axis, device name for Connect / Disconnect.
  std::string name;
  Vec2 value{};
  int finger = 0;
};

class InputScript {
public:
  // Reads a script; false (with the reasons in `errors`) when the file is unusable.
  bool load(const std::string& path, std::vector<std::string>& errors);
  bool parse(const std::string& text, const std::string& file, std::vector<std::string>& errors);
  const std::vector<ScriptedInput>& at(long long frame) const;
  long long lastFrame() const { return frames_.empty() ? 0 : frames_.rbegin()->first; }

private:
  std::map<long long, std::vector<ScriptedInput>> frames_;
};

// Whoever plays scripted input (the input module's virtual device) registers here.
class ScriptedInputSink {
public:
  virtual ~ScriptedInputSink() = default;
  virtual void apply(const std::vector<ScriptedInput>& events) = 0;
  static ScriptedInputSink* current();
  static void setCurrent(ScriptedInputSink* sink);
};

} // namespace duskrun
