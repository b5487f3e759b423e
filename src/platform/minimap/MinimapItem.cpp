/*
 * Exposes the item's settings and its two ops by name, and keeps the item in its type's roster
 * from enable to disable; hiding only sets a flag and leaves the roster alone.
 */
#include "platform/minimap/MinimapItem.h"

#include "platform/render/Roster.h"

namespace cb {

void MinimapItem::describe(Type<MinimapItem>& t) {
    t.field("icon", &MinimapItem::icon)
        .field("color", &MinimapItem::color)
        .field("size", &MinimapItem::size)
        .field("clampToEdge", &MinimapItem::clampToEdge)
        .field("hidden", &MinimapItem::hidden)
        .op("HideItem", &MinimapItem::HideItem)
        .op("ShowItem", &MinimapItem::ShowItem);
}

void MinimapItem::onEnable() {
    Roster<MinimapItem>::add(this);
}

void MinimapItem::onDisable() {
    Roster<MinimapItem>::remove(this);
}

}  // namespace cb
