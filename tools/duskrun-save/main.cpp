// duskrun-save: reads and writes save files by hand, with the game's own code and
// password, for support and for making test saves.
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileIO.h"
#include "save/Encryption.h"
#include "save/SaveDocument.h"
#include "save/SaveLoadHandler.h"
#include "save/SaveManager.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace duskrun;

constexpr const char* usageText =
    "usage: duskrun-save [--data-dir DIR] decode [FILE]\n"
    "       duskrun-save [--data-dir DIR] encode [--raw] IN.json [OUT]\n"
    "       duskrun-save [--data-dir DIR] init\n"
    "\n"
    "  decode  prints the JSON document of a save file (default: the data folder's save)\n"
    "  encode  enciphers a JSON document into a save file (default: the data folder's save,\n"
    "          kept safe the way the game keeps it); the document must read as a save and\n"
    "          is written the way the game writes it, unless --raw: then as it stands\n"
    "  init    runs the game's start-up on the data folder's save\n"
    "\n"
    "  IN.json may be - for standard input. The data folder is --data-dir, else\n"
    "  $DUSKRUN_DATA_DIR, else $XDG_DATA_HOME/duskrun, else ~/.local/share/duskrun.\n";

int usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "duskrun-save: " << problem << "\n";
  std::cerr << usageText;
  return 2;
}

std::string defaultSavePath() { return SaveManager().path(); }

int decode(const std::vector<std::string>& args) {
  if (args.size() > 1) return usage("decode takes at most one file");
  const std::string file = args.empty() ? defaultSavePath() : args[0];
  const auto text = readFile(file);
  if (!text) {
    std::cerr << "duskrun-save: cannot read " << file << "\n";
    return 1;
  }
  std::string error;
  std::string json;
  const auto data = SaveManager::decodeFileText(*text, SaveManager::hashkey, &error, &json);
  if (json.empty()) {
    // Deciphered text that does not read as records is still worth showing: it is
    // what someone repairing the file needs to see.
    std::string why;
    if (auto plain = Encryption::Decrypt(*text, SaveManager::hashkey, &why)) json = std::move(*plain);
    else {
      std::cerr << "duskrun-save: " << file << " is unreadable: " << why << "\n";
      return 1;
    }
  }
  const auto document = nlohmann::ordered_json::parse(json, nullptr, false);
  if (document.is_discarded()) std::cout << json << "\n";
  else std::cout << document.dump(2) << "\n";
  if (!data) {
    std::cerr << "duskrun-save: " << file << " does not read as a save: " << error << "\n";
    return 1;
  }
  return 0;
}

int encode(std::vector<std::string> args) {
  bool raw = false;
  if (!args.empty() && args[0] == "--raw") {
    raw = true;
    args.erase(args.begin());
  }
  if (args.empty() || args.size() > 2) return usage("encode takes IN.json and at most one OUT");
  std::optional<std::string> input;
  if (args[0] == "-") input = std::string(std::istreambuf_iterator<char>(std::cin), {});
  else input = readFile(args[0]);
  if (!input) {
    std::cerr << "duskrun-save: cannot read " << args[0] << "\n";
    return 1;
  }
  std::string json = *input;
  if (!raw) {
    std::string error;
    const auto data = SaveDocument::fromJson(*input, &error);
    if (!data) {
      std::cerr << "duskrun-save: " << args[0] << " does not read as a save: " << error << "\n";
      return 1;
    }
    json = SaveDocument::toJson(*data);
  }
  std::string error;
  const auto fileText = Encryption::Encrypt(json, SaveManager::hashkey, &error);
  if (!fileText) {
    std::cerr << "duskrun-save: cannot encipher: " << error << "\n";
    return 1;
  }
  if (args.size() == 2) {
    if (!writeFileAtomic(args[1], *fileText)) return 1;
    return 0;
  }
  return SaveManager().replaceFile(*fileText) ? 0 : 1;
}

int init(const std::vector<std::string>& args) {
  if (!args.empty()) return usage("init takes no arguments");
  SaveManager manager;
  SaveLoadHandler handler(manager);
  handler.InitSaveHandler();
  // The start-up logs and goes on whatever happens; a tool must say whether it worked.
  const auto text = readFile(manager.path());
  std::string error = "the file cannot be read";
  if (text && SaveManager::decodeFileText(*text, SaveManager::hashkey, &error)) return 0;
  std::cerr << "duskrun-save: " << manager.path() << " is not a readable save after start-up: " << error << "\n";
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  while (!args.empty()) {
    if (args[0] == "-h" || args[0] == "--help") {
      std::cout << usageText;
      return 0;
    }
    if (args[0] == "--data-dir") {
      if (args.size() < 2 || args[1].empty()) return usage("--data-dir needs a folder");
      DataFolder::set(args[1]);
      args.erase(args.begin(), args.begin() + 2);
    } else if (args[0].starts_with("--data-dir=")) {
      const std::string folder = args[0].substr(std::string("--data-dir=").size());
      if (folder.empty()) return usage("--data-dir needs a folder");
      DataFolder::set(folder);
      args.erase(args.begin());
    } else {
      break;
    }
  }
  if (args.empty()) return usage("no command given");
  const std::string command = args[0];
  args.erase(args.begin());
  try {
    if (command == "decode") return decode(args);
    if (command == "encode") return encode(args);
    if (command == "init") return init(args);
  } catch (const std::exception& e) {
    std::cerr << "duskrun-save: " << e.what() << "\n";
    return 1;
  }
  return usage("unknown command '" + command + "'");
}
