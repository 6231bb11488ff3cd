/*
 * Looks up a response header by comparing names of equal length letter by letter in lower case;
 * characters pass through unsigned char because tolower is undefined for negative values.
 */
#include "engine/platform/HttpClient.h"

#include <algorithm>
#include <cctype>

namespace duskrun {

std::string HttpResponse::header(std::string_view name) const {
  const auto sameName = [&](const std::string& have) {
    return have.size() == name.size() && std::equal(have.begin(), have.end(), name.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  for (const auto& [key, value] : headers)
    if (sameName(key)) return value;
  return {};
}

} // namespace duskrun
