/*
 * Builds a white image one pixel high whose columns take the given alphas, cut to a byte each, and
 * saves it as a PNG in a folder created if needed.
 */
#include "tests/presentation/MaskPicture.h"

#include <filesystem>

#include "engine/gfx/Image.h"
#include "engine/gfx/Screenshot.h"

bool WriteAlphaRow(const std::string& directory, const std::string& name, const std::vector<int>& alphas) {
    std::filesystem::create_directories(directory);
    tw::Image row(static_cast<int>(alphas.size()), 1);
    for (size_t x = 0; x < alphas.size(); ++x)
        row.Set(static_cast<int>(x), 0, {255, 255, 255, static_cast<unsigned char>(alphas[x])});
    return tw::Screenshot::SavePng(row, (std::filesystem::path(directory) / (name + ".png")).string(), true);
}
