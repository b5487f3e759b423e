#pragma once
// The UI of a frame as triangles, ready for a backend: vertices in screen pixels (origin bottom-left),
// atlas coordinates and colours, cut into draw commands only where the picture source changes.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/UiAtlas.h"
#include "platform/ui/UiLayout.h"

namespace cb {

class Image;
class Text;

struct UiVertex {
    float x, y, u, v;
    std::uint8_t r, g, b, a;
};

struct UiDrawCommand {
    int page = 0;                      // atlas page, or -1 for `texture`
    std::shared_ptr<Texture> texture;  // a sprite too large for the atlas
    std::uint32_t firstIndex = 0, indexCount = 0;
};

class UiDrawList {
  public:
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiDrawCommand> commands;
    int quads = 0;

    void clear();
    // A screen-space polygon fan (convex, around points[0]) with matching atlas coordinates.
    void fan(const std::vector<UiVertex>& points, int page, const std::shared_ptr<Texture>& texture);
    void fan(const UiVertex* points, std::size_t count, int page, const std::shared_ptr<Texture>& texture);
    void quad(const UiRect& r, float u0, float v0, float u1, float v1, Color c, int page,
              const std::shared_ptr<Texture>& texture = nullptr);
};

// Builds the whole UI of the engine's enabled canvases into `out`, packing glyphs and sprites into
// `atlas` as needed.
void buildUiDrawList(const Engine& engine, UiAtlas& atlas, UiDrawList& out);

// The outline of an image's visible part in normalised rectangle coordinates (0..1 on each axis),
// as a convex fan around its first point; empty when nothing shows.
std::vector<std::pair<float, float>> fillShape(const Image& image);

}  // namespace cb
