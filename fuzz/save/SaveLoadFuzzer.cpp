// Feeds arbitrary bytes to the save's load path: as the text of a save file (Base64,
// cipher, JSON, records), and as a deciphered JSON document, since random cipher text
// almost never deciphers into something the JSON reader would get far with.
//
// What must hold: nothing crashes or leaks; whatever reads as a tree writes back out
// as a document that reads as the same tree; and the save's own JSON reader agrees
// with nlohmann-json on what is JSON, and on the value of a lone string or number.
#include "save/Encryption.h"
#include "save/JsonCursor.h"
#include "save/SaveDocument.h"
#include "save/SaveManager.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace duskrun;

// Absent records are written as what their constructors make, so they read back present.
Data withEveryRecord(Data data) {
  if (!data.User) data.User.emplace();
  if (!data.Setting) data.Setting.emplace();
  if (!data.Play) data.Play.emplace();
  for (auto& hero : data.Characters)
    if (!hero.mod) hero.mod.emplace();
  return data;
}

void checkRewriteReadsTheSame(const Data& read) {
  const Data data = withEveryRecord(read);
  const std::string json = SaveDocument::toJson(read);
  const auto back = SaveDocument::fromJson(json);
  if (!back || !(*back == data)) std::abort();
  if (SaveDocument::toJson(*back) != json) std::abort();
  const auto fileText = SaveManager::encodeFileText(data, SaveManager::hashkey);
  if (!fileText) std::abort();
  const auto fromFile = SaveManager::decodeFileText(*fileText, SaveManager::hashkey);
  if (!fromFile || !(*fromFile == data)) std::abort();
}

// readAsTree: the document reader took the input; why: what it said when it did not.
void checkAgainstNlohmann(std::string_view input, bool readAsTree, std::string_view why) {
  // nlohmann-json takes a NUL byte between tokens for the end of the text; JSON has no
  // such rule, and the save's reader holds to JSON.
  if (input.find('\0') != std::string_view::npos) return;
  const bool accepted = nlohmann::json::accept(input.begin(), input.end());
  if (JsonCursor::validate(input) != accepted) std::abort();
  // A tree only from JSON, and "not JSON" only about what is not. (Text that is not
  // JSON may fail on the records first, being read in one pass.)
  if (readAsTree && !accepted) std::abort();
  if (!readAsTree && accepted && why.starts_with("not JSON")) std::abort();
  if (!accepted) return;
  const auto value = nlohmann::json::parse(input.begin(), input.end());
  if (value.is_string()) {
    JsonCursor cursor(input);
    std::string text;
    cursor.readString(text);
    if (text != value.get_ref<const std::string&>()) std::abort();
  } else if (value.is_number()) {
    JsonCursor cursor(input);
    const JsonCursor::Number n = cursor.readNumber();
    if (value.is_number_float()) {
      const double d = value.get<double>();
      if (n.integer || n.value != d || std::signbit(n.value) != std::signbit(d)) std::abort();
    } else if (value.is_number_unsigned()) {
      if (!n.integer || n.negative || n.magnitude != value.get<std::uint64_t>()) std::abort();
    } else {
      const std::int64_t i = value.get<std::int64_t>();
      const std::uint64_t magnitude = i < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
      if (!n.integer || n.negative != (i < 0) || n.magnitude != magnitude) std::abort();
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);

  std::string error;
  if (const auto data = SaveManager::decodeFileText(input, SaveManager::hashkey, &error)) {
    checkRewriteReadsTheSame(*data);
  } else if (error.empty()) {
    std::abort(); // a failure must say why
  }

  error.clear();
  const auto tree = SaveDocument::fromJson(input, &error);
  if (tree) checkRewriteReadsTheSame(*tree);
  checkAgainstNlohmann(input, tree.has_value(), error);

  // Whatever the bytes, the cipher gives them back.
  const auto cipher = Encryption::Encrypt(input, SaveManager::hashkey);
  if (!cipher || Encryption::Decrypt(*cipher, SaveManager::hashkey) != std::string(input)) std::abort();
  return 0;
}
