#pragma once
// Dresses a character: when created it builds its model (a template of jointed parts with a PoseDriver,
// e.g. template:SoldierModel) under its own object, unless one is already there (a copy of a dressed
// character brings its own).
#include "platform/engine/Engine.h"

namespace cb {

class CharacterModel : public Component {
  public:
    TemplateRef model;

    CharacterModel() = default;
    // A copy built nothing yet (the model it brings is a copy of someone else's).
    CharacterModel(const CharacterModel& o) : Component(o), model(o.model) {}
    CharacterModel& operator=(const CharacterModel&) = delete;
    static void describe(Type<CharacterModel>& t);
    void onCreate() override;

    // The model it built, while it exists.
    Object* built() const { return built_.get(); }

  private:
    Ref<Object> built_;
};

}  // namespace cb
