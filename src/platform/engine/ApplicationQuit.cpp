#include "platform/engine/ApplicationQuit.h"

namespace cb {

int sendApplicationQuit(Engine& engine) {
    const NameId op = intern("OnApplicationQuit");
    // A stable copy: an answer may create or destroy objects.
    std::vector<Ref<Object>> objects(engine.objects().begin(), engine.objects().end());
    int count = 0;
    for (const Ref<Object>& o : objects) {
        if (Object* obj = o.get(); obj && !obj->destroying()) count += engine.sendMessage(obj, op);
    }
    return count;
}

}  // namespace cb
