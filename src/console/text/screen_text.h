#pragma once
// Reading text back from the screen: each 8 x 8 cell matched against the font.

#include <string>

#include "console/screen.h"

namespace racetime {

// The character codes of text row `row` (1 to 25), 80 of them: a cell of
// colour 0 only is a blank, a cell that matches no glyph is `unmatched` ("?"
// in the text shots; a blank for screen readers). A pixel is lit when its
// colour is anything but 0.
std::string readScreenRow(const Screen& screen, int row, char unmatched = '?');

// The whole screen as 25 lines of 80 characters, each ended by "\n", in UTF-8.
std::string readScreenText(const Screen& screen, char unmatched = '?');

}  // namespace racetime
