#pragma once
// Handle fields: in templates a path within the template's own tree ("Body/Sword",
// "" for the root), resolved once the whole tree exists; in dumps the target's full
// path, or null.
#include "engine/core/FieldCodec.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace duskrun {

namespace detail {
// Queues the resolution of `path` against the context's root; `assign` gets the
// object found and returns an error text, empty when it took it. A missing object or
// an error is reported with the field's place.
void resolveObjectLater(FieldContext& context, const Json& path, std::function<std::string(SceneObject*)> assign);
} // namespace detail

template <typename T> struct FieldCodec<Handle<T>> {
  static Json write(const Handle<T>& handle) {
    T* target = handle.get();
    if (!target) return Json();
    if constexpr (std::is_same_v<T, SceneObject>) {
      return target->path();
    } else {
      if (auto* component = dynamic_cast<const Component*>(target)) return component->object().path();
      return Json();
    }
  }
  static void read(Handle<T>& handle, const Json& json, FieldContext& context) {
    handle.reset();
    if (json.is_null()) return;
    detail::resolveObjectLater(context, json, [&handle](SceneObject* found) -> std::string {
      if constexpr (std::is_same_v<T, SceneObject>) {
        handle = found->handle();
        return {};
      } else {
        for (const auto& c : found->components())
          if (T* typed = dynamic_cast<T*>(c.get())) {
            handle = Handle<T>(c->lifeToken(), typed);
            return {};
          }
        return "object \"" + found->name() + "\" has no component of the field's type";
      }
    });
  }
};

} // namespace duskrun
