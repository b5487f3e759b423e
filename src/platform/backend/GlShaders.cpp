/*
 * Builds linked OpenGL programs from lists of source parts, for desktop 3.3 or ES 3.0. The
 * context's preamble goes in front of each stage's parts, the vertex stage is compiled before the
 * fragment stage, and uniforms are looked up after linking. A step that fails frees what that
 * build had made and passes the driver's log back through the error string.
 */
#include "platform/backend/GlShaders.h"

#include <epoxy/gl.h>

namespace cb {

namespace {

// Returns 0 on failure, never the name of a shader, so callers can test it as false. The log is
// cut to fit 2048 bytes with its final zero, and error may be null.
GLuint compile(GLenum stage, const std::string& source, const std::string& what, std::string* error) {
    const GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = what + ": " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The preamble has to come first, since GLSL allows only blank space and comments before #version.
std::string assemble(GlApi api, const std::vector<const char*>& parts) {
    std::string s = shaderPreamble(api);
    for (const char* p : parts) s += p;
    return s;
}

}  // namespace

const char* glApiName(GlApi api) {
    return api == GlApi::Es30 ? "OpenGL ES 3.0" : "OpenGL 3.3";
}

std::string shaderPreamble(GlApi api) {
    // ES fragment shaders have no default float precision; highp is required of every ES 3.0 device.
    if (api == GlApi::Es30) {
        return "#version 300 es\n"
               "precision highp float;\n"
               "precision highp int;\n"
               "#define CB_GLES 1\n";
    }
    return "#version 330 core\n"
           "#define CB_GLES 0\n";
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(GlApi api, const GlProgramSource& source, std::string* error) {
    const std::string name = source.name;
    const GLuint v = compile(GL_VERTEX_SHADER, assemble(api, source.vertex), name + ": vertex shader", error);
    if (!v) return false;
    const GLuint f =
        compile(GL_FRAGMENT_SHADER, assemble(api, source.fragment), name + ": fragment shader", error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // While attached, the shaders are only marked for deletion and go with the program, so the
    // paths below need not free them.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = name + ": link: " + log;
        glDeleteProgram(p);
        return false;
    }
    // The old program goes only once the new one has linked, so a failed rebuild leaves id_ and
    // locs_ as they were.
    if (id_) glDeleteProgram(id_);
    id_ = p;
    locs_.clear();
    // A uniform the linker dropped gets -1, which glUniform calls ignore, and still takes its slot
    // so that later indices stay right.
    for (const char* u : source.uniforms) locs_.push_back(glGetUniformLocation(p, u));
    return true;
}

void GlProgram::use() const {
    glUseProgram(id_);
}

}  // namespace cb
