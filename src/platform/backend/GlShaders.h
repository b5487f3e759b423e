#pragma once
// The two contexts the renderer draws on, OpenGL 3.3 core (desktops) and OpenGL ES 3.0 (phones), and
// its programs built for either from one source per stage. A stage is a list of parts; the context's
// version line, float precision and CB_GLES (0 or 1) go in front, so a later pass (a shadow map, sky,
// fog, tone mapping) is one more program with parts of its own, or one more part in the lit fragment.
// Everything here stays within what ES 3.0 guarantees.
#include <initializer_list>
#include <string>
#include <vector>

namespace cb {

enum class GlApi { Desktop33, Es30 };

// "OpenGL 3.3" or "OpenGL ES 3.0".
const char* glApiName(GlApi api);

// What goes in front of every stage's source on that context.
std::string shaderPreamble(GlApi api);

struct GlProgramSource {
    const char* name;  // for messages
    std::vector<const char*> vertex, fragment;
    std::vector<const char*> uniforms;  // GlProgram::loc(i) is the location of uniforms[i]
};

class GlProgram {
  public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false with "NAME: vertex shader: LOG" (or fragment, link) when it cannot.
    bool build(GlApi api, const GlProgramSource& source, std::string* error);
    unsigned id() const { return id_; }
    int loc(int uniform) const { return locs_[static_cast<std::size_t>(uniform)]; }
    void use() const;

  private:
    unsigned id_ = 0;
    std::vector<int> locs_;
};

}  // namespace cb
