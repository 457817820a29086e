#pragma once
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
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

// What the four localised components share: the start (an empty target field takes the widget or
// renderer of the component's own object, and without one the component is skipped with one error
// line), the direct lookup (the target is left as it was when no variant is found) and the search
// (the target is cleared when none matches). `Self` names its target field and says how a variant
// goes on the target:
//   static tw::Handle<Target>& TargetOf(Self&);
//   static void Put(Target&, const Variant*);  // null clears
//   static constexpr const char* kTargetName;  // "image", "mesh renderer", ...
//   static constexpr const char* kVariantName; // "picture", "material", ...
template <class Self, class Target, class Table>
class LocalizeTarget : public Localization {
  public:
    std::shared_ptr<const Table> localizeReference;

    void Start() override {
        tw::Handle<Target>& field = Self::TargetOf(self());
        if (!field)
            if (auto* own = GetComponent<Target>()) field = own->template HandleAs<Target>();
        if (!field) {
            NoTarget(Self::kTargetName);
            return;
        }
        SetTargetCountryComponent();
    }
    void SetTargetCountryComponent() override {
        Target* target = Self::TargetOf(self()).get();
        if (!target) {
            NoTarget(Self::kTargetName);
            return;
        }
        if (const auto* variant = DirectVariant(localizeReference.get(), Self::kVariantName))
            Self::Put(*target, variant);
    }
    void SetTargetOnCompare() override {
        if (Target* target = Self::TargetOf(self()).get())
            Self::Put(*target, SearchedVariant(localizeReference.get()));
    }

  private:
    Self& self() { return static_cast<Self&>(*this); }
};
