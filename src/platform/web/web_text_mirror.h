#pragma once
// The screen as a screen reader is given it on the page: the 25 text rows as
// they are read back from the screen (console/screen_text), and the line
// that asks the user for a key, said aloud when it changes. Plain C++.

#include <string>
#include <string_view>

namespace racetime {

// The prompt line of `screenText` (readScreenText's 25 lines): the text from
// "PRESS ANY KEY" up to the next two blanks where a row holds it (the race
// screen's status window), or else the text of row 22, where the list puts
// its menu and prompts. The line is the run of plain ASCII text there, up to
// a box's edge or the cursor's mark, its runs of blanks made one and its
// ends trimmed. Empty where the screen asks nothing in words (the chart, the
// help).
std::string promptLine(std::string_view screenText);

}  // namespace racetime
