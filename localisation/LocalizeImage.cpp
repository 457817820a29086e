/*
 * Stores the variant's picture name on the widget, or an empty one for null.
 */
#include "localisation/LocalizeImage.h"

void LocalizeImage::Put(tw::Image& target, const std::string* variant) {
    target.sprite = variant ? *variant : std::string();
}
