/*
 * Builds the help text and usage lines of a CLI11 app. make_help gathers options and commands into
 * sections of label and description, sectionsText lays them out in one shared description column,
 * and wrapText breaks the words into lines. optionLabel, usageOf and commandName also serve the
 * messages about mistakes, so a change to their form shows in both places.
 */
#include "system/command_line/help_formatter.h"

#include <algorithm>
#include <vector>

namespace racetime {

namespace {

// The widest left column before a description goes on a line of its own.
constexpr std::size_t kWidestLabel = 24;
constexpr std::size_t kLabelIndent = 2;

// Counts the bytes that begin a character: UTF-8 continuation bytes have the form 10xxxxxx and are
// skipped, so "é", two bytes, is one column.
std::size_t columnsOf(std::string_view text) {
  std::size_t columns = 0;
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

// An option with a dashed name as well as a positional one counts as a flag here.
bool isPositional(const CLI::Option* option) { return !option->nonpositional(); }

// expected_max_vector_size is CLI11's mark for an option without an upper limit; one that takes a
// fixed pair does not reach it.
bool takesMany(const CLI::Option* option) {
  return option->get_items_expected_max() >= CLI::detail::expected_max_vector_size;
}

}  // namespace

bool isFlag(const CLI::Option* option) { return option->nonpositional() && option->get_expected_max() == 0; }

std::string optionLabel(const CLI::Option* option) {
  if (isPositional(option)) return option->get_name(true, false) + (takesMany(option) ? " ..." : "");
  // Short names come before long ones, and the comma is put before each name but the first: "-h,
  // --help".
  std::string label;
  for (const std::string& name : option->get_snames()) label += (label.empty() ? "-" : ", -") + name;
  for (const std::string& name : option->get_lnames()) label += (label.empty() ? "--" : ", --") + name;
  if (!isFlag(option)) label += " " + option->get_type_name();
  return label;
}

namespace {

struct Entry {
  std::string label;
  std::string description;
};

// May be left without entries; sectionsText then prints no heading for it.
struct Section {
  std::string heading;
  std::vector<Entry> entries;
};

// An empty group is CLI11's way to hide an option. An app without a help-all flag has a null
// pointer there, which matches no option.
bool shown(const CLI::App* app, const CLI::Option* option) {
  return option != app->get_help_all_ptr() && !option->get_group().empty();
}

// The app's arguments (positionals), then its flags by group in the order
// the groups first appear.
void addOptionSections(const CLI::App* app, std::vector<Section>& sections) {
  Section arguments{"Arguments", {}};
  for (const CLI::Option* option : app->get_options())
    if (shown(app, option) && isPositional(option))
      arguments.entries.push_back({optionLabel(option), option->get_description()});
  // Added even when empty, so that the arguments keep the first place ahead of the flag groups.
  sections.push_back(arguments);
  for (const CLI::Option* option : app->get_options()) {
    if (!shown(app, option) || isPositional(option)) continue;
    auto group = std::find_if(sections.begin(), sections.end(),
                              [&](const Section& s) { return s.heading == option->get_group(); });
    // insert may move the whole vector, so `group` has to be taken anew from its result before the
    // entry is added.
    if (group == sections.end()) group = sections.insert(sections.end(), Section{option->get_group(), {}});
    group->entries.push_back({optionLabel(option), option->get_description()});
  }
}

// A subcommand's help also names the flags of the program that go with
// every command (racetime-cars's --file), which may stand before or after
// the command's name.
Section parentOptions(const CLI::App* app) {
  // Stays empty for the program itself, which has no parent. It looks one level up, and leaves out
  // the parent's help and version flags.
  Section section{"Options of every command", {}};
  const CLI::App* parent = app->get_parent();
  if (!parent) return section;
  for (const CLI::Option* option : parent->get_options())
    if (shown(parent, option) && !isPositional(option) && option != parent->get_help_ptr() &&
        option != parent->get_version_ptr())
      section.entries.push_back({optionLabel(option), option->get_description()});
  return section;
}

Section commandsSection(const CLI::App* app) {
  Section section{"Commands", {}};
  for (const CLI::App* sub : app->get_subcommands([](const CLI::App*) { return true; })) {
    std::string label = sub->get_name();
    // The arguments follow the command's name, optional ones in brackets: "show N" or "show [N]".
    for (const CLI::Option* option : sub->get_options())
      if (isPositional(option))
        label +=
            option->get_required() ? " " + option->get_name(true, false) : " [" + option->get_name(true, false) + "]";
    section.entries.push_back({label, sub->get_description()});
  }
  return section;
}

// The sections, their descriptions in one column after the widest label
// (labels wider than kWidestLabel have their description on the next line).
std::string sectionsText(const std::vector<Section>& sections) {
  // Labels over the limit are left out of the measure, so one long label does not push every
  // description to the right.
  std::size_t widest = 0;
  for (const Section& section : sections)
    for (const Entry& entry : section.entries)
      if (columnsOf(entry.label) <= kWidestLabel) widest = std::max(widest, columnsOf(entry.label));
  // With a widest label of 20 the descriptions start at column 24: 2 of indent, 20 of label, 2 of
  // gap.
  const std::size_t column = kLabelIndent + widest + 2;
  std::string text;
  for (const Section& section : sections) {
    if (section.entries.empty()) continue;
    text += "\n" + section.heading + ":\n";
    for (const Entry& entry : section.entries) {
      std::string line = std::string(kLabelIndent, ' ') + entry.label;
      // With the column at 24, a label of 20 fits (22 + 2 = 24), while one of 30 gets its own line
      // and the description starts on a fresh one. This also keeps the subtraction below from
      // going under zero.
      if (columnsOf(line) + 2 > column) {
        text += line + "\n";
        line.clear();
      }
      line += std::string(column - columnsOf(line), ' ');
      text += line + wrapText(entry.description, column, column) + "\n";
    }
  }
  return text;
}

// "Usage: " and the usage, each of its lines wrapped under the words after
// the command's name.
std::string usageText(const std::string& usage, const std::string& command) {
  const std::string label = "Usage: ";
  std::string text;
  std::size_t at = 0;
  // `<=` lets an empty usage still print its "Usage: " line. Each step moves past the line break,
  // so the loop ends once the last line is done.
  for (bool first = true; at <= usage.size(); first = false) {
    const std::size_t end = std::min(usage.find('\n', at), usage.size());
    // For "racetime-cars add" wrapped lines start at column 7 + 17 + 1 = 25.
    text += (first ? label : std::string(label.size(), ' ')) +
            wrapText(usage.substr(at, end - at), label.size(), label.size() + command.size() + 1) + "\n";
    at = end + 1;
  }
  return text;
}

}  // namespace

std::string wrapText(std::string_view text, std::size_t startColumn, std::size_t indent, std::size_t width) {
  std::string wrapped;
  std::size_t column = startColumn;
  // True while the current line has no word yet: the next word then needs no blank before it and
  // is not moved on, so a word wider than the line is written whole instead of leaving empty
  // lines.
  bool lineStart = true;
  const auto newLine = [&] {
    wrapped += "\n" + std::string(indent, ' ');
    column = indent;
    lineStart = true;
  };
  for (std::size_t at = 0; at < text.size();) {
    // Blanks are dropped here and one is put back between words, so runs of blanks shrink to one
    // and a text cannot indent itself; line breaks are kept.
    if (text[at] == '\n' || text[at] == ' ') {
      if (text[at++] == '\n') newLine();
      continue;
    }
    const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
    const std::string_view word = text.substr(at, end - at);
    const std::size_t columns = columnsOf(word);
    // The 1 is the blank before the word: at column 75 of 80 a word of 4 still fits, one of 5 goes
    // to the next line.
    if (!lineStart && column + 1 + columns > width) newLine();
    if (!lineStart) {
      wrapped += ' ';
      ++column;
    }
    wrapped += word;
    column += columns;
    lineStart = false;
    at = end;
  }
  return wrapped;
}

std::string HelpFormatter::usageOf(const CLI::App* app, const std::string& command) const {
  // A usage given through setUsage replaces the made one whole; the key must be the full name, as
  // commandName gives it.
  if (const auto usage = usages_.find(command); usage != usages_.end()) return usage->second;
  std::string usage = command;
  bool moreFlags = false;
  for (const CLI::Option* option : app->get_options()) {
    // The help flag is passed over, so a command with no other flag shows no [OPTIONS].
    if (!shown(app, option) || option == app->get_help_ptr()) continue;
    if (isPositional(option))
      usage += " " + (option->get_required() ? optionLabel(option) : "[" + optionLabel(option) + "]");
    else if (option->get_required())
      usage += " " + optionLabel(option);
    else
      moreFlags = true;
  }
  if (moreFlags) usage += " [OPTIONS]";
  if (!app->get_subcommands([](const CLI::App*) { return true; }).empty()) usage += " COMMAND [ARGUMENTS]";
  return usage;
}

// `command` is the key for setUsage and also sets the indent of wrapped usage lines. Each section
// brings its own blank line before it, so the empty ones leave no gap.
std::string HelpFormatter::make_help(const CLI::App* app, std::string command, CLI::AppFormatMode) const {
  std::string text;
  if (!app->get_description().empty()) text += wrapText(app->get_description(), 0, 0) + "\n\n";
  text += usageText(usageOf(app, command), command);
  std::vector<Section> sections;
  addOptionSections(app, sections);
  sections.push_back(parentOptions(app));
  sections.push_back(commandsSection(app));
  text += sectionsText(sections);
  if (!app->get_footer().empty()) text += "\n" + wrapText(app->get_footer(), 0, 0) + "\n";
  return text;
}

// Call it before flags and subcommands are added, since CLI11 copies these settings at that
// moment. allow_extras turns unknown arguments into leftovers instead of an error, and
// disable_flag_override makes the parser refuse "--json=false".
std::shared_ptr<HelpFormatter> setUpCommandLine(CLI::App& app) {
  auto formatter = std::make_shared<HelpFormatter>();
  app.formatter(formatter);
  app.set_help_flag("-h,--help", "Print this help and exit");
  app.allow_extras();
  app.option_defaults()->disable_flag_override();
  return formatter;
}

// Climbs to the program first, then adds each name on the way back down.
std::string commandName(const CLI::App& app) {
  const CLI::App* parent = app.get_parent();
  return parent ? commandName(*parent) + " " + app.get_name() : app.get_name();
}

std::string seeHelp(const CLI::App& app) { return "see " + commandName(app) + " --help"; }

}  // namespace racetime
