#pragma once
// Compares two objects. With neither flag, Same means they are one object; with by-tag their tags must
// be equal, with by-name their names (both flags: both). A missing input is a warning and Different.
#include "platform/visualscript/Node.h"

namespace cb::nodes {

class CompareObjects : public Node {
  public:
    static constexpr std::string_view Title = "Compare Objects";

    Ref<Object> A, B;
    bool CompareByTag = false;
    bool CompareByName = false;

    bool Same = false;
    bool Different = false;

    void In();
};

}  // namespace cb::nodes
