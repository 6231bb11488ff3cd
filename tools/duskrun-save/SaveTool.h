#pragma once
// The save tool's commands, apart from its main() so tests and fuzzers run the very
// same code: what it prints goes to `out`, what it says about problems to `err`.
#include <iosfwd>
#include <string>
#include <vector>

namespace duskrun {

// The whole command line after the program name; the exit status (0 done, 1 failed,
// 2 bad use).
int runSaveTool(std::vector<std::string> args, std::ostream& out, std::ostream& err);

// decode on a file's text: prints the document of a save file (or what it deciphers
// to when that is no save) and says why it is unreadable. `file` names it in messages.
int decodeSaveText(const std::string& fileText, const std::string& file, std::ostream& out, std::ostream& err);

} // namespace duskrun
