/*
 * Turns C++ field values into JSON and back through one template, FieldCodec, which the compiler
 * picks by the field's type. Containers call the codec of their element type, so nested lists and
 * records work themselves out, and a type without a codec of its own is looked up at run time as a
 * registered record. Readers don't return a result: they hand a reason to fieldError together with
 * the context they were given, and return normally, so one bad field does not stop the rest from
 * being read. A codec for a further type has to be declared before that type is first used as a
 * field, or the record fallback is chosen for it.
 */
#pragma once
// How each kind of field is read from and written to JSON. Numbers, bools, strings,
// vectors, colours, enums, arrays, lists and registered records are here; handles
// to scene objects and components are in HandleCodec.h, asset and template
// references in engine/assets.
#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace duskrun {

using Json = nlohmann::json;
// Declarations are enough here, as this header only passes both types by reference or pointer.
struct FieldContext;
struct TypeInfo;

// Names for an enum's values, so content can write "Dynamic" rather than 0.
template <typename E> struct EnumNames {
  // One list per enum type, shared by the whole program. It is empty until registerEnum fills it,
  // and until then values are written as plain numbers and names are refused.
  static inline std::vector<std::pair<std::string, E>> names;
};
// Replaces the whole list, so a second call for the same enum drops the names of the first. The
// constant true lets the call initialise a static variable.
template <typename E> bool registerEnum(std::vector<std::pair<std::string, E>> names) {
  EnumNames<E>::names = std::move(names);
  return true;
}

namespace detail {
// Returns nothing, which lets a reader report and leave in one statement with `return
// detail::fieldError(...)`.
void fieldError(FieldContext& context, const std::string& reason);
// Null for a type that was not registered; both callers below test for it.
const TypeInfo* findRecordType(std::type_index type);
void readRecord(const TypeInfo& type, void* self, const Json& json, FieldContext& context);
Json writeRecord(const TypeInfo& type, const void* self);
std::string typeName(const Json& value);
} // namespace detail

// Enable exists only so that the specialisations below can switch themselves on by a type trait;
// it is never passed by hand.
template <typename T, typename Enable = void> struct FieldCodec {
  // Plain records registered with DUSKRUN_RECORD.
  static Json write(const T& value) {
    const TypeInfo* type = detail::findRecordType(typeid(T));
    // An unregistered type is written as null, whereas reading one is reported as an error.
    return type ? detail::writeRecord(*type, &value) : Json();
  }
  static void read(T& value, const Json& json, FieldContext& context) {
    const TypeInfo* type = detail::findRecordType(typeid(T));
    if (!type) return detail::fieldError(context, "this field's type is not registered");
    if (!json.is_object()) return detail::fieldError(context, "expected an object, got " + detail::typeName(json));
    detail::readRecord(*type, &value, json, context);
  }
};

template <> struct FieldCodec<bool> {
  static Json write(bool v) { return v; }
  static void read(bool& v, const Json& j, FieldContext& c) {
    // The numbers 0 and 1 also pass as false and true; 2 is an error and leaves v as it was.
    if (j.is_boolean()) v = j.get<bool>();
    else if (j.is_number_integer() && (j.get<int>() == 0 || j.get<int>() == 1)) v = j.get<int>() == 1;
    else detail::fieldError(c, "expected true or false, got " + detail::typeName(j));
  }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static Json write(T v) { return v; }
  static void read(T& v, const Json& j, FieldContext& c) {
    // Compared as long double, which holds every 64-bit integer exactly, so a value
    // just past the type's range is never rounded into it.
    using Limits = std::numeric_limits<T>;
    const auto fits = [](long double x) {
      return x >= static_cast<long double>(Limits::min()) && x <= static_cast<long double>(Limits::max());
    };
    // The library counts unsigned numbers as integers too, so these are taken first and the next
    // branch excludes them. That way a value above the signed 64-bit range is never fetched as a
    // signed one.
    if (j.is_number_unsigned() && fits(static_cast<long double>(j.get<std::uint64_t>()))) {
      v = static_cast<T>(j.get<std::uint64_t>());
    } else if (j.is_number_integer() && !j.is_number_unsigned() && fits(static_cast<long double>(j.get<std::int64_t>()))) {
      v = static_cast<T>(j.get<std::int64_t>());
    } else if (j.is_number_float() && std::trunc(j.get<double>()) == j.get<double>() && fits(j.get<double>())) {
      v = static_cast<T>(j.get<double>());
    } else if (j.is_number() && (!j.is_number_float() || std::trunc(j.get<double>()) == j.get<double>())) {
      detail::fieldError(c, "expected a whole number from " + std::to_string(Limits::min()) + " to " +
                                std::to_string(Limits::max()) + ", got " + j.dump());
    } else {
      detail::fieldError(c, "expected a whole number, got " + detail::typeName(j));
    }
  }
};

template <typename T> struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static Json write(T v) { return v; }
  static void read(T& v, const Json& j, FieldContext& c) {
    if (j.is_number()) v = j.get<T>();
    else detail::fieldError(c, "expected a number, got " + detail::typeName(j));
  }
};

template <> struct FieldCodec<std::string> {
  static Json write(const std::string& v) { return v; }
  static void read(std::string& v, const Json& j, FieldContext& c) {
    if (j.is_string()) v = j.get<std::string>();
    else detail::fieldError(c, "expected a string, got " + detail::typeName(j));
  }
};

template <> struct FieldCodec<Vec2> {
  static Json write(Vec2 v) { return Json::array({v.x, v.y}); }
  static void read(Vec2& v, const Json& j, FieldContext& c);
};
template <> struct FieldCodec<Vec3> {
  static Json write(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
  static void read(Vec3& v, const Json& j, FieldContext& c);
};
template <> struct FieldCodec<Color> {
  // Four numbers are written whichever of the accepted forms the colour was read from.
  static Json write(Color v) { return Json::array({v.r, v.g, v.b, v.a}); }
  // [r, g, b], [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
  static void read(Color& v, const Json& j, FieldContext& c);
};

template <typename E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  // If two names share a value, the one registered first is written. A value without a name goes
  // out as its number, which read takes back.
  static Json write(E v) {
    for (const auto& [name, value] : EnumNames<E>::names)
      if (value == v) return name;
    return static_cast<long long>(v);
  }
  static void read(E& v, const Json& j, FieldContext& c) {
    if (j.is_number_integer()) {
      v = static_cast<E>(j.get<long long>());
      return;
    }
    if (j.is_string()) {
      for (const auto& [name, value] : EnumNames<E>::names)
        if (name == j.get<std::string>()) {
          v = value;
          return;
        }
      return detail::fieldError(c, "unknown value \"" + j.get<std::string>() + "\"");
    }
    detail::fieldError(c, "expected a name or a number, got " + detail::typeName(j));
  }
};

// Called in pairs around the reading of one list element, so that the context knows which index is
// being read. Each push needs its pop before the next element.
void pushIndex(FieldContext& c, size_t index);
void popIndex(FieldContext& c);

template <typename T> struct FieldCodec<std::vector<T>> {
  static Json write(const std::vector<T>& v) {
    Json out = Json::array();
    for (const auto& item : v) out.push_back(FieldCodec<T>::write(item));
    return out;
  }
  static void read(std::vector<T>& v, const Json& j, FieldContext& c) {
    if (!j.is_array()) return detail::fieldError(c, "expected a list, got " + detail::typeName(j));
    // Clearing first gives every element a fresh default, so one that fails to read does not keep
    // an old value.
    v.clear();
    // Sized once before any element is read, because growing later could move the elements. The
    // codec for handles keeps a reference to its element until the target is resolved, and a move
    // would break it.
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      pushIndex(c, i);
      FieldCodec<T>::read(v[i], j[i], c);
      popIndex(c);
    }
  }
};

template <typename T, size_t N> struct FieldCodec<std::array<T, N>> {
  static Json write(const std::array<T, N>& v) {
    Json out = Json::array();
    for (const auto& item : v) out.push_back(FieldCodec<T>::write(item));
    return out;
  }
  static void read(std::array<T, N>& v, const Json& j, FieldContext& c) {
    // The length must match exactly, and a mismatch leaves the whole array untouched. With the
    // right length, elements are read in place, so one whose reader refuses the value keeps what
    // it had.
    if (!j.is_array() || j.size() != N)
      return detail::fieldError(c, "expected a list of " + std::to_string(N) + ", got " + detail::typeName(j));
    for (size_t i = 0; i < N; ++i) {
      pushIndex(c, i);
      FieldCodec<T>::read(v[i], j[i], c);
      popIndex(c);
    }
  }
};

template <typename T> struct FieldCodec<std::optional<T>> {
  // Empty is written as null, and null is read back as empty.
  static Json write(const std::optional<T>& v) { return v ? FieldCodec<T>::write(*v) : Json(); }
  static void read(std::optional<T>& v, const Json& j, FieldContext& c) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    T value{};
    FieldCodec<T>::read(value, j, c);
    v = std::move(value);
  }
};

} // namespace duskrun
