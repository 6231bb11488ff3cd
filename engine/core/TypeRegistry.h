#pragma once
// One table of every registered type: its name, its fields (so templates and data
// files can set them and state dumps can read them) and its named operations (so
// animation events and scheduled calls can reach them). A type registers next to its
// class, in its own source file:
//
//   DUSKRUN_COMPONENT(PlayerMotor) {
//     type.field("speed", &PlayerMotor::speed);
//     type.operation("EvtAttack", &PlayerMotor::EvtAttack);
//   }
#include "engine/core/Reflected.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

namespace duskrun {

class SceneObject;
class Component;
struct FieldContext;

using Json = nlohmann::json;

enum class TypeKind { Component, StateHook, DataAsset, Record };

enum class OpArgKind { None, Int, Float, String, Object };
using OpArg = std::variant<std::monostate, int, float, std::string, SceneObject*>;

struct FieldInfo {
  std::string name;
  // `self` is a pointer to the registering type (after TypeInfo::adjust).
  std::function<Json(const void* self)> read;
  std::function<void(void* self, const Json& value, FieldContext& context)> write;
};

struct OperationInfo {
  std::string name;
  OpArgKind arg = OpArgKind::None;
  std::function<void(void* self, const OpArg& arg)> call;
};

struct TypeInfo {
  std::string name;
  TypeKind kind = TypeKind::Record;
  std::type_index type = typeid(void);
  // The registered base whose fields and operations this type inherits, if any.
  std::type_index baseType = typeid(void);
  // Makes a new default instance (components, hooks, assets); null for records.
  std::function<std::unique_ptr<Reflected>()> create;
  // From a Reflected pointer of a derived object to this type's own pointer.
  void* (*adjust)(Reflected*) = nullptr;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;

  // Own fields first, then inherited ones; null when none has the name.
  const FieldInfo* findField(std::string_view fieldName) const;
  const OperationInfo* findOperation(std::string_view operationName) const;
  // Looked up when asked, so a base may register after the types derived from it.
  const TypeInfo* baseInfo() const;
  bool isA(const TypeInfo& other) const;
};

// Where a field is being read from, for error reports, and how references resolve.
struct FieldContext {
  std::string file;
  std::vector<std::string> path;
  std::vector<std::string>* errors = nullptr;
  // Root of the template tree being built: object paths in fields are relative to it.
  SceneObject* root = nullptr;
  // Reference fields are resolved after the whole tree exists.
  std::vector<std::function<void()>>* deferred = nullptr;

  std::string where() const;
  void error(std::string_view reason);
  struct Scope {
    Scope(FieldContext& c, std::string name) : context(c) { context.path.push_back(std::move(name)); }
    ~Scope() { context.path.pop_back(); }
    FieldContext& context;
  };
};

template <typename T> class TypeBuilder;

class TypeRegistry {
public:
  static TypeRegistry& instance();

  template <typename T> bool add(std::string name, TypeKind kind, void (*describe)(TypeBuilder<T>&));

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  template <typename T> const TypeInfo* find() const { return find(std::type_index(typeid(T))); }
  // The registered type of a live object (its most derived registered type).
  const TypeInfo* typeOf(const Reflected& object) const { return find(std::type_index(typeid(object))); }
  std::vector<const TypeInfo*> all() const;

  // Reads every member of `json` into the registered fields of `self`; unknown
  // members are reported through the context.
  void readFields(const TypeInfo& type, void* self, const Json& json, FieldContext& context,
                  const std::vector<std::string>& skip = {}) const;
  Json writeFields(const TypeInfo& type, const void* self) const;
  // For Reflected-derived objects, walking base types with the right pointer for each.
  void readFields(Reflected& object, const Json& json, FieldContext& context,
                  const std::vector<std::string>& skip = {}) const;
  Json writeFields(const Reflected& object) const;

  // Calls a named operation; false (and a log line) when the type has none by that
  // name or the argument does not fit.
  bool call(Reflected& object, std::string_view operation, const OpArg& arg = {}) const;
  bool hasOperation(const Reflected& object, std::string_view operation) const;

private:
  void insert(std::unique_ptr<TypeInfo> info);
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

} // namespace duskrun

#include "engine/core/FieldCodec.h"

namespace duskrun {

template <typename T> class TypeBuilder {
public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // Inherit the fields and operations of a registered base (registered earlier or
  // later: bases are resolved by type when first looked up).
  template <typename Base> TypeBuilder& base() {
    baseType_ = std::type_index(typeid(Base));
    return *this;
  }

  template <typename Member> TypeBuilder& field(std::string name, Member T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](const void* self) { return FieldCodec<Member>::write(static_cast<const T*>(self)->*member); };
    f.write = [member](void* self, const Json& value, FieldContext& context) {
      FieldCodec<Member>::read(static_cast<T*>(self)->*member, value, context);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A field whose values must pass `check`, which names what is wrong ("must be above
  // 0") or gives null. A value that fails is reported and left out: the field keeps
  // what it held, so a bad override falls back on the template's value.
  template <typename Member, typename Check>
    requires std::is_invocable_r_v<const char*, Check, const Member&>
  TypeBuilder& field(std::string name, Member T::*member, Check check) {
    field(std::move(name), member);
    FieldInfo& f = info_.fields.back();
    f.write = [member, check](void* self, const Json& value, FieldContext& context) {
      Member candidate = static_cast<T*>(self)->*member;
      FieldCodec<Member>::read(candidate, value, context);
      if (const char* reason = check(std::as_const(candidate))) {
        detail::fieldError(context, std::string(reason) + ", got " + value.dump());
        return;
      }
      static_cast<T*>(self)->*member = std::move(candidate);
    };
    return *this;
  }

  // A field of a part the type owns, listed under the type's own name for it: a class
  // split into parts it owns keeps every field name its templates and dumps use.
  template <typename Part, typename Member>
  TypeBuilder& field(std::string name, Part T::*part, Member Part::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [part, member](const void* self) {
      return FieldCodec<Member>::write(static_cast<const T*>(self)->*part.*member);
    };
    f.write = [part, member](void* self, const Json& value, FieldContext& context) {
      FieldCodec<Member>::read(static_cast<T*>(self)->*part.*member, value, context);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A field read and written through accessors (properties whose writes drive other state).
  template <typename Value>
  TypeBuilder& property(std::string name, Value (T::*getter)() const, void (T::*setter)(Value)) {
    using Plain = std::remove_cvref_t<Value>;
    FieldInfo f;
    f.name = std::move(name);
    f.read = [getter](const void* self) { return FieldCodec<Plain>::write((static_cast<const T*>(self)->*getter)()); };
    f.write = [setter](void* self, const Json& value, FieldContext& context) {
      Plain v{};
      FieldCodec<Plain>::read(v, value, context);
      (static_cast<T*>(self)->*setter)(v);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  TypeBuilder& operation(std::string name, void (T::*fn)()) {
    return add(std::move(name), OpArgKind::None, [fn](T& self, const OpArg&) { (self.*fn)(); });
  }
  TypeBuilder& operation(std::string name, void (T::*fn)(int)) {
    return add(std::move(name), OpArgKind::Int, [fn](T& self, const OpArg& a) { (self.*fn)(std::get<int>(a)); });
  }
  TypeBuilder& operation(std::string name, void (T::*fn)(float)) {
    return add(std::move(name), OpArgKind::Float, [fn](T& self, const OpArg& a) { (self.*fn)(std::get<float>(a)); });
  }
  TypeBuilder& operation(std::string name, void (T::*fn)(std::string)) {
    return add(std::move(name), OpArgKind::String,
               [fn](T& self, const OpArg& a) { (self.*fn)(std::get<std::string>(a)); });
  }
  TypeBuilder& operation(std::string name, void (T::*fn)(const std::string&)) {
    return add(std::move(name), OpArgKind::String,
               [fn](T& self, const OpArg& a) { (self.*fn)(std::get<std::string>(a)); });
  }
  TypeBuilder& operation(std::string name, void (T::*fn)(SceneObject*)) {
    return add(std::move(name), OpArgKind::Object,
               [fn](T& self, const OpArg& a) { (self.*fn)(std::get<SceneObject*>(a)); });
  }

  // An operation of a part the type owns, under the type's own name for it, so clips,
  // UI calls and scheduled calls reach the part through the type (any signature the
  // overloads above take).
  template <typename Part, typename Fn> TypeBuilder& operation(std::string name, Part T::*part, Fn Part::*fn) {
    TypeInfo scratch;
    TypeBuilder<Part>(scratch).operation(std::move(name), fn);
    OperationInfo op = std::move(scratch.operations.back());
    op.call = [part, inner = std::move(op.call)](void* self, const OpArg& a) {
      inner(&(static_cast<T*>(self)->*part), a);
    };
    info_.operations.push_back(std::move(op));
    return *this;
  }

  std::optional<std::type_index> baseType() const { return baseType_; }

private:
  TypeBuilder& add(std::string name, OpArgKind kind, std::function<void(T&, const OpArg&)> body) {
    OperationInfo op;
    op.name = std::move(name);
    op.arg = kind;
    op.call = [body = std::move(body)](void* self, const OpArg& a) { body(*static_cast<T*>(self), a); };
    info_.operations.push_back(std::move(op));
    return *this;
  }
  TypeInfo& info_;
  std::optional<std::type_index> baseType_;
};

template <typename T> bool TypeRegistry::add(std::string name, TypeKind kind, void (*describe)(TypeBuilder<T>&)) {
  auto info = std::make_unique<TypeInfo>();
  info->name = std::move(name);
  info->kind = kind;
  info->type = std::type_index(typeid(T));
  if constexpr (std::is_base_of_v<Reflected, T>) {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info->create = [] { return std::unique_ptr<Reflected>(new T()); };
    info->adjust = [](Reflected* r) -> void* { return static_cast<T*>(r); };
  }
  TypeBuilder<T> builder(*info);
  if (describe) describe(builder);
  if (auto base = builder.baseType()) info->baseType = *base;
  insert(std::move(info));
  return true;
}

} // namespace duskrun

#define DUSKRUN_REGISTER_TYPE_(Type, Name, Kind)                                                              \
  static void duskrunDescribe_##Type(::duskrun::TypeBuilder<Type>& type);                                   \
  [[maybe_unused]] static const bool duskrunRegistered_##Type =                                              \
      ::duskrun::TypeRegistry::instance().add<Type>(Name, Kind, &duskrunDescribe_##Type);                    \
  static void duskrunDescribe_##Type([[maybe_unused]] ::duskrun::TypeBuilder<Type>& type)

#define DUSKRUN_COMPONENT(Type) DUSKRUN_REGISTER_TYPE_(Type, #Type, ::duskrun::TypeKind::Component)
#define DUSKRUN_STATE_HOOK(Type) DUSKRUN_REGISTER_TYPE_(Type, #Type, ::duskrun::TypeKind::StateHook)
#define DUSKRUN_DATA_ASSET(Type) DUSKRUN_REGISTER_TYPE_(Type, #Type, ::duskrun::TypeKind::DataAsset)
#define DUSKRUN_RECORD(Type) DUSKRUN_REGISTER_TYPE_(Type, #Type, ::duskrun::TypeKind::Record)
