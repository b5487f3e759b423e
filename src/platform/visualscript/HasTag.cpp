/*
 * Compares the target's tag with the list and leaves the answer in two flags.
 */
#include "platform/visualscript/HasTag.h"

#include <algorithm>

#include "platform/engine/Object.h"

namespace cb::nodes {

void HasTag::In() {
    const Object* target = Target.get();
    if (!target) {
        warn(Title, "the object is empty");
        // Cleared so that a graph does not read an earlier run's answer.
        HasAllTags = HasAnyTag = false;
        return;
    }
    const auto matches = [&](const std::string& tag) { return target->tag() == tag; };
    // With the tag "Door" and the list "Door", "Key", this gives false and the next line true.
    HasAllTags = std::all_of(Tags.begin(), Tags.end(), matches);
    HasAnyTag = std::any_of(Tags.begin(), Tags.end(), matches);
}

}  // namespace cb::nodes
