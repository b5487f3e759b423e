#include "platform/visualscript/MoveToLocationRelative.h"

#include <algorithm>

#include "platform/engine/Object.h"

namespace cb::nodes {

void MoveToLocationRelative::In() {
    Out = true;
    if (!Source) return;  // nothing to move towards: a running move goes on as it was
    cancelled_ = false;
    total_ = std::max(TotalTime, 0.0f);
    elapsed_ = 0;
    source_ = Source;
    offset_ = Location;
    if (total_ == 0) {
        place(1);
        return;
    }
    starts_.clear();
    for (const Ref<Object>& ref : Target) starts_.push_back(ref ? ref->position() : Vec3{});
}

void MoveToLocationRelative::Cancel() {
    if (elapsed_ == total_) return;
    cancelled_ = true;
    elapsed_ = total_;
}

void MoveToLocationRelative::advance(float deltaTime) {
    if (elapsed_ == total_) return;
    elapsed_ = std::min(elapsed_ + deltaTime, total_);
    place(elapsed_ / total_);
    if (elapsed_ == total_) Finished.raise();
}

void MoveToLocationRelative::place(float fraction) {
    const Object* source = source_.get();
    if (!source) return;  // gone during the move: the targets stay where they are
    const Vec3 end = source->position() + offset_;
    for (std::size_t i = 0; i < Target.size(); ++i) {
        Object* target = Target[i].get();
        if (!target) continue;
        // A target written into the list after the start sets out from where it is.
        if (i >= starts_.size()) starts_.resize(i + 1, target->position());
        target->setPosition(fraction >= 1 ? end : lerp(starts_[i], end, fraction));
    }
}

}  // namespace cb::nodes
