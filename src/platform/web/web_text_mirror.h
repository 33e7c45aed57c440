#pragma once
// The screen as a screen reader is given it on the page: the text rows as
// they are read back from the screen (console/screen_text), a cell that
// shows no character a blank, and the line that asks the user for a key,
// said aloud when it changes. Plain C++.

#include <string>
#include <string_view>

namespace racetime {

// The screen's text as the page's text mirror holds it: readScreenText's 25
// lines with unmatched cells read as blanks, each line's runs of blanks made
// one and its ends trimmed, lines left empty dropped.
std::string readerText(std::string_view screenText);

// The prompt line of `screenText` (readScreenText's 25 lines, unmatched
// cells read as "?" or as blanks): the text from
// "PRESS ANY KEY" up to the next two blanks where a row holds it (the race
// screen's status window), or else the text of row 22, where the list puts
// its menu and prompts. The line is the run of plain ASCII text there, up to
// a box's edge or the cursor's mark, its runs of blanks made one and its
// ends trimmed. Empty where the screen asks nothing in words (the chart, the
// help).
std::string promptLine(std::string_view screenText);

}  // namespace racetime
