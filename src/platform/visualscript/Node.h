#pragma once
// What the nodes of the library share. A node keeps its sockets as public fields: a graph copies its
// variables into the inputs, calls In() (or another input of the node), and reads the outputs back.
// An output named Out is true once the node has run, unless the node's own comment says otherwise.
// Nodes report what is wrong with their inputs as warnings through the library's log, naming the
// object of the graph that ran them.
#include <string>
#include <string_view>

#include "platform/engine/Ref.h"
#include "platform/engine/Value.h"

namespace cb {
class Object;
}

namespace cb::nodes {

class Node {
  public:
    // The graph's object; the nodes use it only to say where a warning comes from.
    void SetParent(Object* parent);

  protected:
    void warn(std::string_view title, std::string_view what) const;

  private:
    Ref<Object> parent_;
};

// The text of a list element as nodes join and show them. Objects read "NAME (Object)" and components
// "NAME (TYPE)": the part in brackets is the engine's type suffix that clean names leave out.
std::string textOf(const Value& value, bool cleanNames = false);

// How an object names itself in warnings: its path, or "nothing" when it is gone.
std::string nameOf(const Object* object);

}  // namespace cb::nodes
