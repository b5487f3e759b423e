#pragma once
// Whether an object carries tags. An object has one tag, so Has All Tags holds when that tag equals
// every tag of the list (and for an empty list); Has Any Tag when it equals one of them. A missing
// object is a warning and neither.
#include <string>
#include <vector>

#include "platform/visualscript/Node.h"

namespace cb::nodes {

class HasTag : public Node {
  public:
    static constexpr std::string_view Title = "Has Tag";

    Ref<Object> Target;
    std::vector<std::string> Tags;

    bool HasAllTags = false;
    bool HasAnyTag = false;

    void In();
};

}  // namespace cb::nodes
