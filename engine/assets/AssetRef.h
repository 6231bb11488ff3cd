/*
 * Lets a reflected field hold a loaded asset or template together with the path it was written as.
 * Reading a field goes through Content, so references to the same path share one cached object,
 * and writing puts the path back. A failed load leaves asset null but keeps path, so the reference
 * is not lost when the field is written again.
 */
#pragma once
// Fields that name a data asset or a template by resource path. The referenced file
// is loaded when the field is read.
#include "engine/assets/Content.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/TypeRegistry.h"

namespace duskrun {

template <typename T> struct AssetRef {
  std::string path;
  std::shared_ptr<const T> asset;
  const T* get() const { return asset.get(); }
  // Does no null check; test the reference first, as a failed or absent one holds no asset.
  const T* operator->() const { return asset.get(); }
  explicit operator bool() const { return static_cast<bool>(asset); }
};

// Separate from AssetRef because templates come from loadTemplate and its own cache, while load<T>
// casts from DataAsset.
struct TemplateRef {
  std::string path;
  std::shared_ptr<const Template> asset;
  const Template* get() const { return asset.get(); }
  explicit operator bool() const { return static_cast<bool>(asset); }
};

template <typename T> struct FieldCodec<AssetRef<T>> {
  static Json write(const AssetRef<T>& ref) { return ref.path.empty() ? Json() : Json(ref.path); }
  static void read(AssetRef<T>& ref, const Json& json, FieldContext& context) {
    // Reset first so that null, which is valid and means no asset, also clears an earlier value.
    ref = {};
    if (json.is_null()) return;
    if (!json.is_string()) return context.error("expected a resource path, got " + detail::typeName(json));
    ref.path = json.get<std::string>();
    ref.asset = Content::instance().load<T>(ref.path);
    // Content has already reported the cause; this error adds which field asked for the asset.
    if (!ref.asset) context.error("cannot load asset \"" + ref.path + "\"");
  }
};

template <> struct FieldCodec<TemplateRef> {
  static Json write(const TemplateRef& ref) { return ref.path.empty() ? Json() : Json(ref.path); }
  static void read(TemplateRef& ref, const Json& json, FieldContext& context) {
    ref = {};
    if (json.is_null()) return;
    if (!json.is_string()) return context.error("expected a template path, got " + detail::typeName(json));
    ref.path = json.get<std::string>();
    ref.asset = Content::instance().loadTemplate(ref.path);
    if (!ref.asset) context.error("cannot load template \"" + ref.path + "\"");
  }
};

} // namespace duskrun
