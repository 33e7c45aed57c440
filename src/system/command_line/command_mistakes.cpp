/*
 * Turns a command line that cannot be taken into one sentence for the user. leftOverMistake
 * handles a parse that succeeded but kept extras, parseMistake an error the parser raised. Both
 * first find the deepest command chosen, work out what went wrong from its options and names, and
 * hand that to mistakeMessage, which adds the program's name and the pointer to the help. Spelling
 * suggestions come from nearestNames.
 */
#include "system/command_line/command_mistakes.h"

#include <algorithm>
#include <cctype>

#include "system/command_line/help_formatter.h"
#include "system/standard_error.h"

namespace racetime {

namespace {

// Edits from `a` to `b`, a swap of neighbours counting as one.
std::size_t editDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the count of edits between the first i characters of `a` and the first j of `b`;
  // the extra row and column stand for an empty start.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The comparison adds 0 for equal characters and 1 for a change.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      // A swap of neighbours: "lsit" to "list" costs 1 here, where two changes would cost 2. The
      // bounds on i and j keep the look two back inside both texts.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// "a", "a or b", "a, b or c".
std::string alternatives(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return text;
}

// Starts with a blank so that it can be appended straight to a message, and is empty when no name
// is near.
std::string didYouMean(std::string_view typed, const std::vector<std::string>& names) {
  const std::vector<std::string> nearest = nearestNames(typed, names);
  return nearest.empty() ? "" : " (did you mean " + alternatives(nearest) + "?)";
}

// A text from the command line as a message shows it: "text", or for a long
// one "its start"... (N bytes).
std::string inQuotes(std::string_view text) { return "\"" + shownStart(text) + "\"" + cutLength(text); }
std::string escaped(std::string_view text) { return shownInMessage(text); }

// The names carry their dashes because they are compared with the flag as typed. Positionals have
// neither long nor short names and so add nothing.
std::vector<std::string> flagNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// The filter that accepts everything makes CLI11 list the subcommands declared; without a filter
// it gives those found on the command line.
std::vector<std::string> commandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
    names.push_back(sub->get_name());
  return names;
}

// The flag of `app` or of the program it belongs to called `name`, with or
// without its dashes.
const CLI::Option* findFlag(const CLI::App& app, const std::string& name) {
  for (const CLI::App* at = &app; at; at = at->get_parent())
    for (const std::string& spelled : {name, "--" + name, "-" + name})
      if (const CLI::Option* option = at->get_option_no_throw(spelled)) return option;
  return nullptr;
}

std::string usageOf(const CLI::App& app) {
  const auto* formatter = dynamic_cast<const HelpFormatter*>(app.get_formatter().get());
  return formatter ? formatter->usageOf(&app, commandName(app)) : commandName(app);
}

// An option's description as the end of a sentence: "The record number" as
// "the record number".
std::string lowered(std::string text) {
  // A second capital marks an abbreviation, which stays as it is: "The number" becomes "the
  // number", "UTF-8 text" is unchanged. The casts are needed because the character functions are
  // undefined for negative values.
  if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
      !std::isupper(static_cast<unsigned char>(text[1])))
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::string unknownFlag(const CLI::App& app, const std::string& typed) {
  // Cuts off a value, so "--fiel=x" is looked up as "--fiel"; without '=' the whole text is kept.
  const std::string name = typed.substr(0, typed.find('='));
  std::vector<std::string> names = flagNames(app);
  // A command also accepts its program's flags, so these are suggested too.
  if (app.get_parent()) {
    const std::vector<std::string> more = flagNames(*app.get_parent());
    names.insert(names.end(), more.begin(), more.end());
  }
  const std::string owner = app.get_parent() ? app.get_name() + " has" : "there is";
  return owner + " no flag " + escaped(name) + didYouMean(name, names);
}

// Three cases: a program with commands was given an unknown one, a program without commands was
// given a bare word, or a command was given more arguments than it takes.
std::string extraArgument(const CLI::App& app, const std::string& typed) {
  if (!app.get_parent() && !commandNames(app).empty())
    return inQuotes(typed) + " is no command" + didYouMean(typed, commandNames(app)) + "; the commands are " +
           alternatives(commandNames(app));
  if (!app.get_parent()) return inQuotes(typed) + " is no flag: " + app.get_name() + " takes flags only";
  return inQuotes(typed) + " is one argument too many: " + usageOf(app);
}

}  // namespace

std::vector<std::string> nearestNames(std::string_view typed, const std::vector<std::string>& names) {
  // The limit before a name is found: 2 for three characters or more, 1 for two, 0 for one, so a
  // single letter is not matched to unrelated names. The test for an empty text keeps the unsigned
  // subtraction from wrapping.
  std::size_t best = std::min<std::size_t>(2, typed.size() == 0 ? 0 : typed.size() - 1);
  std::vector<std::string> nearest;
  for (const std::string& name : names) {
    const std::size_t distance = editDistance(typed, name);
    if (distance > best) continue;
    // `best` is the limit and the lowest distance so far: after a name 2 edits away, one at 1
    // empties the list and lowers the limit, and later names at 1 join it.
    if (distance < best) nearest.clear();
    best = distance;
    // A flag such as --help may come from both the command and its program; it is suggested once.
    if (std::find(nearest.begin(), nearest.end(), name) == nearest.end()) nearest.push_back(name);
  }
  return nearest;
}

// Without a filter get_subcommands gives the commands that were parsed, so this is meaningful
// after parsing.
const CLI::App& chosenCommand(const CLI::App& root) {
  const CLI::App* app = &root;
  while (!app->get_subcommands().empty()) app = app->get_subcommands().front();
  return *app;
}

std::string mistakeMessage(const CLI::App& app, const std::string& what) {
  const CLI::App* root = &app;
  while (root->get_parent()) root = root->get_parent();
  return root->get_name() + ": " + what + "; " + seeHelp(app);
}

std::optional<std::string> leftOverMistake(const CLI::App& root) {
  const CLI::App& app = chosenCommand(root);
  // `true` collects the extras of the subcommands as well as those of the root.
  const std::vector<std::string> extras = root.remaining(true);
  if (extras.empty()) {
    // No extras is still a mistake when the program has commands and none was chosen, which shows
    // as chosenCommand giving back the root itself.
    if (&app == &root && !commandNames(root).empty())
      return mistakeMessage(app, "no command given: give one of " + alternatives(commandNames(root)));
    return std::nullopt;
  }
  const std::string& first = extras.front();
  // A lone "-" is treated as an argument, not as a flag.
  if (first.size() > 1 && first[0] == '-') return mistakeMessage(app, unknownFlag(app, first));
  return mistakeMessage(app, extraArgument(app, first));
}

std::string parseMistake(const CLI::App& root, const CLI::ParseError& error) {
  const CLI::App& app = chosenCommand(root);
  const std::string what = error.what();
  if (dynamic_cast<const CLI::RequiredError*>(&error)) {
    // Names the first required option that was not given, in the order of declaration; if this
    // command has none, the parser's own text is used at the end.
    for (const CLI::Option* option : app.get_options())
      if (option->get_required() && option->count() == 0)
        return mistakeMessage(
            app, app.get_name() + " needs " + optionLabel(option) + ": " + lowered(option->get_description()));
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
    // The parser's message starts with the flag's name.
    const CLI::Option* option = findFlag(app, what.substr(0, what.find_first_of(": ")));
    // The order matters: the last of these three tests takes whatever mismatch is left as a
    // repeated flag, so a flag given a value and a missing value must be picked out before it.
    if (option && isFlag(option)) return mistakeMessage(app, option->get_name() + " is a flag and takes no value");
    if (option && what.find("missing") != std::string::npos)
      return mistakeMessage(app, option->get_name() + " needs a value: " + optionLabel(option) + ", " +
                                     lowered(option->get_description()));
    if (option) return mistakeMessage(app, option->get_name() + " is given more than once; give it once");
  }
  return mistakeMessage(app, what);
}

}  // namespace racetime
