/*
 * Assigns the table's own material without copying it, or none for null.
 */
#include "localisation/LocalizeMeshMaterials.h"

void LocalizeMeshMaterials::Put(tw::MeshRenderer& target, const std::shared_ptr<tw::Material>* variant) {
    target.sharedMaterial = variant ? *variant : nullptr;
}
