#pragma once
// The element of a list at an index. An index outside the list is a warning: Item is emptied and Out
// stays false, so a chain that goes on from here ends.
#include <cstdint>
#include <vector>

#include "platform/visualscript/Node.h"

namespace cb::nodes {

class GetObjectFromList : public Node {
  public:
    static constexpr std::string_view Title = "Get Object From List";

    std::vector<Value> ObjectList;
    std::int32_t Index = 0;

    Value SelectedObject;
    bool Out = false;

    void In();
};

}  // namespace cb::nodes
