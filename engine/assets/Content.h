#pragma once
// Resource paths under content/: "SO/PlayerModel/0" is content/SO/PlayerModel/0.json.
// Documents, data assets and templates are loaded once and cached. Every problem is
// reported with file, field and reason, logged, and kept in errors() for tests and
// content checks; a caller gets null and goes on.
#include "engine/assets/DataAsset.h"
#include "engine/assets/Template.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace duskrun {

class Content {
public:
  static Content& instance();

  // The content folder; DUSKRUN_CONTENT or the build's source folder by default.
  void setRoot(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path fileOf(std::string_view resourcePath, std::string_view extension = ".json") const;
  bool exists(std::string_view resourcePath) const;

  std::shared_ptr<const nlohmann::json> loadJson(std::string_view resourcePath);
  // Resource paths of every .json under a folder (not the folder's sub-folders), by name.
  std::vector<std::string> list(std::string_view folder) const;

  std::shared_ptr<const DataAsset> loadAsset(std::string_view resourcePath);
  template <typename T> std::shared_ptr<const T> load(std::string_view resourcePath) {
    auto asset = loadAsset(resourcePath);
    if (!asset) return nullptr;
    auto typed = std::dynamic_pointer_cast<const T>(asset);
    if (!typed) report(std::string(resourcePath), "type", "is not the kind of asset asked for");
    return typed;
  }
  // Every asset of the type in the folder, in file-name order.
  template <typename T> std::vector<std::shared_ptr<const T>> loadAll(std::string_view folder) {
    std::vector<std::shared_ptr<const T>> out;
    for (const auto& path : list(folder))
      if (auto asset = load<T>(path)) out.push_back(std::move(asset));
    return out;
  }

  std::shared_ptr<const Template> loadTemplate(std::string_view resourcePath);

  // Turns JSON into a fresh asset of its "type" (not cached); for loaders and tests.
  std::shared_ptr<DataAsset> makeAsset(const nlohmann::json& json, const std::string& file);

  void report(const std::string& file, const std::string& field, const std::string& reason);
  const std::vector<std::string>& errors() const { return errors_; }
  std::vector<std::string>& errorSink() { return errors_; }
  void clearErrors() { errors_.clear(); }
  void clearCache();

private:
  Content();
  std::filesystem::path root_;
  std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> json_;
  std::map<std::string, std::shared_ptr<const DataAsset>, std::less<>> assets_;
  std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates_;
  std::vector<std::string> errors_;
};

} // namespace duskrun
