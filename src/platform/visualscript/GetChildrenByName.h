#pragma once
// The target's children with a given name, in child order: direct children, or every descendant
// (depth first) when recursive. Found is true when there is at least one. A missing target is a
// warning and Not Found.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/visualscript/Node.h"

namespace cb::nodes {

enum class NameSearch {
    Matches,   // the name equals the text
    Includes,  // the name contains the text
};

class GetChildrenByName : public Node {
  public:
    static constexpr std::string_view Title = "Get Children By Name";

    Ref<Object> Target;
    std::string Name;
    NameSearch SearchMethod = NameSearch::Matches;
    bool Recursive = false;

    Ref<Object> FirstChild;
    std::vector<Ref<Object>> Children;
    std::int32_t ChildrenCount = 0;
    bool Out = false;
    bool ChildrenFound = false;
    bool ChildrenNotFound = false;

    void In();

  private:
    void collect(const Object& parent);
};

}  // namespace cb::nodes
