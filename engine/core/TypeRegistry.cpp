/*
 * Keeps the table of registered types and uses it to move data between JSON and live objects and
 * to call operations by name. Reading looks up each JSON key among the type's fields and hands the
 * value to that field's writer; the FieldContext carries the path along, so an error names the
 * exact spot. Bad input is reported and reading goes on with the next key. Object references are
 * queued as closures to run later, and lookups on Reflected objects climb from the most derived
 * type through its bases.
 */
#include "engine/core/TypeRegistry.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>

namespace duskrun {

std::string FieldContext::where() const {
  std::string out = file.empty() ? std::string("<content>") : file;
  if (!path.empty()) {
    out += ": ";
    for (size_t i = 0; i < path.size(); ++i) {
      // An index joins without a dot, so the parts "stats", "[2]", "speed" print as
      // "stats[2].speed".
      if (i > 0 && path[i].front() != '[') out += '.';
      out += path[i];
    }
  }
  return out;
}

void FieldContext::error(std::string_view reason) {
  std::string line = where() + ": " + std::string(reason);
  logError(line);
  // The collecting list is optional; the log gets the line either way.
  if (errors) errors->push_back(std::move(line));
}

void pushIndex(FieldContext& c, size_t index) { c.path.push_back("[" + std::to_string(index) + "]"); }
void popIndex(FieldContext& c) { c.path.pop_back(); }

namespace detail {

void fieldError(FieldContext& context, const std::string& reason) { context.error(reason); }

std::string typeName(const Json& value) {
  switch (value.type()) {
  case Json::value_t::null: return "null";
  case Json::value_t::boolean: return "a bool";
  case Json::value_t::number_integer:
  case Json::value_t::number_unsigned: return "a whole number";
  case Json::value_t::number_float: return "a number";
  case Json::value_t::string: return "a string";
  case Json::value_t::array: return "a list";
  case Json::value_t::object: return "an object";
  default: return "something else";
  }
}

const TypeInfo* findRecordType(std::type_index type) { return TypeRegistry::instance().find(type); }

// Records use the overload that takes a TypeInfo, which looks at the type's own fields only and
// does not climb to a base.
void readRecord(const TypeInfo& type, void* self, const Json& json, FieldContext& context) {
  TypeRegistry::instance().readFields(type, self, json, context);
}

Json writeRecord(const TypeInfo& type, const void* self) { return TypeRegistry::instance().writeFields(type, self); }

void resolveObjectLater(FieldContext& context, const Json& path, std::function<std::string(SceneObject*)> assign) {
  if (!path.is_string()) return context.error("expected a path within the template, got " + typeName(path));
  if (!context.root || !context.deferred) return context.error("object references can only be set inside a template");
  // The where text is taken now, because the context's path will have changed by the time the
  // closure runs. The root and the error list are held as plain pointers, so both must outlive the
  // deferred list.
  std::string where = context.where();
  std::vector<std::string>* errors = context.errors;
  SceneObject* root = context.root;
  std::string target = path.get<std::string>();
  context.deferred->push_back([=, assign = std::move(assign)] {
    auto report = [&](const std::string& reason) {
      std::string line = where + ": " + reason;
      logError(line);
      if (errors) errors->push_back(line);
    };
    SceneObject* found = nullptr;
    if (!target.empty() && target.front() == '/') {
      // "/Name/Child": a root object of the scene, by name.
      std::string_view rest = std::string_view(target).substr(1);
      const size_t slash = rest.find('/');
      const std::string_view first = rest.substr(0, slash);
      for (SceneObject* r : root->world().roots())
        if (r->name() == first && !r->isDestroyed()) {
          // For "/Boss/Arm/Hand", first is "Boss" and the root of that name searches for
          // "Arm/Hand"; "/Boss" alone gives the root itself. The search stops at the first live
          // root with a matching name, even if the rest of the path is not found under it.
          found = slash == std::string_view::npos ? r : r->find(rest.substr(slash + 1));
          break;
        }
    } else {
      found = root->find(target);
    }
    if (!found) return report("no object \"" + target + "\" in the template");
    // assign returns an empty string when it accepts the object, otherwise the text of the
    // problem.
    std::string problem = assign(found);
    if (!problem.empty()) report(problem);
  });
}

} // namespace detail

// Like the other readers here, this leaves the value untouched when the input has the wrong shape,
// so the field keeps what it held.
void FieldCodec<Vec2>::read(Vec2& v, const Json& j, FieldContext& c) {
  if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    v = {j[0].get<float>(), j[1].get<float>()};
  } else if (j.is_object() && j.contains("x") && j.contains("y") && j["x"].is_number() && j["y"].is_number()) {
    v = {j["x"].get<float>(), j["y"].get<float>()};
  } else {
    detail::fieldError(c, "expected [x, y], got " + detail::typeName(j));
  }
}

void FieldCodec<Vec3>::read(Vec3& v, const Json& j, FieldContext& c) {
  if (j.is_array() && (j.size() == 2 || j.size() == 3) &&
      std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); })) {
    // Two numbers are enough; z is then set to 0, not kept from the old value.
    v = {j[0].get<float>(), j[1].get<float>(), j.size() == 3 ? j[2].get<float>() : 0.0f};
  } else {
    detail::fieldError(c, "expected [x, y, z], got " + detail::typeName(j));
  }
}

void FieldCodec<Color>::read(Color& v, const Json& j, FieldContext& c) {
  if (j.is_array() && (j.size() == 3 || j.size() == 4) &&
      std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); })) {
    // List channels are taken as given, without scaling, and a missing alpha means 1.
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
    return;
  }
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // The digits are checked first, so std::stoi below cannot throw on them. The sizes 7 and 9 are
    // the hash plus three or four pairs.
    if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9) &&
        s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      // "#ff8000" gives 255 / 255 = 1, 128 / 255 = about 0.502, and 0, with alpha 1.
      auto channel = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
      v = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
      return;
    }
  }
  detail::fieldError(c, "expected [r, g, b, a] or \"#rrggbb\", got " + detail::typeName(j));
}

const TypeInfo* TypeInfo::baseInfo() const {
  // void marks a type without a base. A base that was named but is not registered also gives null,
  // which ends the walks up the chain.
  if (baseType == std::type_index(typeid(void))) return nullptr;
  return TypeRegistry::instance().find(baseType);
}

const FieldInfo* TypeInfo::findField(std::string_view fieldName) const {
  // Starts at the type itself, so a field declared here hides a base field of the same name. The
  // result points into the fields vector and must not be kept across changes to it.
  for (const TypeInfo* t = this; t; t = t->baseInfo())
    for (const auto& f : t->fields)
      if (f.name == fieldName) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::findOperation(std::string_view operationName) const {
  for (const TypeInfo* t = this; t; t = t->baseInfo())
    for (const auto& op : t->operations)
      if (op.name == operationName) return &op;
  return nullptr;
}

bool TypeInfo::isA(const TypeInfo& other) const {
  // Compares addresses, so both sides must be the registry's own entries, not copies. A type
  // counts as being itself.
  for (const TypeInfo* t = this; t; t = t->baseInfo())
    if (t == &other) return true;
  return false;
}

TypeRegistry& TypeRegistry::instance() {
  // Created on first use, because types register from static initializers whose order across
  // source files is not fixed.
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
  if (byName_.count(info->name)) {
    // Two registrations of one name would make content ambiguous; keep the first.
    logError("type \"", info->name, "\" registered twice");
    return;
  }
  // The raw pointer stays valid after the move below, since moving the unique_ptr leaves the
  // TypeInfo where it is.
  byType_[info->type] = info.get();
  std::string name = info->name;
  byName_.emplace(std::move(name), std::move(info));
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  // Comes out in name order, since byName_ is a sorted map.
  for (const auto& [name, info] : byName_) out.push_back(info.get());
  return out;
}

void TypeRegistry::readFields(const TypeInfo& type, void* self, const Json& json, FieldContext& context,
                              const std::vector<std::string>& skip) const {
  if (!json.is_object()) return context.error("expected an object of fields, got " + detail::typeName(json));
  for (const auto& [key, value] : json.items()) {
    if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
    const FieldInfo* field = nullptr;
    for (const auto& f : type.fields)
      if (f.name == key) field = &f;
    // Adds the key to the error path for this pass only; the destructor takes it off again, also
    // on continue.
    FieldContext::Scope scope(context, key);
    if (!field) {
      context.error("\"" + type.name + "\" has no field \"" + key + "\"");
      continue;
    }
    field->write(self, value, context);
  }
}

Json TypeRegistry::writeFields(const TypeInfo& type, const void* self) const {
  Json out = Json::object();
  for (const auto& f : type.fields) out[f.name] = f.read(self);
  return out;
}

void TypeRegistry::readFields(Reflected& object, const Json& json, FieldContext& context,
                              const std::vector<std::string>& skip) const {
  // The lookup uses the exact dynamic type, so an object of an unregistered subclass is refused
  // even if its base is registered.
  const TypeInfo* type = typeOf(object);
  if (!type) return context.error("the object's type is not registered");
  if (!json.is_object()) return context.error("expected an object of fields, got " + detail::typeName(json));
  for (const auto& [key, value] : json.items()) {
    if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
    FieldContext::Scope scope(context, key);
    bool found = false;
    // The nearest type that has the field wins, and the climb stops there.
    for (const TypeInfo* t = type; t && !found; t = t->baseInfo()) {
      for (const auto& f : t->fields) {
        if (f.name != key) continue;
        // The pointer is adjusted for the type that declares the field, because a base part may
        // sit at a different address within the object.
        f.write(t->adjust ? t->adjust(&object) : static_cast<void*>(&object), value, context);
        found = true;
        break;
      }
    }
    if (!found) context.error("\"" + type->name + "\" has no field \"" + key + "\"");
  }
}

Json TypeRegistry::writeFields(const Reflected& object) const {
  Json out = Json::object();
  const TypeInfo* type = typeOf(object);
  std::vector<const TypeInfo*> chain;
  // An unregistered object leaves the chain empty and is written as an empty JSON object.
  for (const TypeInfo* t = type; t; t = t->baseInfo()) chain.push_back(t);
  // Base fields first, as a reader of the dump expects them.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const TypeInfo* t = *it;
    // adjust takes a non-const pointer, hence the cast; the result is used for reading only.
    const void* self = t->adjust ? t->adjust(const_cast<Reflected*>(&object)) : static_cast<const void*>(&object);
    // Derived types are written last, so on a shared name their value replaces the base's,
    // matching which field readFields would set.
    for (const auto& f : t->fields) out[f.name] = f.read(self);
  }
  return out;
}

namespace {

// Turns the given argument into exactly the kind the operation declares. Numbers convert both
// ways, with floats cut toward zero (2.9 becomes 2). A missing argument becomes 0, an empty string
// or a null object, while None drops whatever was given. Strings and objects do not convert to or
// from other kinds.
bool convertArg(OpArgKind wanted, const OpArg& given, OpArg& out) {
  switch (wanted) {
  case OpArgKind::None: out = std::monostate{}; return true;
  case OpArgKind::Int:
    if (auto* i = std::get_if<int>(&given)) { out = *i; return true; }
    if (auto* f = std::get_if<float>(&given)) { out = static_cast<int>(*f); return true; }
    if (std::holds_alternative<std::monostate>(given)) { out = 0; return true; }
    return false;
  case OpArgKind::Float:
    if (auto* f = std::get_if<float>(&given)) { out = *f; return true; }
    if (auto* i = std::get_if<int>(&given)) { out = static_cast<float>(*i); return true; }
    if (std::holds_alternative<std::monostate>(given)) { out = 0.0f; return true; }
    return false;
  case OpArgKind::String:
    if (auto* s = std::get_if<std::string>(&given)) { out = *s; return true; }
    if (std::holds_alternative<std::monostate>(given)) { out = std::string(); return true; }
    return false;
  case OpArgKind::Object:
    if (auto* o = std::get_if<SceneObject*>(&given)) { out = *o; return true; }
    if (std::holds_alternative<std::monostate>(given)) { out = static_cast<SceneObject*>(nullptr); return true; }
    return false;
  }
  return false;
}

} // namespace

bool TypeRegistry::call(Reflected& object, std::string_view operation, const OpArg& arg) const {
  const TypeInfo* type = typeOf(object);
  if (!type) {
    logError("cannot call \"", operation, "\": type not registered");
    return false;
  }
  for (const TypeInfo* t = type; t; t = t->baseInfo()) {
    for (const auto& op : t->operations) {
      if (op.name != operation) continue;
      OpArg converted;
      // A mismatch ends the call at once, without trying a base operation of the same name. On
      // success converted holds the declared kind, which the std::get in the operation's wrapper
      // relies on.
      if (!convertArg(op.arg, arg, converted)) {
        logError("\"", type->name, ".", operation, "\" does not take that kind of argument");
        return false;
      }
      // True means the operation was found and run; it says nothing about what the operation did.
      op.call(t->adjust ? t->adjust(&object) : static_cast<void*>(&object), converted);
      return true;
    }
  }
  logError("\"", type->name, "\" has no operation \"", operation, "\"");
  return false;
}

bool TypeRegistry::hasOperation(const Reflected& object, std::string_view operation) const {
  const TypeInfo* type = typeOf(object);
  // Logs nothing, unlike call(), so it suits a check made beforehand. It does not tell whether an
  // argument would fit.
  return type && type->findOperation(operation);
}

} // namespace duskrun
