#pragma once
#include <string>

#include "engine/gfx/GlContext.h"

namespace tw {

// A linked vertex + fragment program. Sources start after the #version line, which the
// context supplies, so one source serves desktop GL and ES.
class ShaderProgram {
  public:
    ShaderProgram(const GlContext& context, const std::string& vertexBody, const std::string& fragmentBody);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    bool IsValid() const { return program_ != 0; }
    // Compiler or linker messages when IsValid() is false.
    const std::string& Error() const { return error_; }
    unsigned int Id() const { return program_; }
    int Uniform(const char* name) const;
    void Use() const;

  private:
    unsigned int Compile(unsigned int stage, const std::string& body);
    const GlFunctions& gl_;
    std::string header_;
    unsigned int program_ = 0;
    std::string error_;
};

}  // namespace tw
