/*
 * Turns the JSON description of an animation state machine into a shared, read-only controller and
 * keeps the result by path. A load looks in the cache first; on a miss it fetches the document,
 * parses it and stores the outcome. Parsing goes in a fixed order, because later steps turn names
 * into indices of earlier ones: parameters, then the names of the states, then the states'
 * contents, then the any-state transitions and the default state. A helper bound to the half-built
 * controller reads the transitions and looks names up in it as it stands at that moment. Problems
 * are reported to Content and usually cost just the faulty entry; a wrong document type or a
 * missing list of states yields null.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/StateHook.h"
#include "engine/assets/Content.h"

#include <map>

namespace duskrun {
namespace {

// The initialiser exists for its side effect: registering the spellings that readEnum later looks
// up. The calls are joined with &&, so a later one runs only if those before it returned true.
[[maybe_unused]] const bool kEnumNames =
    registerEnum<ParameterType>({{"Float", ParameterType::Float},
                                 {"Int", ParameterType::Int},
                                 {"Bool", ParameterType::Bool},
                                 {"Trigger", ParameterType::Trigger}}) &&
    registerEnum<ConditionMode>({{"Greater", ConditionMode::Greater},
                                 {"Less", ConditionMode::Less},
                                 {"Equals", ConditionMode::Equals},
                                 {"NotEquals", ConditionMode::NotEquals},
                                 {"If", ConditionMode::If},
                                 {"IfNot", ConditionMode::IfNot}}) &&
    registerEnum<InterruptionSource>({{"None", InterruptionSource::None},
                                      {"Current", InterruptionSource::Current},
                                      {"Next", InterruptionSource::Next},
                                      {"CurrentThenNext", InterruptionSource::CurrentThenNext},
                                      {"NextThenCurrent", InterruptionSource::NextThenCurrent}});

// A local static is built on first use, so the map doesn't depend on the order in which other
// files' statics are initialised. std::less<> lets load search with a string_view without first
// building a string.
std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>& cache() {
  static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> c;
  return c;
}

// A member's text, or "" when the value is no object, lacks it or holds no string there:
// hostile documents get a report, never an exception.
std::string textOf(const Json& j, const char* key) {
  if (!j.is_object()) return {};
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A member as it stands, or `fallback` when the value is no object or lacks it.
Json memberOf(const Json& j, const char* key, Json fallback) {
  // The result is a copy, so callers may keep it, and a member of the wrong kind comes back as it
  // is; callers still have to test is_array.
  if (!j.is_object()) return fallback;
  const auto it = j.find(key);
  return it != j.end() ? *it : fallback;
}

// Leaves `out` untouched on failure, so a caller can put its default there beforehand and keep it
// when the text is unknown.
template <typename E> bool readEnum(const Json& j, E& out) {
  if (!j.is_string()) return false;
  for (const auto& [name, value] : EnumNames<E>::names)
    if (name == j.get<std::string>()) {
      out = value;
      return true;
    }
  return false;
}

// Holds references to the controller and the file name, so both must outlive it; parse keeps one
// on its stack for the length of a single document.
class Reader {
public:
  Reader(AnimatorController& c, const std::string& file) : c_(c), file_(file) {}

  void report(const std::string& field, const std::string& reason) { Content::instance().report(file_, field, reason); }

  // `source` is the state the transition leaves; null for any-state transitions.
  bool transition(const Json& t, const std::string& where, StateTransition& out, const AnimatorStateDef* source) {
    if (!t.is_object()) {
      report(where, "a transition is an object");
      return false;
    }
    const std::string to = textOf(t, "to");
    // State names are never empty by the time transitions are read, so a missing or non-string
    // "to" finds nothing and is reported here as well.
    out.destination = c_.findState(to);
    if (out.destination < 0) {
      report(where + ".to", "no state \"" + to + "\"");
      return false;
    }
    // Giving an exit time switches it on, even when the value is bad and the default of 1 stays in
    // place.
    if (t.contains("exitTime")) {
      if (!t["exitTime"].is_number() || t["exitTime"].get<float>() < 0.0f)
        report(where + ".exitTime", "is a number from 0");
      else
        out.exitTime = t["exitTime"].get<float>();
      out.hasExitTime = true;
    }
    // Read after exitTime so that the explicit flag wins: exitTime 0.8 with hasExitTime false
    // keeps 0.8 but doesn't use it, while hasExitTime true alone means leaving at 1.
    if (t.contains("hasExitTime")) {
      if (t["hasExitTime"].is_boolean())
        out.hasExitTime = t["hasExitTime"].get<bool>();
      else
        report(where + ".hasExitTime", "is true or false");
    }
    if (t.contains("duration")) {
      if (t["duration"].is_number() && t["duration"].get<float>() >= 0.0f)
        out.duration = t["duration"].get<float>();
      else
        report(where + ".duration", "is seconds from 0");
    }
    if (t.contains("offset")) {
      if (t["offset"].is_number())
        out.offset = t["offset"].get<float>();
      else
        report(where + ".offset", "is a number");
    }
    if (t.contains("interruption") && !readEnum(t["interruption"], out.interruption))
      report(where + ".interruption", "is None, Current, Next, CurrentThenNext or NextThenCurrent");
    if (t.contains("afterEvent")) afterEvent(t["afterEvent"], where + ".afterEvent", out, source);
    if (t.contains("canTransitionToSelf") && t["canTransitionToSelf"].is_boolean())
      out.canTransitionToSelf = t["canTransitionToSelf"].get<bool>();
    // Errors in the optional fields above leave a default and keep the transition, but a bad
    // condition drops the whole transition. Skipping just that condition would let the transition
    // fire more readily than its document asks.
    if (t.contains("conditions")) {
      if (!t["conditions"].is_array()) {
        report(where + ".conditions", "is a list");
        return false;
      }
      for (size_t i = 0; i < t["conditions"].size(); ++i) {
        const Json& c = t["conditions"][i];
        const std::string at = where + ".conditions[" + std::to_string(i) + "]";
        TransitionCondition cond;
        const std::string param = textOf(c, "parameter");
        // Parameters with empty names are refused in parse, so an entry that is no object, or has
        // no parameter name, ends at the check below. Past it, the entry is known to be an object.
        cond.parameter = c_.findParameter(param);
        if (cond.parameter < 0) {
          report(at, "no parameter \"" + param + "\"");
          return false;
        }
        const ParameterType type = c_.parameters[static_cast<size_t>(cond.parameter)].type;
        const bool flag = type == ParameterType::Bool || type == ParameterType::Trigger;
        // The mode used when the document names none. For a float, a threshold of 0.1 without a
        // mode therefore means greater than 0.1; a bool or trigger is tested for being set.
        cond.mode = flag ? ConditionMode::If : ConditionMode::Greater;
        if (c.contains("mode") && !readEnum(c["mode"], cond.mode)) {
          report(at + ".mode", "is Greater, Less, Equals, NotEquals, If or IfNot");
          return false;
        }
        const bool flagMode = cond.mode == ConditionMode::If || cond.mode == ConditionMode::IfNot;
        // The kind of parameter and the kind of test must agree. An Int with mode If gives flag
        // false and flagMode true and is refused, as is a Bool with Greater.
        if (flag != flagMode) {
          report(at + ".mode", flag ? "a bool or trigger is tested with If or IfNot"
                                    : "a number is tested with Greater, Less, Equals or NotEquals");
          return false;
        }
        if (type == ParameterType::Trigger && cond.mode == ConditionMode::IfNot) {
          report(at + ".mode", "a trigger is tested with If");
          return false;
        }
        if (!flag) {
          if (!c.contains("threshold") || !c["threshold"].is_number()) {
            report(at + ".threshold", "a number condition needs a threshold");
            return false;
          }
          cond.threshold = c["threshold"].get<float>();
        }
        out.conditions.push_back(cond);
      }
    }
    // With neither, nothing would hold the transition back. Waiting for an event doesn't count as
    // a condition, and an exitTime switched off by hasExitTime false doesn't either.
    if (!out.hasExitTime && out.conditions.empty()) {
      report(where, "a transition needs conditions or an exit time; ignored");
      return false;
    }
    return true;
  }

private:
  // Problems here never drop the transition; they only leave it without a wait. It reads the
  // source state's clip, so that clip must be loaded before the state's transitions are read.
  void afterEvent(const Json& name, const std::string& where, StateTransition& out, const AnimatorStateDef* source) {
    if (!name.is_string() || name.get<std::string>().empty()) return report(where, "is the name of an event");
    if (!source) return report(where, "only a state's own transitions can wait for an event of its clip; ignored");
    out.afterEvent = name.get<std::string>();
    // Without a clip there is no event list to check against, so the name is kept unchecked.
    if (!source->clip) return;
    for (const ClipEvent& event : source->clip->events)
      if (event.function == out.afterEvent) return;
    report(where, "the clip of \"" + source->name + "\" has no event \"" + out.afterEvent + "\"; it never waits");
    out.afterEvent.clear();
  }

  AnimatorController& c_;
  const std::string& file_;
};

} // namespace

// Returns the index that transitions store as their destination, or -1. The order of `states` must
// therefore stay fixed once transitions have been read. With equal names the first one wins.
int AnimatorController::findState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::parse(const Json& json, const std::string& file) {
  Content& content = Content::instance();
  if (textOf(json, "type") != "AnimatorController") {
    content.report(file, "type", "is not an animator controller");
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  c->resourcePath = file;
  Reader reader(*c, file);

  if (json.contains("parameters")) {
    const Json& params = json["parameters"];
    for (size_t i = 0; params.is_array() && i < params.size(); ++i) {
      const Json& p = params[i];
      const std::string where = "parameters[" + std::to_string(i) + "]";
      AnimatorParameter param;
      // A refused parameter is not added, so transitions that test it are later reported and
      // dropped too.
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || p["name"].get<std::string>().empty()) {
        reader.report(where, "needs a name");
        continue;
      }
      param.name = p["name"].get<std::string>();
      if (c->findParameter(param.name) >= 0) {
        reader.report(where, "\"" + param.name + "\" is declared twice");
        continue;
      }
      if (!p.contains("type") || !readEnum(p["type"], param.type)) {
        reader.report(where + ".type", "is Float, Int, Bool or Trigger");
        continue;
      }
      // A misfit default is reported, but the parameter is still added with 0 or false. A whole
      // number suits a Float, 2.5 doesn't suit an Int, and a Trigger accepts no default at all.
      if (p.contains("default")) {
        const Json& d = p["default"];
        if (param.type == ParameterType::Float && d.is_number())
          param.defaultFloat = d.get<float>();
        else if (param.type == ParameterType::Int && d.is_number_integer())
          param.defaultInt = d.get<int>();
        else if (param.type == ParameterType::Bool && d.is_boolean())
          param.defaultBool = d.get<bool>();
        else
          reader.report(where + ".default", "does not fit the parameter's type");
      }
      c->parameters.push_back(std::move(param));
    }
    if (!params.is_array()) reader.report("parameters", "is a list");
  }

  const Json states = memberOf(json, "states", Json::array());
  if (!states.is_array() || states.empty()) {
    reader.report("states", "a controller needs at least one state");
    return nullptr;
  }
  // Names first, so transitions may lead to states listed after them.
  for (size_t i = 0; i < states.size(); ++i) {
    AnimatorStateDef state;
    const Json& s = states[i];
    state.name = textOf(s, "name");
    if (state.name.empty() || c->findState(state.name) >= 0) {
      reader.report("states[" + std::to_string(i) + "]", "needs a name of its own");
      // The state keeps its slot under a made-up name, such as "#2" for the third entry, instead
      // of being skipped. The second pass pairs c->states[i] with states[i], and a gap would shift
      // every later state.
      state.name = "#" + std::to_string(i);
    }
    c->states.push_back(std::move(state));
  }
  auto& registry = TypeRegistry::instance();
  for (size_t i = 0; i < states.size(); ++i) {
    const Json& s = states[i];
    if (!s.is_object()) continue;
    // This reference, and the pointer to it passed to the reader below, stay valid because no
    // state is added after the first pass.
    AnimatorStateDef& state = c->states[i];
    const std::string where = "states." + state.name;
    if (s.contains("tag")) {
      if (s["tag"].is_string())
        state.tag = s["tag"].get<std::string>();
      else
        reader.report(where + ".tag", "is a string");
    }
    if (s.contains("clip")) {
      if (s["clip"].is_string()) {
        state.clip = AnimationClip::load(s["clip"].get<std::string>());
        if (!state.clip) reader.report(where + ".clip", "cannot load \"" + s["clip"].get<std::string>() + "\"");
      } else {
        reader.report(where + ".clip", "is a clip path");
      }
    }
    if (s.contains("speed")) {
      if (s["speed"].is_number())
        state.speed = s["speed"].get<float>();
      else
        reader.report(where + ".speed", "is a number");
    }
    if (s.contains("speedParameter")) {
      const std::string p = s["speedParameter"].is_string() ? s["speedParameter"].get<std::string>() : std::string();
      state.speedParameter = c->findParameter(p);
      if (state.speedParameter < 0 ||
          c->parameters[static_cast<size_t>(state.speedParameter)].type != ParameterType::Float) {
        reader.report(where + ".speedParameter", "names no float parameter \"" + p + "\"");
        state.speedParameter = -1;
      }
    }
    const Json transitions = memberOf(s, "transitions", Json::array());
    for (size_t t = 0; transitions.is_array() && t < transitions.size(); ++t) {
      StateTransition transition;
      if (reader.transition(transitions[t], where + ".transitions[" + std::to_string(t) + "]", transition, &state))
        state.transitions.push_back(std::move(transition));
    }
    const Json hooks = memberOf(s, "hooks", Json::array());
    for (size_t h = 0; hooks.is_array() && h < hooks.size(); ++h) {
      const std::string at = where + ".hooks[" + std::to_string(h) + "]";
      const Json& hook = hooks[h];
      const std::string typeName = textOf(hook, "type");
      const TypeInfo* type = registry.find(typeName);
      if (!type || type->kind != TypeKind::StateHook || !type->create) {
        reader.report(at, "no state hook type \"" + typeName + "\"");
        continue;
      }
      StateHookDef def;
      // The type is held apart and "type" is removed from the copied fields, so readFields sees
      // just the hook's own settings. Field errors go to the error sink, and the hook is kept
      // regardless.
      def.type = type;
      def.fields = hook;
      def.fields.erase("type");
      // Check the fields once here, so a typo is reported at load rather than per object.
      auto probe = type->create();
      FieldContext context;
      context.file = file;
      context.path = {at};
      context.errors = &content.errorSink();
      registry.readFields(*probe, def.fields, context);
      state.hooks.push_back(std::move(def));
    }
  }
  // These have no single source state, so null is passed and an afterEvent on them is reported and
  // ignored.
  const Json any = memberOf(json, "anyState", Json::array());
  for (size_t t = 0; any.is_array() && t < any.size(); ++t) {
    StateTransition transition;
    if (reader.transition(any[t], "anyState[" + std::to_string(t) + "]", transition, nullptr))
      c->anyStateTransitions.push_back(std::move(transition));
  }
  // An unknown name leaves index 0, which is valid because an empty list of states was refused
  // earlier.
  if (json.contains("defaultState")) {
    const std::string name = json["defaultState"].is_string() ? json["defaultState"].get<std::string>() : std::string();
    const int index = c->findState(name);
    if (index < 0)
      reader.report("defaultState", "no state \"" + name + "\"; starting in the first");
    else
      c->defaultState = index;
  }
  return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::load(std::string_view resourcePath) {
  auto& c = cache();
  if (auto it = c.find(resourcePath); it != c.end()) return it->second;
  std::shared_ptr<const AnimatorController> controller;
  Content& content = Content::instance();
  if (!content.exists(resourcePath))
    content.report(std::string(resourcePath), "", "no such animator controller");
  else if (auto json = content.loadJson(resourcePath))
    controller = parse(*json, std::string(resourcePath));
  // Failures are stored as null too, so a missing or refused file is reported on the first load
  // and later calls return null without reading it again, until clearCache.
  c.emplace(std::string(resourcePath), controller);
  return controller;
}

// Drops the cache's own references only. Controllers still held through a shared_ptr live on,
// while the next load of the same path parses afresh and gives a separate object.
void AnimatorController::clearCache() { cache().clear(); }

} // namespace duskrun
