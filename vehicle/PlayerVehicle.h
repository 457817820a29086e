#pragma once
#include "engine/Handle.h"

namespace tw {

class CarController;

// The record of the active player vehicle; reads as null once that kart is gone.
class PlayerVehicle {
  public:
    static void SetActive(CarController* car);
    static CarController* Active();
    static void Reset();
};

}  // namespace tw
