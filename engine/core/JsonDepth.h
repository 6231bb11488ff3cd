#pragma once
// How deeply a JSON text's arrays and objects nest, found by one pass over its
// brackets. Readers that walk a parsed document recursively (copying, printing,
// building objects) refuse texts nested past what they take before parsing them, so a
// hostile file cannot run them out of stack.
#include <cstddef>
#include <string_view>

namespace duskrun {

// The deepest nesting of arrays and objects (0 for a lone value); brackets inside
// strings do not count. Not a validator: malformed text gets a number too.
std::size_t jsonNestingDepth(std::string_view text);

// What content documents (templates, maps, clips, scripts) may nest: far more than any
// editor writes, far less than a recursive reader's stack takes.
inline constexpr std::size_t kMaxContentNesting = 512;

} // namespace duskrun
