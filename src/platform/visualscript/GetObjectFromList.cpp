/*
 * Picks one element after checking the index against the list, whose valid range is 0 to size - 1;
 * an empty list has none.
 */
#include "platform/visualscript/GetObjectFromList.h"

namespace cb::nodes {

void GetObjectFromList::In() {
    // The sign is tested before the cast, which would turn -1 into a huge number.
    if (Index < 0 || static_cast<std::size_t>(Index) >= ObjectList.size()) {
        warn(Title, "index " + std::to_string(Index) + " is outside the list of " +
                        std::to_string(ObjectList.size()) +
                        (ObjectList.size() == 1 ? " element" : " elements"));
        SelectedObject = Value();
        Out = false;
        return;
    }
    SelectedObject = ObjectList[static_cast<std::size_t>(Index)];
    Out = true;
}

}  // namespace cb::nodes
