#pragma once
// The words of both programs for a command line they cannot take: what was
// wrong, what is accepted, and where the help is. Each message is written
// "PROGRAM: WHAT; see PROGRAM [COMMAND] --help".

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace racetime {

// The names nearest to `typed` among `names`: those the fewest edits away
// (a character added, dropped, changed, or two side by side swapped), when
// that is at most 2 and fewer than `typed` has characters. Empty when none
// is that near.
std::vector<std::string> nearestNames(std::string_view typed, const std::vector<std::string>& names);

// The subcommand the command line chose, the deepest one; `root` without.
const CLI::App& chosenCommand(const CLI::App& root);

// The message for `what` went wrong on the command line of `app` (the
// program or one of its commands).
std::string mistakeMessage(const CLI::App& app, const std::string& what);

// What is wrong with a command line the parser took with its extras kept:
// an unknown flag, an argument too many, an unknown command, or no command
// where one is needed. Nothing when all is well.
std::optional<std::string> leftOverMistake(const CLI::App& root);

// The message for what the parser itself refused (a flag without its value,
// a missing argument, ...).
std::string parseMistake(const CLI::App& root, const CLI::ParseError& error);

}  // namespace racetime
