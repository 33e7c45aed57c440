#pragma once
// The help of racetime and racetime-cars, as both print it: 80 columns, the
// description and the footer wrapped, each flag with the name of its value
// (--record-scale N) and its description in a column of its own. Values are
// checked by the programs themselves, so no parser's labels (REQUIRED,
// Excludes, types, ranges) appear: a description says what a flag takes in
// words.

#include <CLI/CLI.hpp>

#include <map>
#include <string>
#include <string_view>

namespace racetime {

constexpr std::size_t kHelpColumns = 80;

// `text` wrapped at blanks into lines of at most `width` columns, its first
// line taken to start at column `startColumn` (what comes before it on that
// line is the caller's), each later line starting with `indent` blanks. A
// line break in `text` starts a new line. UTF-8 counts one column a
// character.
std::string wrapText(std::string_view text, std::size_t startColumn, std::size_t indent,
                     std::size_t width = kHelpColumns);

class HelpFormatter : public CLI::FormatterBase {
 public:
  // The usage line of the command called `command` ("racetime-cars add"),
  // in place of the one made from its arguments and flags.
  void setUsage(const std::string& command, const std::string& usage) { usages_[command] = usage; }

  // The usage of `app`, as its help and the messages about its command line
  // show it: "racetime-cars show N [OPTIONS]".
  std::string usageOf(const CLI::App* app, const std::string& command) const;

  std::string make_help(const CLI::App* app, std::string command, CLI::AppFormatMode mode) const override;

 private:
  std::map<std::string, std::string> usages_;
};

// Readies `app` for a command line as both programs take it: the help
// formatter (set before the subcommands are added, which take it over), the
// help flag's words, flags that take no value, and arguments the parser does
// not know kept for leftOverMistake (command_mistakes.h) to name. Returns
// the formatter.
std::shared_ptr<HelpFormatter> setUpCommandLine(CLI::App& app);

// An argument or flag as the help's left column shows it: "N",
// "FIELD=VALUE ...", "-h, --help", "--record-scale N".
std::string optionLabel(const CLI::Option* option);

// Whether the flag takes no value (--headless, --json).
bool isFlag(const CLI::Option* option);

// The command's name as typed: "racetime-cars list" for the subcommand list.
std::string commandName(const CLI::App& app);

// How to see the help of `app`: "see racetime-cars list --help".
std::string seeHelp(const CLI::App& app);

}  // namespace racetime
