#pragma once
#include <string>
#include <vector>

// The alpha channel of a picture by name (a PNG in `spriteDirectory`, else drawn), one byte a pixel,
// rows from the top. Empty for a name that is drawn as a plain panel.
struct PictureAlpha {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> alpha;

    static PictureAlpha Load(const std::string& name, const std::string& spriteDirectory);
    bool Empty() const { return width <= 0 || height <= 0; }
};
