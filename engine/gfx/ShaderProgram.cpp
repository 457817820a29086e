/*
 * Builds a GL program from two source bodies in the constructor and owns it until destruction.
 * Each stage is compiled with the context's header in front, then both are linked. A failure at
 * any step leaves the program id at 0 and its message in error_, which is logged once at the end.
 */
#include "engine/gfx/ShaderProgram.h"

#include <vector>

#include "engine/Log.h"

namespace tw {

ShaderProgram::ShaderProgram(const GlContext& context, const std::string& vertexBody,
                             const std::string& fragmentBody)
    : gl_(context.Gl()), header_(context.ShaderHeader()) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexBody);
    // A failed vertex stage skips the fragment stage, so error_ keeps the first message.
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragmentBody) : 0;
    if (vs && fs) {
        const GLuint program = gl_.CreateProgram();
        gl_.AttachShader(program, vs);
        gl_.AttachShader(program, fs);
        gl_.LinkProgram(program);
        GLint ok = 0;
        gl_.GetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok) {
            program_ = program;
        } else {
            GLint length = 0;
            gl_.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            // At least one zero byte is kept, so the buffer reads as an empty string when the
            // driver has no log.
            std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
            gl_.GetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
            error_ = std::string("shader link failed: ") + log.data();
            gl_.DeleteProgram(program);
        }
    }
    // GL keeps an attached shader alive until its program is deleted, so a linked program is
    // unaffected.
    if (vs) gl_.DeleteShader(vs);
    if (fs) gl_.DeleteShader(fs);
    if (!program_) Log::Error(error_);
}

ShaderProgram::~ShaderProgram() {
    if (program_) gl_.DeleteProgram(program_);
}

unsigned int ShaderProgram::Compile(unsigned int stage, const std::string& body) {
    const GLuint shader = gl_.CreateShader(stage);
    // The header comes first because #version must precede the rest of the source.
    const char* parts[] = {header_.c_str(), body.c_str()};
    gl_.ShaderSource(shader, 2, parts, nullptr);
    gl_.CompileShader(shader);
    GLint ok = 0;
    gl_.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    gl_.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    gl_.GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error_ = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
             " shader compile failed: " + log.data();
    gl_.DeleteShader(shader);
    return 0;
}

// GL ignores uniform writes to location -1, so an unknown name does no harm when set.
int ShaderProgram::Uniform(const char* name) const {
    return program_ ? gl_.GetUniformLocation(program_, name) : -1;
}

void ShaderProgram::Use() const {
    gl_.UseProgram(program_);
}

}  // namespace tw
