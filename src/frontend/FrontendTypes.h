#pragma once

namespace cb {
// Registers the main menu, the mission list, the rating panel and the consent screens.
void registerFrontendTypes();
}  // namespace cb
