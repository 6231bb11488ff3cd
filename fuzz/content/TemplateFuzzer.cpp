// Templates as the game instantiates them: the object tree, every registered
// component's fields, nested templates and overrides, then a few frames of the hooks.
// What must hold: no crash, no stack overflow, no leak, whatever the document.
#include "FuzzSupport.h"

#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace duskrun;
  fuzz::setUpOnce();
  const auto doc = fuzz::contentDocument(std::string_view(reinterpret_cast<const char*>(bytes), size));
  if (!doc || !doc->is_object()) return 0;
  // A template file, or a bare node (scene files hold lists of them).
  const nlohmann::json& root = doc->contains("root") ? (*doc)["root"] : *doc;
  Engine engine;
  InstantiateOptions options;
  if (doc->contains("overrides")) options.overrides = &(*doc)["overrides"];
  instantiateNode(engine.world(), root, "Fuzz.json", options);
  for (int frame = 0; frame < 3; ++frame) engine.runFrame(1.0 / 90.0);
  return 0;
}
