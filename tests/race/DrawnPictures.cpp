/*
 * Draws a named picture through the sprite library and reduces it to a plain answer: whether it
 * exists, or its bytes.
 */
#include "tests/race/DrawnPictures.h"

#include "engine/render/SpriteLibrary.h"

namespace drawn {
bool IsPicture(const std::string& name) {
    return !name.empty() && !tw::SpriteLibrary::IsPanel(name) &&
           !tw::SpriteLibrary::Draw(name, nullptr).Empty();
}

std::string Pixels(const std::string& name) {
    const tw::Image image = tw::SpriteLibrary::Draw(name, nullptr);
    return std::string(image.rgba.begin(), image.rgba.end());
}
}  // namespace drawn
