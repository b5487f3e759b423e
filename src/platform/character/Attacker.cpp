/*
 * Turns contacts and dealt hits into a damage message. Each handler checks its own switch and
 * passes the victim to strike, which climbs to the first object with a component that answers the
 * message and sends it there.
 */
#include "platform/character/Attacker.h"

#include <algorithm>

#include "platform/physics/Collider.h"

namespace cb {

void Attacker::describe(Type<Attacker>& t) {
    t.field("amount", &Attacker::amount)
        .field("message", &Attacker::message)
        .field("tags", &Attacker::tags)
        .field("layers", &Attacker::layers)
        .field("onContact", &Attacker::onContact)
        .field("onHit", &Attacker::onHit)
        .op("OnCollisionEnter", &Attacker::OnCollisionEnter)
        .op("OnTriggerEnter", &Attacker::OnTriggerEnter)
        .op("OnDealtHit", &Attacker::OnDealtHit);
}

bool Attacker::qualifies(const Object& o) const {
    if (!layers.contains(o.layer())) return false;
    return tags.empty() || std::find(tags.begin(), tags.end(), o.tag()) != tags.end();
}

bool Attacker::strike(Object* victim) {
    if (!isActiveAndEnabled() || !victim) return false;
    const NameId op = findName(message);
    if (op == kNoName) return false;  // no type answers this message at all
    for (Object* o = victim; o; o = o->parent()) {
        bool answers = false;
        for (Component* c : o->components()) answers = answers || c->type().hasOp(op);
        if (!answers) continue;
        // Tag and layer are those of the answering object, not of the part that was hit. If it
        // does not qualify the search ends, and parents further up are not tried.
        if (!qualifies(*o)) return false;
        const int n = engine().sendMessage(o, op, Value::of(static_cast<int>(amount)));
        // Counts strikes, however many components took the message.
        delivered_ += n > 0 ? 1 : 0;
        return n > 0;
    }
    return false;
}

void Attacker::OnCollisionEnter(const Collision& c) {
    if (onContact) strike(c.object.get());
}

void Attacker::OnTriggerEnter(Collider* other) {
    if (onContact && other) strike(&other->object());
}

void Attacker::OnDealtHit(const HitInfo& hit) {
    if (onHit) strike(hit.target.get());
}

}  // namespace cb
