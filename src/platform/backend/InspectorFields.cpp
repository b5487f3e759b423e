/*
 * Draws an editing widget for each registered field of a component and writes changes straight
 * into the field's memory. component() lists the fields anew on every call and hands each to
 * slot(), which picks the widget by kind and calls itself for the members of lists, arrays, maps
 * and records. Kinds that have to be parsed go through asText(), the one path that keeps state
 * between frames: a single line being typed, and the refusals by widget.
 */
#include "platform/backend/InspectorFields.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include "platform/engine/Layers.h"

namespace cb {

namespace {

const ImVec4 kRefused{1.0f, 0.45f, 0.4f, 1.0f};

// Shows the number even with a name, as in "3 Water", so two layers of the same name still get
// different labels, and with them different ImGui IDs.
std::string layerLabel(int i) {
    const std::string& name = Layers::name(i);
    return name.empty() ? std::to_string(i) : std::to_string(i) + " " + name;
}

}  // namespace

void InspectorFields::component(Engine& engine, Component& c) {
    for (const FieldSlot& s : fieldsOf(c)) slot(engine, s);
}

// s.at must point to a value of the type its kind names, since the casts below check nothing. The
// pushed label nests with those of the enclosing slots, so equal member names in different records
// do not clash.
void InspectorFields::slot(Engine& engine, const FieldSlot& s) {
    ImGui::PushID(s.label.c_str());
    const char* label = s.label.c_str();
    void* p = s.at;
    switch (s.type->kind) {
        case FieldKind::Bool:
            ImGui::Checkbox(label, static_cast<bool*>(p));
            break;
        case FieldKind::Int:
            // A speed of 0.2 means five pixels of dragging for a step of one.
            ImGui::DragScalar(label, ImGuiDataType_S32, p, 0.2f);
            break;
        case FieldKind::Float:
            // Equal limits of zero mean no limits to ImGui.
            ImGui::DragFloat(label, static_cast<float*>(p), 0.01f, 0, 0, "%.4g");
            break;
        case FieldKind::Double:
            ImGui::DragScalar(label, ImGuiDataType_Double, p, 0.01f, nullptr, nullptr, "%.6g");
            break;
        case FieldKind::String:
            ImGui::InputText(label, static_cast<std::string*>(p));
            break;
        case FieldKind::Vec3:
            // Passes x as the start of three floats, so Vec3 has to keep its components side by
            // side; Color below needs the same for four.
            ImGui::DragFloat3(label, &static_cast<Vec3*>(p)->x, 0.01f, 0, 0, "%.3g");
            break;
        case FieldKind::Color:
            ImGui::ColorEdit4(label, &static_cast<Color*>(p)->r, ImGuiColorEditFlags_Float);
            break;
        case FieldKind::Enum:
            enumValue(s);
            break;
        case FieldKind::LayerMask:
            layerMask(s);
            break;
        case FieldKind::Key:
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::TemplateRef:
        case FieldKind::AssetRef:
        case FieldKind::Value:
            asText(engine, s);
            break;
        case FieldKind::List:
        case FieldKind::Array:
        case FieldKind::Map:
        case FieldKind::Record: {
            const std::vector<FieldSlot> members = membersOf(s);
            const bool list = s.type->kind == FieldKind::List;
            // A list of three reads "points (3)"; a record shows only its label.
            const std::string title =
                s.label +
                (s.type->kind == FieldKind::Record ? "" : " (" + std::to_string(members.size()) + ")");
            // The ID is a fixed string because the title holds the count; otherwise a list would
            // fold whenever its length changed.
            const bool open = ImGui::TreeNodeEx("node", ImGuiTreeNodeFlags_None, "%s", title.c_str());
            if (list) {
                // Grows with an item as a file's new items start; shrinks from the end.
                ImGui::SameLine();
                if (ImGui::SmallButton("+")) resizeList(s, members.size() + 1);
                ImGui::SameLine();
                if (ImGui::SmallButton("-") && !members.empty()) resizeList(s, members.size() - 1);
            }
            if (open) {
                // Members of a list that just changed length are read again next frame.
                if (!list || membersOf(s).size() == members.size()) {
                    for (const FieldSlot& m : members) slot(engine, m);
                }
                ImGui::TreePop();
            }
            break;
        }
    }
    ImGui::PopID();
}

// At most one field is in edit at a time, named by editing_, with 0 for none. Other fields show
// their value's text afresh each frame; the one in edit shows typed_, so the live value does not
// overwrite the typing.
void InspectorFields::asText(Engine& engine, const FieldSlot& s) {
    const ImGuiID id = ImGui::GetID("text");
    const bool mine = editing_ == id;
    std::string shown = mine ? std::string() : fieldText(*s.type, s.at);
    std::string& line = mine ? typed_ : shown;
    const bool entered = ImGui::InputText(s.label.c_str(), &line, ImGuiInputTextFlags_EnterReturnsTrue);
    // The frame the field gains the keyboard: what it shows becomes the start of the typed line.
    if (ImGui::IsItemActive() && !mine) {
        editing_ = id;
        typed_ = line;
    }
    if (entered) {
        std::string why;
        // A refusal stays under the field until a later entry there is accepted. Either way
        // editing ends.
        if (setFieldText(engine, *s.type, s.at, line, &why))
            refused_.erase(id);
        else
            refused_[id] = why;
        editing_ = 0;
    } else if (mine && !ImGui::IsItemActive()) {
        editing_ = 0;  // left without Enter: the field keeps its value
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s: Enter to set", s.type->describe().c_str());
    if (const auto it = refused_.find(id); it != refused_.end())
        ImGui::TextColored(kRefused, "%s", it->second.c_str());
}

void InspectorFields::enumValue(const FieldSlot& s) {
    const EnumInfo* info = s.type->enumInfo();
    const int value = s.type->getEnum(s.at);
    const std::string current = fieldText(*s.type, s.at);
    // Without a list of names the enum is edited as a bare number.
    if (!info) {
        int v = value;
        if (ImGui::InputInt(s.label.c_str(), &v)) s.type->setEnum(s.at, v);
        return;
    }
    if (ImGui::BeginCombo(s.label.c_str(), current.c_str())) {
        for (const auto& [name, v] : info->values) {
            if (ImGui::Selectable(name.c_str(), v == value)) s.type->setEnum(s.at, v);
        }
        ImGui::EndCombo();
    }
}

// Bit i stands for layer i. With bits at 5, layers 0 and 2 are ticked; ticking 3 gives 13, and
// unticking 2 instead gives 1. Checkboxes leave the list open, so several layers can be changed in
// one go.
void InspectorFields::layerMask(const FieldSlot& s) {
    auto& bits = static_cast<LayerMask*>(s.at)->bits;
    const std::string current = fieldText(*s.type, s.at);
    if (ImGui::BeginCombo(s.label.c_str(), current.c_str())) {
        for (int i = 0; i < Layers::count; ++i) {
            bool on = (bits & (1u << i)) != 0;
            if (ImGui::Checkbox(layerLabel(i).c_str(), &on)) bits = on ? bits | (1u << i) : bits & ~(1u << i);
        }
        ImGui::EndCombo();
    }
}

}  // namespace cb
