#pragma once
#include <string>
#include <vector>

// Writes `<directory>/<name>.png`, one row of pixels with the given alphas (white otherwise), for
// the hit-test cases. Kept in its own file: the picture buffer and the image widget share a name.
bool WriteAlphaRow(const std::string& directory, const std::string& name, const std::vector<int>& alphas);
