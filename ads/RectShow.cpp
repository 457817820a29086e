/*
 * Swaps the banner for the medium rectangle when the component is enabled and swaps them back when
 * it is disabled, hiding one before showing the other; without a controller neither happens.
 */
#include "ads/RectShow.h"

#include "ads/GoogleAdMobController.h"

void RectShow::OnEnable() {
    if (!GoogleAdMobController::Instance) return;
    GoogleAdMobController::Instance->HideAdmobBanner();
    GoogleAdMobController::Instance->ShowAdmobRect();
}

void RectShow::OnDisable() {
    if (!GoogleAdMobController::Instance) return;
    GoogleAdMobController::Instance->HideAdmobRect();
    GoogleAdMobController::Instance->ShowAdmobBanner();
}
