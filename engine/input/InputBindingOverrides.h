#pragma once
// The player's own bindings, laid over the shipped input-actions documents. The
// documents stay as shipped; every control a player moved is one stored preference,
//
//   "inputbinding|PlayerInput|Player/Jump|<Keyboard>/space" = "<Keyboard>/l"
//
// keyed by the document's name, the action and the binding's key (its "id" in the
// document, else its path there), never by its place in a list, plus one list of those
// keys per document ("inputbindings|PlayerInput") so entries whose action is gone can
// still be found. Every collection read from a document gets the overrides as it
// loads; a rebind reaches every live collection of that document at once.
//
// The first collection of a document in a run checks what is stored against it: an
// entry naming an action or binding the document no longer has, or a control that
// cannot stand in that binding, is dropped with a log line and the rest applied.
#include "engine/input/InputBindingSlot.h"
#include "engine/input/InputDeviceKind.h"

#include <map>
#include <string>

namespace duskrun {

class InputActionAsset;

class InputBindingOverrides {
public:
  // Without persistence the overrides live as long as the object (tests, tools);
  // with it they are read from and written to the preferences.
  explicit InputBindingOverrides(bool persistent);
  ~InputBindingOverrides();
  InputBindingOverrides(const InputBindingOverrides&) = delete;
  InputBindingOverrides& operator=(const InputBindingOverrides&) = delete;

  // The one the running input system keeps, or null.
  static InputBindingOverrides* current();
  bool persistent() const { return persistent_; }

  // Lays the overrides of the collection's document over it (InputActionAsset::load
  // calls this for every collection it reads).
  void applyTo(InputActionAsset& asset);

  // Points the slot at the control in every live collection of its document and
  // remembers it (binding a slot back to its default forgets the entry). False, with
  // nothing changed, when the control cannot stand in the slot.
  bool bind(const InputBindingSlot& slot, const std::string& path);
  // The document's bindings back for one kind of device, in every live collection;
  // the other kind's overrides stay.
  void resetToDefaults(const std::string& document, InputDeviceKind kind);

  // The control the player chose for a slot, "" when it has the document's.
  std::string overrideOf(const InputBindingSlot& slot);
  // Every override of a document: storage key -> control path.
  const std::map<std::string, std::string>& overrides(const std::string& document);

  // Whether a control can stand in a slot: the slot's kind of device, a control
  // that device has, a stick where a stick goes and a button elsewhere. `why` says
  // what is wrong.
  static bool fits(const InputBindingSlot& slot, const std::string& path, std::string* why = nullptr);

private:
  struct Document {
    bool checked = false;
    bool listDamaged = false;
    std::map<std::string, std::string> entries;
  };
  Document& document(const std::string& name);
  void check(const std::string& name, Document& doc, InputActionAsset& asset);
  void store(const std::string& name, Document& doc, const std::string& key, const std::string& path);
  void writeIndex(const std::string& name, const Document& doc);

  bool persistent_;
  std::map<std::string, Document> documents_;
};

} // namespace duskrun
