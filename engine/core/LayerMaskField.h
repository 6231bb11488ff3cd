/*
 * Lets a layer mask be a content field: reading turns names into bits through the Layers table,
 * and writing turns set bits back into names, so both depend on the table in force at that moment.
 */
#pragma once
// A layer mask as content writes it: a list of layer names (["Ground", "WallSlide"]),
// or a plain number. Dumps show the names.
#include "engine/core/FieldCodec.h"
#include "engine/core/Layers.h"

namespace duskrun {

struct LayerMaskField {
  LayerMask value = 0;
  LayerMaskField() = default;
  LayerMaskField(LayerMask mask) : value(mask) {}
  operator LayerMask() const { return value; }
};

template <> struct FieldCodec<LayerMaskField> {
  static Json write(const LayerMaskField& mask) {
    Json names = Json::array();
    for (int i = 0; i < Layers::kMaxLayers; ++i)
      if (mask.value & (LayerMask{1} << i)) names.push_back(Layers::name(i));
    return names;
  }
  static void read(LayerMaskField& mask, const Json& json, FieldContext& context) {
    if (json.is_number_unsigned() || json.is_number_integer()) {
      // The cast wraps, so -1 gives a mask with all 32 bits set.
      mask.value = static_cast<LayerMask>(json.get<long long>());
      return;
    }
    // On this path the mask keeps the value it had before.
    if (!json.is_array()) return detail::fieldError(context, "expected a list of layer names, got " + detail::typeName(json));
    LayerMask value = 0;
    for (const auto& entry : json) {
      const int index = entry.is_string() ? Layers::index(entry.get<std::string>()) : -1;
      if (index < 0) {
        // A bad entry, unknown name or non-string alike, is reported and skipped; the remaining
        // names still count.
        detail::fieldError(context, "no layer " + entry.dump());
        continue;
      }
      value |= LayerMask{1} << index;
    }
    mask.value = value;
  }
};

} // namespace duskrun
