/*
 * Compares by identity, or by tag and name when flags ask for it.
 */
#include "platform/visualscript/CompareObjects.h"

#include "platform/engine/Object.h"

namespace cb::nodes {

void CompareObjects::In() {
    Object* a = A.get();
    Object* b = B.get();
    if (!a) warn(Title, "input A is empty");
    if (!b) warn(Title, "input B is empty");
    bool same = false;
    if (a && b) {
        if (!CompareByTag && !CompareByName) {
            same = a == b;
        } else {
            // Starts true so that each flag set can only turn it false. Two empty inputs never get
            // here and count as Different.
            same = true;
            if (CompareByTag) same = same && a->tag() == b->tag();
            if (CompareByName) same = same && a->name() == b->name();
        }
    }
    Same = same;
    Different = !same;
}

}  // namespace cb::nodes
