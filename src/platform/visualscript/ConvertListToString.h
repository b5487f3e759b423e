#pragma once
// Joins the texts of a list's elements with a delimiter between them (see textOf for how elements
// read); clean names leave the engine's type suffix off the texts of objects.
#include <string>
#include <vector>

#include "platform/visualscript/Node.h"

namespace cb::nodes {

class ConvertListToString : public Node {
  public:
    static constexpr std::string_view Title = "Convert List To String";

    std::vector<Value> Target;
    std::string Delimiter = ",";
    bool CleanNames = true;

    std::string Result;
    bool Out = false;

    void In();
};

}  // namespace cb::nodes
