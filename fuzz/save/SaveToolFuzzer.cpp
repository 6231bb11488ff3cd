// Feeds arbitrary bytes to the save tool's decode command: as the text of a save file,
// and enciphered as a save's plain text, since random cipher text almost never
// deciphers into a document the printer would get far with.
//
// What must hold: nothing crashes, overflows the stack or leaks, and the command
// always ends with an exit status and, when it fails, a reason.
#include "save/Encryption.h"
#include "save/SaveManager.h"
#include "tools/duskrun-save/SaveTool.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace duskrun;
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  const auto decode = [](const std::string& fileText) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = decodeSaveText(fileText, "fuzz.bin", out, err);
    if (status != 0 && status != 1) std::abort();
    if (status != 0 && err.str().empty()) std::abort(); // a failure must say why
  };
  decode(input);
  if (const auto cipher = Encryption::Encrypt(input, SaveManager::hashkey)) decode(*cipher);
  return 0;
}
