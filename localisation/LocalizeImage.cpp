#include "localisation/LocalizeImage.h"

void LocalizeImage::Start() {
    if (!image) {
        if (auto* own = GetComponent<tw::Image>()) image = own->HandleAs<tw::Image>();
    }
    if (!image) {
        NoTarget("image");
        return;
    }
    SetTargetCountryComponent();
}

void LocalizeImage::SetTargetCountryComponent() {
    tw::Image* target = image.get();
    if (!target) {
        NoTarget("image");
        return;
    }
    if (const auto* variant = DirectVariant(localizeReference.get(), "picture")) target->sprite = *variant;
}

void LocalizeImage::SetTargetOnCompare() {
    tw::Image* target = image.get();
    if (!target) return;
    const auto* variant = SearchedVariant(localizeReference.get());
    if (variant)
        target->sprite = *variant;
    else
        target->sprite.clear();
}
