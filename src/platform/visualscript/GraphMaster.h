#pragma once
// The runtime master of a scene's graphs, what the graph editor's debugger works with: the breakpoints
// (node identifiers) that come with the scene, the one being stopped at, and a table of every graph
// variable's latest value. Graphs in a scene without a master run without these hooks.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

namespace cb {

template <class T>
class Type;

class GraphMaster : public Component {
  public:
    std::vector<std::string> breakpoints;
    std::string currentBreakpoint;
    // Times a graph asked the editor to pause. The game runs without an editor, so nothing pauses;
    // the count shows that a break or a refused graph happened.
    std::int32_t editorPauses = 0;

    static void describe(Type<GraphMaster>& t);
    // The engine's master: the one enabled last that is still enabled, or null.
    static GraphMaster* of(const Engine& engine);
    void onEnable() override;
    void onDisable() override;

    bool hasBreakpoint(std::string_view guid) const;
    void pauseEditor() { ++editorPauses; }

    // The value table: key -> the value's text.
    void setValue(std::string_view key, std::string_view text);
    const std::string* value(std::string_view key) const;
    std::size_t valueCount() const { return values_.size(); }

  private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace cb
