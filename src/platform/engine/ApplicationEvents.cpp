#include "platform/engine/ApplicationEvents.h"

#include "platform/engine/Store.h"

namespace cb {

int sendApplicationEvent(Engine& engine, AppEvent event) {
    NameId op = kNoName;
    Value arg;
    switch (event) {
        case AppEvent::FocusLost:
        case AppEvent::FocusGained:
            op = intern("OnApplicationFocus");
            arg = Value::of(event == AppEvent::FocusGained);
            break;
        case AppEvent::EnteredBackground:
        case AppEvent::EnteredForeground:
            op = intern("OnApplicationPause");
            arg = Value::of(event == AppEvent::EnteredBackground);
            break;
        case AppEvent::ControllerLost:
            op = intern("OnControllerLost");
            break;
    }
    // The application may not come back from here (a phone reclaims a background app): what is stored
    // is made durable before anything else.
    if ((event == AppEvent::FocusLost || event == AppEvent::EnteredBackground) && engine.hasStore())
        engine.store().save();
    // A stable copy: an answer may create or destroy objects.
    std::vector<Ref<Object>> objects(engine.objects().begin(), engine.objects().end());
    int count = 0;
    for (const Ref<Object>& o : objects) {
        if (Object* obj = o.get(); obj && !obj->destroying()) count += engine.sendMessage(obj, op, arg);
    }
    return count;
}

}  // namespace cb
