#include "frontend/SpritesSwap.h"

#include "engine/Log.h"

void SpritesSwap::Start() {
    if (!spectatorMaterial) tw::Log::Error(Describe() + ": no crowd material to animate");
    StartCoroutine(Swap());
}

tw::Routine SpritesSwap::Swap() {
    for (;;) {
        const int count = static_cast<int>(spectatorAnimSprites.size());
        if (count > 0 && spectatorMaterial) {
            // A list shorter than the next frame (one frame, or one edited away) starts again at 0.
            if (i < 0 || i >= count) i = 0;
            spectatorMaterial->mainTexture = spectatorAnimSprites[static_cast<size_t>(i)];
            i = (i + 1) % count;
        }
        co_await tw::WaitForSeconds{kFrameSeconds};
    }
}
