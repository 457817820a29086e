#pragma once
#include <memory>

#include "engine/Handle.h"
#include "engine/ui/Widgets.h"
#include "localisation/Localization.h"
#include "localisation/VariantTables.h"

// Puts the selected country's picture on an image widget.
class LocalizeImage : public Localization {
  public:
    std::shared_ptr<const ImageReference> localizeReference;
    tw::Handle<tw::Image> image;

    void Start() override;
    void SetTargetCountryComponent() override;
    void SetTargetOnCompare() override;
};
