/*
 * Default hooks for graphs that override neither: the parent is ignored, drops are refused.
 */
#include "platform/visualscript/GraphLogic.h"

namespace cb {

void GraphLogic::SetParent(Object*) {}

bool GraphLogic::EditorDragDrop(Object*) {
    return false;
}

}  // namespace cb
