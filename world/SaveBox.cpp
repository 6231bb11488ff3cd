/*
 * Changes the stage camera when the hero enters the box's trigger. The fields filled from the
 * template are handed unchanged to the CameraControl of the current stage. Boxes of another type
 * are warned about once on creation and then ignore touches.
 */
#include "world/SaveBox.h"

#include "camera/CameraControl.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "stage/StageControl.h"

namespace duskrun {

namespace {
// The constant exists so that the registration runs during static initialisation, before main. A
// Type added to the enum needs its own entry here to have a name.
[[maybe_unused]] const bool kTypes = registerEnum<SaveBox::Type>({{"None", SaveBox::Type::None},
                                                                  {"ChangePerspective", SaveBox::Type::ChangePerspective},
                                                                  {"ItemBox", SaveBox::Type::ItemBox},
                                                                  {"Door", SaveBox::Type::Door},
                                                                  {"JumpPad", SaveBox::Type::JumpPad},
                                                                  {"Boom", SaveBox::Type::Boom},
                                                                  {"CollapseObj", SaveBox::Type::CollapseObj},
                                                                  {"DoorDetection", SaveBox::Type::DoorDetection},
                                                                  {"Treasure", SaveBox::Type::Treasure},
                                                                  {"AdsPoint", SaveBox::Type::AdsPoint}});
}

DUSKRUN_COMPONENT(SaveBox) {
  type.field("boxtype", &SaveBox::type)
      .field("lockcamera", &SaveBox::lockcamera)
      .field("size", &SaveBox::size)
      .field("changesmooth", &SaveBox::changesmooth)
      .field("lockposition", &SaveBox::lockposition)
      .field("vclampX", &SaveBox::vclampX)
      .field("vclampY", &SaveBox::vclampY)
      .field("voffset", &SaveBox::voffset);
}

void SaveBox::onCreated() {
  // None is the default, so a template that leaves boxtype out gets this warning too.
  if (type != Type::ChangePerspective)
    logWarning("\"", object().path(), "\": only camera-change boxes (ChangePerspective) are in the game yet; "
               "this one does nothing");
}

void SaveBox::onTriggerEnter(Collider& other) {
  // The warning in onCreated does not switch the component off, so the type is tested again here.
  if (type != Type::ChangePerspective || !other.object().compareTag(kPlayerTag)) return;
  StageControl* stage = StageControl::INSTANCE.get();
  // Without a stage or a camera the touch has no effect. Nothing here answers the hero leaving, so
  // the new view stays until something else changes it.
  if (CameraControl* camera = stage ? stage->cameracontrol.get() : nullptr)
    camera->ChangeCameraPerspective(size, changesmooth, lockcamera, lockposition, vclampX, vclampY, voffset);
}

} // namespace duskrun
