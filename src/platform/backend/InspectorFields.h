#pragma once
// The inspector's widgets for a component's fields, one per kind: checkboxes, number drags, text,
// vectors, colour pickers, lists of enum values and layers, and for references, templates, assets,
// keys and binding arguments a line of text taken back through FieldEdit.h when Enter is pressed
// (a refusal shows under the field). Lists grow and shrink at the end; records, arrays and maps open
// into their members. Call between ImGui's new frame and its render.
#include <map>
#include <string>

#include "platform/engine/FieldEdit.h"

namespace cb {

class InspectorFields {
  public:
    void component(Engine& engine, Component& component);

  private:
    void slot(Engine& engine, const FieldSlot& s);
    void asText(Engine& engine, const FieldSlot& s);
    void layerMask(const FieldSlot& s);
    void enumValue(const FieldSlot& s);

    // The line being typed into, kept from frame to frame while its field has the keyboard.
    unsigned editing_ = 0;
    std::string typed_;
    std::map<unsigned, std::string> refused_;  // by widget: why the last value typed was refused
};

}  // namespace cb
