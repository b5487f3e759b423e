/*
 * Gathers matching children into one list, then derives the count, the first child and both flags
 * from it, so these agree even when the target is missing.
 */
#include "platform/visualscript/GetChildrenByName.h"

#include "platform/engine/Object.h"

namespace cb::nodes {

void GetChildrenByName::In() {
    Children.clear();
    if (Object* target = Target.get()) {
        collect(*target);
    } else {
        warn(Title, "the target is empty");
    }
    ChildrenCount = static_cast<std::int32_t>(Children.size());
    FirstChild = Children.empty() ? Ref<Object>() : Children.front();
    ChildrenFound = !Children.empty();
    ChildrenNotFound = Children.empty();
    Out = true;
}

void GetChildrenByName::collect(const Object& parent) {
    for (Object* child : parent.children()) {
        // With Includes an empty Name matches every child, as an empty text is found in any
        // string.
        const bool hit = SearchMethod == NameSearch::Matches ? child->name() == Name
                                                             : child->name().find(Name) != std::string::npos;
        if (hit) Children.emplace_back(child);
        // Goes down whether or not the child itself matched; a match comes before its own
        // descendants.
        if (Recursive) collect(*child);
    }
}

}  // namespace cb::nodes
