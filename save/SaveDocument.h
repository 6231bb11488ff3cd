#pragma once
// The save tree as JSON text: one object per record, every field a member of the same
// name in declaration order and nothing else.
#include "save/Data.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace duskrun {

class SaveDocument {
public:
  // How deep the save's own records nest: Data, Play, ERespawn, a zone, its tmp list,
  // a template, its isdead list. Members of other names may hold anything, but a
  // document much deeper than this is no save.
  static constexpr std::size_t maxDepth = 7;

  // Numbers are written so that they read back to the same value. What JSON cannot
  // hold is written as the nearest thing it can, with a warning: NaN as 0, an
  // infinity as the largest finite value of its type, text that is not UTF-8 with
  // U+FFFD in place of the bad bytes.
  static std::string toJson(const Data& data);

  // The tree the text describes, or nothing (and why, in *error) when the text is not
  // JSON (as nlohmann-json reads it: strict RFC 8259, UTF-8 only; the reason then
  // starts with "not JSON"), a member has the wrong type or a value out of its range,
  // or the document holds none of the save's records. Missing members keep their
  // constructor values; unknown members are ignored, at any depth. Never throws.
  static std::optional<Data> fromJson(std::string_view json, std::string* error = nullptr);
};

} // namespace duskrun
