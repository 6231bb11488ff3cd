/*
 * Finds, reads and caches the JSON documents under one content folder and builds data assets and
 * templates from them. loadAsset and loadTemplate both go through loadJson, which checks the path,
 * the nesting depth and the syntax, and then make their own object, kept in a cache of its own.
 * Failures come back as null or an empty list and are not cached, so a later call tries again.
 * Problems found on the way are gathered in errors_, which outlives clearCache and setRoot.
 */
#include "engine/assets/Content.h"

#include "engine/core/JsonDepth.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace duskrun {

Content& Content::instance() {
  static Content content;
  return content;
}

namespace {

// The environment variable wins if it is set and not empty, then a content folder beside the
// executable, then the path fixed at build time or "content" under the working directory.
std::filesystem::path defaultRoot() {
  if (const char* env = std::getenv("DUSKRUN_CONTENT"); env && *env) return env;
  // An installed game keeps content beside the executable.
  std::error_code ec;
  // Where this link cannot be read, ec is set and the lookup beside the executable is skipped.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto beside = exe.parent_path() / "content";
    if (std::filesystem::is_directory(beside / "Scenes", ec)) return beside;
  }
#ifdef DUSKRUN_CONTENT_DIR
  return DUSKRUN_CONTENT_DIR;
#else
  return "content";
#endif
}

} // namespace

Content::Content() : root_(defaultRoot()) {}

void Content::setRoot(std::filesystem::path root) {
  root_ = std::move(root);
  // The caches are keyed by resource path without the root, so old entries would otherwise answer
  // for files in the new folder.
  clearCache();
}

// Drops just the caches' own shares; objects that callers still hold stay valid but differ from
// those loaded afterwards.
void Content::clearCache() {
  json_.clear();
  assets_.clear();
  templates_.clear();
}

std::filesystem::path Content::fileOf(std::string_view resourcePath, std::string_view extension) const {
  // The extension is appended, not substituted, so a name with a dot keeps it: "a.b" becomes
  // "a.b.json".
  return root_ / (std::string(resourcePath) + std::string(extension));
}

bool Content::exists(std::string_view resourcePath) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(fileOf(resourcePath), ec);
}

void Content::report(const std::string& file, const std::string& field, const std::string& reason) {
  std::string line = file + ": " + field + ": " + reason;
  logError(line);
  errors_.push_back(std::move(line));
}

namespace {
// Resource paths stay inside the content folder: no absolute paths, no "..".
bool safeResourcePath(std::string_view path) {
  // Joining an absolute path to root_ with operator/ would replace the root altogether.
  if (path.empty() || path.front() == '/') return false;
  std::filesystem::path p{std::string(path)};
  // Compared part by part, so "a/../b" is refused while "a..b" is an ordinary name.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}
} // namespace

std::shared_ptr<const nlohmann::json> Content::loadJson(std::string_view resourcePath) {
  // Paths get into the cache only after passing the checks below, so a hit needs none of them.
  if (auto it = json_.find(resourcePath); it != json_.end()) return it->second;
  const std::string name(resourcePath);
  if (!safeResourcePath(resourcePath)) {
    report(name, "(path)", "not a resource path inside content/");
    return nullptr;
  }
  std::ifstream in(fileOf(resourcePath));
  if (!in) {
    report(name + ".json", "(file)", "missing");
    return nullptr;
  }
  std::stringstream text;
  // An empty file leaves the text empty, which the parser then reports as invalid JSON.
  text << in.rdbuf();
  // Copying or walking a parsed document recurses; a hostile file must not get that far.
  if (const size_t depth = jsonNestingDepth(text.view()); depth > kMaxContentNesting) {
    report(name + ".json", "(document)",
           "nested deeper than " + std::to_string(kMaxContentNesting) + " levels (" + std::to_string(depth) + ")");
    return nullptr;
  }
  try {
    auto doc = std::make_shared<const nlohmann::json>(nlohmann::json::parse(text.str()));
    json_.emplace(name, doc);
    return doc;
  } catch (const nlohmann::json::parse_error& e) {
    report(name + ".json", "(document)", std::string("not valid JSON: ") + e.what());
    return nullptr;
  }
}

std::vector<std::string> Content::list(std::string_view folder) const {
  std::vector<std::string> out;
  if (!safeResourcePath(folder)) return out;
  std::error_code ec;
  const auto dir = root_ / std::string(folder);
  // With ec given, a missing folder yields an empty range instead of an exception, and so an empty
  // list.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    out.push_back(std::string(folder) + "/" + entry.path().stem().string());
  }
  // Directory order is unspecified, so sorting makes results repeatable. It compares text:
  // "SO/PlayerModel/10" comes before "SO/PlayerModel/2".
  std::sort(out.begin(), out.end());
  return out;
}

std::shared_ptr<DataAsset> Content::makeAsset(const nlohmann::json& json, const std::string& file) {
  if (!json.is_object() || !json.contains("type") || !json["type"].is_string()) {
    report(file, "type", "a data asset needs a \"type\" naming its kind");
    return nullptr;
  }
  const std::string typeName = json["type"].get<std::string>();
  const TypeInfo* type = TypeRegistry::instance().find(typeName);
  if (!type || type->kind != TypeKind::DataAsset || !type->create) {
    report(file, "type", "unknown data asset type \"" + typeName + "\"");
    return nullptr;
  }
  std::unique_ptr<Reflected> made = type->create();
  // The kind check above is what makes this downcast valid. Ownership moves from the unique_ptr to
  // the shared_ptr.
  std::shared_ptr<DataAsset> asset(static_cast<DataAsset*>(made.release()));
  FieldContext context;
  context.file = file;
  context.errors = &errors_;
  // Field errors go to errors_ but do not reject the asset; it is returned with whatever could be
  // read.
  TypeRegistry::instance().readFields(*asset, json, context, {"type"});
  return asset;
}

std::shared_ptr<const DataAsset> Content::loadAsset(std::string_view resourcePath) {
  if (auto it = assets_.find(resourcePath); it != assets_.end()) return it->second;
  auto json = loadJson(resourcePath);
  if (!json) return nullptr;
  const std::string name(resourcePath);
  auto asset = makeAsset(*json, name + ".json");
  if (!asset) return nullptr;
  // Set before the asset is cached, because from then on it is handed out as const.
  asset->resourcePath = name;
  assets_.emplace(name, asset);
  return asset;
}

std::shared_ptr<const Template> Content::loadTemplate(std::string_view resourcePath) {
  if (auto it = templates_.find(resourcePath); it != templates_.end()) return it->second;
  auto json = loadJson(resourcePath);
  if (!json) return nullptr;
  const std::string name(resourcePath);
  // find is called only on an object; anything else takes end() and is refused by the next test.
  const auto type = json->is_object() ? json->find("type") : json->end();
  if (!json->is_object() || type == json->end() || *type != "Template") {
    report(name + ".json", "type", "a template must say \"type\": \"Template\"");
    return nullptr;
  }
  if (!json->contains("root") || !json->at("root").is_object()) {
    report(name + ".json", "root", "a template needs a root object");
    return nullptr;
  }
  auto t = std::make_shared<Template>();
  t->resourcePath = name;
  // A copy, so the template does not depend on the cached document staying alive.
  t->root = json->at("root");
  templates_.emplace(name, t);
  return t;
}

} // namespace duskrun
