/*
 * Loads a picture and keeps just its alpha bytes, giving an empty result on failure.
 */
#include "frontend/PictureAlpha.h"

#include "engine/render/SpriteLibrary.h"

PictureAlpha PictureAlpha::Load(const std::string& name, const std::string& spriteDirectory) {
    PictureAlpha out;
    if (name.empty()) return out;
    const tw::Image picture = tw::SpriteLibrary::Load(name, spriteDirectory, nullptr);
    // Guards the copy below, which reads byte i * 4 + 3 for each pixel: pixel 2 needs byte 11.
    if (picture.Empty() || picture.rgba.size() < static_cast<size_t>(picture.width) * picture.height * 4)
        return out;
    out.width = picture.width;
    out.height = picture.height;
    out.alpha.resize(static_cast<size_t>(out.width) * out.height);
    for (size_t i = 0; i < out.alpha.size(); ++i) out.alpha[i] = picture.rgba[i * 4 + 3];
    return out;
}
