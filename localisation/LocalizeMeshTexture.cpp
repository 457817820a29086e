/*
 * Changes only the texture name in material(); null empties it.
 */
#include "localisation/LocalizeMeshTexture.h"

void LocalizeMeshTexture::Put(tw::MeshRenderer& target, const std::string* variant) {
    target.material().mainTexture = variant ? *variant : std::string();
}
