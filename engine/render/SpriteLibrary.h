#pragma once
#include <functional>
#include <string>

#include "engine/gfx/FontAtlas.h"
#include "engine/gfx/Image.h"

namespace tw {

// Pictures by name, so the game ships no image files: a PNG of that name in the sprite folder when
// there is one, else a picture drawn from the name. Names are matched without regard to case.
//
// Drawn kinds: flags ("Flag" is a chequered flag; a name holding a country, e.g. "Flag_INDIA",
// "flag_us", gives that country's flag; any other "flag..." name a made-up flag of its own),
// avatars ("Avatar..."), digits ("0".."9", "Digit7"), start lights ("LightRed", "LightGreen",
// "LightAmber", "LightOff"), glows ("...Glow"), arrows ("ArrowLeft" and so on), pedals
// ("PedalGas", "PedalBrake"), the struck-out mark ("EliminatedMark"), signs with a word on them
// ("BannerHello", "PosterHello"), frames of a cheering crowd ("Crowd0", "Crowd1"...), promoted
// games' posters ("Promo...", each name its own colours) and the coin ("Coin"). Every other name is a
// plain panel: IsPanel says so, and the UI draws it as a rounded rectangle in the widget's colour.
// The game can add pictures of its own by name (Register).
class SpriteLibrary {
  public:
    SpriteLibrary() = delete;

    // The picture for `name`: from `directory` (empty: none) if a readable PNG is there, else drawn.
    // A panel name with no file gives an empty image.
    static Image Load(const std::string& name, const std::string& directory, const FontAtlas* font);
    static Image Draw(const std::string& name, const FontAtlas* font);
    static bool IsPanel(const std::string& name);
    // A picture the game draws for itself (e.g. from its content), made the first time `name` is
    // drawn; it takes precedence over a drawn kind of the same name. The engine's reset forgets it.
    static void Register(const std::string& name, std::function<Image()> make);
};

}  // namespace tw
