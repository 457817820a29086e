#pragma once

namespace tw {

// Where a line of text sits against its anchor. One enumeration serves the 2D renderer and the
// UI's text widgets; both spellings of the middle are accepted.
enum class TextAlign { Left, Centre, Right, Center = Centre };

}  // namespace tw
