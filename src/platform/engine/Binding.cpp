/*
 * Checks and runs calls that are named by text. validate and call make the same look-ups in the
 * same order, from target to type to component to operation, and nothing found is kept in the
 * Binding. So call looks everything up again and can report a target lost since the check.
 */
#include "platform/engine/Binding.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneSwitch.h"
#include "platform/engine/TemplateInstance.h"

namespace cb {

void Binding::describe(Type<Binding>& t) {
    t.field("target", &Binding::target)
        .field("component", &Binding::component)
        .field("op", &Binding::op)
        .field("arg", &Binding::arg);
}

bool Binding::validate(std::string* error) const {
    Object* o = target.get();
    if (!o) {
        *error = "binding has no target object";
        return false;
    }
    const TypeInfo* type = registry().find(component);
    // The registry also holds plain records, such as Binding itself, so being found is not enough.
    if (!type || !type->isComponent) {
        *error = "binding names unknown component type " + component;
        return false;
    }
    if (!o->getComponent(*type)) {
        *error = "binding target " + o->path() + " has no " + component;
        return false;
    }
    // Whether an argument is present takes part in the choice. call passes the same test, so both
    // ask for the same operation.
    if (!pickOp(*type, findName(op), !arg.isNone())) {
        *error = "binding names unknown operation " + component + "." + op;
        return false;
    }
    return true;
}

bool Binding::call() const {
    Object* o = target.get();
    const TypeInfo* type = registry().find(component);
    Component* c = o && type ? o->getComponent(*type) : nullptr;
    // Null covers three cases, all logged alike: no target, no such type, or no such component on
    // the target.
    if (!c) {
        Log::error("bound call " + component + "." + op + ": target is gone");
        return false;
    }
    const Op* found = pickOp(*type, findName(op), !arg.isNone());
    std::string error;
    if (!found || !callOp(c, *found, arg, &error)) {
        Log::error("bound call " + component + "." + op + ": " + (found ? error : "no such operation"));
        return false;
    }
    return true;
}

void registerEngineTypes() {
    registry().addEnum<AppEvent>("AppEvent", {{"FocusLost", 0},
                                              {"FocusGained", 1},
                                              {"EnteredBackground", 2},
                                              {"EnteredForeground", 3},
                                              {"ControllerLost", 4}});
    registry().addEnum<Touch::Phase>("TouchPhase",
                                     {{"Began", 0}, {"Moved", 1}, {"Stationary", 2}, {"Ended", 3}});
    registry().add<Binding>("Binding");
    registry().add<SceneSwitch>("SceneSwitch");
    registry().add<TemplateInstance>("TemplateInstance");
}

}  // namespace cb
