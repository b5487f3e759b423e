/*
 * Builds the character's model as a child, lines it up with its own object and keeps a Ref to it
 * for built().
 */
#include "platform/character/CharacterModel.h"

#include "platform/character/PoseDriver.h"

namespace cb {

void CharacterModel::describe(Type<CharacterModel>& t) {
    t.field("model", &CharacterModel::model);
}

void CharacterModel::onCreate() {
    const Template* tpl = model.get();
    // The second check keeps a dressed copy from getting two models.
    if (!tpl || object().getComponentInChildren<PoseDriver>(true)) return;
    if (Object* m = engine().instantiate(*tpl, &object())) {
        m->setLocalPosition({});
        m->setLocalRotation(Quat::identity());
        m->setName("Model");  // a plain name for paths: /Player0/Model/Hips
        built_ = m;
    }
}

}  // namespace cb
