/*
 * Reads a scripted run of input from JSON and hands it out frame by frame. Loading passes the text
 * to parse, which sorts the events into one list per frame number and, beside it, a list of where
 * in the document each event stood. A later check offers each event to a caller's test and uses
 * those places to report refusals. Problems are collected as texts in the caller's list, and
 * reading goes on past a bad entry so that one pass can report several. The file also holds the
 * pointer to the current input sink.
 */
#include "engine/core/InputScript.h"

#include "engine/core/JsonDepth.h"
#include "engine/core/Log.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace duskrun {

// When the file cannot be opened, the script loaded before stays in place, since only parse clears
// it.
bool InputScript::load(const std::string& path, std::vector<std::string>& errors) {
  std::ifstream in(path);
  if (!in) {
    errors.push_back(path + ": cannot open the input script");
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str(), path, errors);
}

// Adds to errors without clearing it, so success is judged by whether the count grew during this
// call. False does not mean empty: events read before or after a bad entry remain stored.
bool InputScript::parse(const std::string& text, const std::string& file, std::vector<std::string>& errors) {
  frames_.clear();
  places_.clear();
  file_ = file;
  const size_t before = errors.size();
  auto fail = [&](const std::string& where, const std::string& reason) { errors.push_back(file + ": " + where + ": " + reason); };
  // Measured on the raw text, so a document that is too deep is refused before a tree is built
  // from it.
  if (jsonNestingDepth(text) > kMaxContentNesting) {
    fail("(document)", "nested deeper than " + std::to_string(kMaxContentNesting) + " levels");
    return false;
  }
  // The last argument turns exceptions off; broken text then comes back as a discarded value.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    fail("(document)", "not valid JSON");
    return false;
  }
  if (!doc.is_object() || !doc.contains("frames") || !doc["frames"].is_array()) {
    fail("frames", "expected a list of frames");
    return false;
  }
  // Writes to out only when both numbers are there.
  auto readVec = [](const nlohmann::json& j, Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
  };
  // Set to the current frame's list before each use of readNames, which captures this pointer by
  // reference.
  std::vector<std::string>* places = nullptr;
  auto readNames = [&](const nlohmann::json& entry, const char* key, ScriptedInput::Kind kind,
                       std::vector<ScriptedInput>& out, const std::string& where) {
    if (!entry.contains(key)) return;
    const auto& list = entry[key];
    if (!list.is_array()) return fail(where + "." + key, "expected a list of names");
    for (const auto& n : list) {
      if (!n.is_string()) {
        fail(where + "." + key, "expected a name");
        continue;
      }
      // Each event goes in together with its place, here and below, because check pairs the two
      // lists by index.
      out.push_back({kind, n.get<std::string>(), {}, 0});
      places->push_back(where + "." + key);
    }
  };
  const auto& frames = doc["frames"];
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto& entry = frames[i];
    const std::string where = "frames[" + std::to_string(i) + "]";
    // The order of the tests matters: the number is fetched only once it is known to be there and
    // to be an integer.
    if (!entry.is_object() || !entry.contains("frame") || !entry["frame"].is_number_integer() ||
        entry["frame"].get<long long>() < 1) {
      fail(where + ".frame", "expected a frame number from 1");
      continue;
    }
    // Entries with the same frame number add to one list. Within an entry the events follow the
    // order of the code below (press, release, connect, disconnect, axis, fingers), not the order
    // of the keys in the file.
    auto& out = frames_[entry["frame"].get<long long>()];
    places = &places_[entry["frame"].get<long long>()];
    readNames(entry, "press", ScriptedInput::Kind::Press, out, where);
    readNames(entry, "release", ScriptedInput::Kind::Release, out, where);
    readNames(entry, "connect", ScriptedInput::Kind::Connect, out, where);
    readNames(entry, "disconnect", ScriptedInput::Kind::Disconnect, out, where);
    if (entry.contains("axis")) {
      if (!entry["axis"].is_object()) {
        fail(where + ".axis", "expected an object of action: [x, y]");
      } else {
        for (const auto& [action, value] : entry["axis"].items()) {
          ScriptedInput e{ScriptedInput::Kind::Axis, action, {}, 0};
          // A bare number is the x of the axis: 0.5 is stored as (0.5, 0).
          if (value.is_number()) e.value = {value.get<float>(), 0.0f};
          else if (!readVec(value, e.value)) {
            fail(where + ".axis." + action, "expected a number or [x, y]");
            continue;
          }
          out.push_back(e);
          places->push_back(where + ".axis." + action);
        }
      }
    }
    if (entry.contains("fingers")) {
      if (!entry["fingers"].is_array()) {
        fail(where + ".fingers", "expected a list");
      } else {
        for (const auto& f : entry["fingers"]) {
          ScriptedInput e;
          // Anything but an object with a text phase gives an empty phase and is refused below, so
          // the later lookups only ever see an object.
          std::string phase = f.is_object() && f.contains("phase") && f["phase"].is_string() ? f["phase"].get<std::string>() : "";
          if (phase == "down") e.kind = ScriptedInput::Kind::FingerDown;
          else if (phase == "move") e.kind = ScriptedInput::Kind::FingerMove;
          else if (phase == "up") e.kind = ScriptedInput::Kind::FingerUp;
          else {
            fail(where + ".fingers", "phase must be down, move or up");
            continue;
          }
          // A missing or non-integer id means finger 0.
          e.finger = f.contains("id") && f["id"].is_number_integer() ? f["id"].get<int>() : 0;
          if (f.contains("position") && !readVec(f["position"], e.value)) {
            fail(where + ".fingers.position", "expected [x, y]");
            continue;
          }
          out.push_back(e);
          places->push_back(where + ".fingers");
        }
      }
    }
  }
  return errors.size() == before;
}

// The callback returns the reason it refuses an event, or an empty text to accept it.
bool InputScript::check(const std::function<std::string(const ScriptedInput&)>& refusal,
                        std::vector<std::string>& errors) const {
  const size_t before = errors.size();
  for (const auto& [frame, events] : frames_) {
    // parse creates both entries for a frame together, so this lookup finds its match.
    const auto& places = places_.at(frame);
    for (size_t i = 0; i < events.size(); ++i) {
      const std::string reason = refusal(events[i]);
      if (!reason.empty()) errors.push_back(file_ + ": " + places[i] + ": " + reason);
    }
  }
  return errors.size() == before;
}

const std::vector<ScriptedInput>& InputScript::at(long long frame) const {
  // Gives frames without events something to return by reference.
  static const std::vector<ScriptedInput> none;
  auto it = frames_.find(frame);
  return it == frames_.end() ? none : it->second;
}

namespace {
// Null until setCurrent is called. Only the pointer is kept here; the sink is not owned.
ScriptedInputSink* currentSink = nullptr;
}
ScriptedInputSink* ScriptedInputSink::current() { return currentSink; }
void ScriptedInputSink::setCurrent(ScriptedInputSink* sink) { currentSink = sink; }

} // namespace duskrun
