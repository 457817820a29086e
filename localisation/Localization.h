#pragma once
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Log.h"
#include "localisation/SelectedCountry.h"

// Base of the components that put the selected country's variant on their target when they start.
class Localization : public tw::Component {
  public:
    std::shared_ptr<const SelectedCountry> currentCountry;

    Localization();
    // Takes the target from its own object when the field is empty, then applies the variant.
    void Start() override = 0;
    // The variant by the selected country's position in the table.
    virtual void SetTargetCountryComponent() = 0;
    // The variant by search on each record's country; clears the target when none matches.
    virtual void SetTargetOnCompare() {}

  protected:
    // The variant for the selected country: by position, or, when the table is short of that
    // position, by search. Null, with one error line naming `what`, when there is none (or no
    // table or country to look in).
    template <class Table>
    auto DirectVariant(const Table* table, const char* what) const -> decltype(table->GetComponent(0)) {
        if (!table || !currentCountry) {
            tw::Log::Error(Describe() + ": no " + (table ? "country setting" : "variant table") +
                           " for the " + what);
            return nullptr;
        }
        if (auto* v = table->GetComponent(currentCountry->GetCountryId())) return v;
        if (auto* v = table->FindComponent(currentCountry->Selected)) return v;
        tw::Log::Error(Describe() + ": the " + what + " table has no variant for country " +
                       std::to_string(currentCountry->GetCountryId()) + "; left as it was");
        return nullptr;
    }
    // The variant by search; null when nothing matches.
    template <class Table>
    auto SearchedVariant(const Table* table) const -> decltype(table->FindComponent(Country::A)) {
        if (!table || !currentCountry) return nullptr;
        return table->FindComponent(currentCountry->Selected);
    }
    // One error line for a component that found no target on its object.
    void NoTarget(const char* what) const;
};
