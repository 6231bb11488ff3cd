/*
 * Deciphers a save file to JSON, enciphers JSON into a save file, or runs the game's save
 * start-up, as the command line asks. runSaveTool strips the leading options first, so --data-dir
 * has set the data folder before a command asks SaveManager for its path. Printed documents and
 * help go to the output stream, complaints to the error stream. The commands share
 * SaveManager::hashkey, and decode leaves the printing to decodeSaveText, which works on text
 * already read.
 */
#include "tools/duskrun-save/SaveTool.h"

#include "engine/core/JsonDepth.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileIO.h"
#include "save/Encryption.h"
#include "save/SaveDocument.h"
#include "save/SaveLoadHandler.h"
#include "save/SaveManager.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <iterator>

namespace duskrun {
namespace {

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

// Returns the bad-use status itself, so a caller can complain and leave in one statement. An empty
// problem leaves out the first line and prints the usage alone.
int usage(std::ostream& err, const std::string& problem) {
  if (!problem.empty()) err << "duskrun-save: " << problem << "\n";
  err << usageText;
  return 2;
}

int decode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() > 1) return usage(err, "decode takes at most one file");
  const std::string file = args.empty() ? SaveManager().path() : args[0];
  std::string why;
  const auto text = readFile(file, &why);
  if (!text) {
    err << "duskrun-save: cannot read " << file << ": " << why << "\n";
    return 1;
  }
  // The path goes along for the messages; decodeSaveText does not open the file again.
  return decodeSaveText(*text, file, out, err);
}

// Takes its arguments by value because --raw is erased from them. The flag counts as such in first
// place, before IN.json.
int encode(std::vector<std::string> args, std::ostream& err) {
  bool raw = false;
  if (!args.empty() && args[0] == "--raw") {
    raw = true;
    args.erase(args.begin());
  }
  if (args.empty() || args.size() > 2) return usage(err, "encode takes IN.json and at most one OUT");
  std::optional<std::string> input;
  std::string why;
  // Standard input is read to its end and gives a value even when it is empty, so the failure
  // below concerns named files.
  if (args[0] == "-") input = std::string(std::istreambuf_iterator<char>(std::cin), {});
  else input = readFile(args[0], &why);
  if (!input) {
    err << "duskrun-save: cannot read " << args[0] << ": " << why << "\n";
    return 1;
  }
  std::string json = *input;
  // Going through SaveDocument and back both refuses text that is no save and puts the rest into
  // the game's own form. Raw text skips both and is enciphered as read.
  if (!raw) {
    std::string error;
    const auto data = SaveDocument::fromJson(*input, &error);
    if (!data) {
      err << "duskrun-save: " << args[0] << " does not read as a save: " << error << "\n";
      return 1;
    }
    json = SaveDocument::toJson(*data);
  }
  std::string error;
  const auto fileText = Encryption::Encrypt(json, SaveManager::hashkey, &error);
  if (!fileText) {
    err << "duskrun-save: cannot encipher: " << error << "\n";
    return 1;
  }
  // A named OUT is written directly; the default save goes through SaveManager::replaceFile
  // instead.
  if (args.size() == 2) return writeFileAtomic(args[1], *fileText) ? 0 : 1;
  return SaveManager().replaceFile(*fileText) ? 0 : 1;
}

// Success takes two things: the start-up reports that it worked, and the file it left behind can
// be read back and decoded.
int init(const std::vector<std::string>& args, std::ostream& err) {
  if (!args.empty()) return usage(err, "init takes no arguments");
  SaveManager manager;
  SaveLoadHandler handler(manager);
  // The game goes on whatever its start-up met; a tool must say whether it worked.
  if (!handler.InitSaveHandler()) {
    err << "duskrun-save: init could not write " << manager.path() << " (the reason is logged above)\n";
    return 1;
  }
  const auto text = readFile(manager.path());
  // Set beforehand for a failed read: the && below then skips decodeFileText, which would
  // otherwise supply the reason.
  std::string error = "the file cannot be read";
  if (text && SaveManager::decodeFileText(*text, SaveManager::hashkey, &error)) return 0;
  err << "duskrun-save: " << manager.path() << " is not a readable save after start-up: " << error << "\n";
  return 1;
}

} // namespace

// Text can be printed and the status still be 1: the document comes out first, then the complaint
// that it does not read as a save.
int decodeSaveText(const std::string& fileText, const std::string& file, std::ostream& out, std::ostream& err) {
  std::string error;
  std::string json;
  const auto data = SaveManager::decodeFileText(fileText, SaveManager::hashkey, &error, &json);
  if (json.empty()) {
    // Deciphered text that does not read as records is still worth showing: it is
    // what someone repairing the file needs to see.
    std::string why;
    if (auto plain = Encryption::Decrypt(fileText, SaveManager::hashkey, &why)) {
      json = std::move(*plain);
    } else {
      err << "duskrun-save: " << file << " is unreadable: " << why << "\n";
      return 1;
    }
  }
  // Printing walks the document recursively; nothing a save holds comes near this.
  if (const size_t depth = jsonNestingDepth(json); depth > SaveDocument::maxDepth) {
    err << "duskrun-save: " << file << " holds a document nested deeper than a save (" << depth
        << " levels; a save has at most " << SaveDocument::maxDepth << "); not printing it\n";
    return 1;
  }
  // With exceptions turned off, bad JSON gives a discarded value and the deciphered text is
  // printed as it stands. The ordered type keeps the file's key order, and the replace handler
  // keeps dump from throwing on bytes that are not UTF-8.
  const auto document = nlohmann::ordered_json::parse(json, nullptr, false);
  if (document.is_discarded()) out << json << "\n";
  else out << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  if (!data) {
    err << "duskrun-save: " << file << " does not read as a save: " << error << "\n";
    return 1;
  }
  return 0;
}

// Options are taken only before the command, in a loop, so a repeated --data-dir overrides the one
// before. Both spellings work: "--data-dir saves" uses up two arguments, "--data-dir=saves" one.
int runSaveTool(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  while (!args.empty()) {
    if (args[0] == "-h" || args[0] == "--help") {
      out << usageText;
      return 0;
    }
    if (args[0] == "--data-dir") {
      if (args.size() < 2 || args[1].empty()) return usage(err, "--data-dir needs a folder");
      DataFolder::set(args[1]);
      args.erase(args.begin(), args.begin() + 2);
    } else if (args[0].starts_with("--data-dir=")) {
      const std::string folder = args[0].substr(std::string("--data-dir=").size());
      if (folder.empty()) return usage(err, "--data-dir needs a folder");
      DataFolder::set(folder);
      args.erase(args.begin());
    } else {
      break;
    }
  }
  if (args.empty()) return usage(err, "no command given");
  const std::string command = args[0];
  args.erase(args.begin());
  // An exception from a command becomes a message and status 1 instead of ending the program.
  try {
    if (command == "decode") return decode(args, out, err);
    if (command == "encode") return encode(args, err);
    if (command == "init") return init(args, err);
  } catch (const std::exception& e) {
    err << "duskrun-save: " << e.what() << "\n";
    return 1;
  }
  return usage(err, "unknown command '" + command + "'");
}

} // namespace duskrun
