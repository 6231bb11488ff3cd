// Feeds arbitrary bytes to the save's load path: as the text of a save file (Base64,
// cipher, JSON, records), and as a deciphered JSON document, since random cipher text
// almost never deciphers into something the JSON reader would get far with.
//
// What must hold: nothing crashes or leaks; whatever reads as a tree writes back out
// as a document that reads as the same tree; a tree comes only from JSON, and a text
// refused as "not JSON" is not JSON.
#include "save/Encryption.h"
#include "save/SaveDocument.h"
#include "save/SaveManager.h"

#include <nlohmann/json.hpp>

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
  // such rule, and the save's reader refuses any NUL.
  if (input.find('\0') != std::string_view::npos) {
    if (readAsTree) std::abort();
    return;
  }
  const bool accepted = nlohmann::json::accept(input.begin(), input.end());
  // Text that is not JSON may fail on the records first, being read in one pass.
  if (readAsTree && !accepted) std::abort();
  if (!readAsTree && accepted && why.starts_with("not JSON")) std::abort();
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
