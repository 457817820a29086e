#include "vehicle/PlayerCarInput.h"

namespace tw {

void PlayerCarInput::Update() {}

}  // namespace tw
