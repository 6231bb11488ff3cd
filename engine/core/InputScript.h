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

#include <functional>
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

  // Asks `refusal` about every event and reports each it finds fault with (an action
  // or device the game does not have) as "file: field: reason", since a misspelt name
  // would otherwise play nothing and the script test nothing. True when none.
  bool check(const std::function<std::string(const ScriptedInput&)>& refusal, std::vector<std::string>& errors) const;

private:
  std::string file_;
  std::map<long long, std::vector<ScriptedInput>> frames_;
  // Where in the file each event of frames_ came from ("frames[3].press").
  std::map<long long, std::vector<std::string>> places_;
};

// Whoever plays scripted input (the input module's virtual device) registers here.
class ScriptedInputSink {
public:
  virtual ~ScriptedInputSink() = default;
  virtual void apply(const std::vector<ScriptedInput>& events) = 0;
  // Why an event names nothing the sink can play (an unknown action or device), or
  // empty when it is fine.
  virtual std::string refusal(const ScriptedInput& event) const {
    (void)event;
    return {};
  }
  static ScriptedInputSink* current();
  static void setCurrent(ScriptedInputSink* sink);
};

} // namespace duskrun
