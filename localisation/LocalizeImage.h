/*
 * Supplies what LocalizeTarget needs for image widgets: the target field, the way to write a
 * variant and the words for error lines.
 */
#pragma once
#include <memory>
#include <string>

#include "engine/Handle.h"
#include "engine/ui/Widgets.h"
#include "localisation/Localization.h"
#include "localisation/VariantTables.h"

// Puts the selected country's picture on an image widget.
class LocalizeImage : public LocalizeTarget<LocalizeImage, tw::Image, ImageReference> {
  public:
    // When empty at start, it takes the image on the component's own object.
    tw::Handle<tw::Image> image;

    static tw::Handle<tw::Image>& TargetOf(LocalizeImage& self) { return self.image; }
    static void Put(tw::Image& target, const std::string* variant);
    static constexpr const char* kTargetName = "image";
    static constexpr const char* kVariantName = "picture";
};
