#pragma once
#include <string>

// The level cards' track maps ("Map_INDIA" and so on): each track's road drawn from its own file
// in `contentDir`, made the first time a card is drawn. A track that cannot be read gives a plain
// grass panel, so a card never shows a broken picture.
void RegisterTrackMapPictures(const std::string& contentDir);
