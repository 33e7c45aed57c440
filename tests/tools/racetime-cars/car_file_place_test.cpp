/*
 * Checks how the editor settles which car file it works on: the hint given when the wanted file is
 * missing, the command words repeated in that hint, and the path made from a data folder. The hint
 * depends on the disk as well as on its arguments, since it changes once a car file stands in the
 * user's folder. The suggested line is quoted for a shell, so it can be pasted as it is.
 */
#include "car_file_place.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_folder.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

TEST(MissingCarFileHint, NamesTheMenusCarsWhenTheUsersFolderHoldsThem) {
  TestFolder home;
  const fs::path user = home.path / ".local/share/racetime";
  fs::create_directories(user);
  const std::string made = " (racetime-cars new makes one)";
  EXPECT_EQ(missingCarFileHint("CARS.REF", user, home.path.c_str(), {"list"}), made) << "no car file there";
  // One record's length of blanks is enough: from here on the same call that gave the "new makes
  // one" hint points to the user's folder instead.
  std::ofstream(user / "CARS.REF") << std::string(116, ' ');
  struct Case {
    fs::path carFile;
    std::vector<std::string> command;
    std::string hint;
  } cases[] = {
      {"CARS.REF", {"list"}, "; your menu's cars are in ~/.local/share/racetime: racetime-cars --user-data list"},
      {"elsewhere/old.ref",
       {"show", "3", "--json"},
       "; your menu's cars are in ~/.local/share/racetime: racetime-cars --user-data show 3 --json"},
      {"CARS.REF",
       {"set", "3", "name=Joe's car"},
       "; your menu's cars are in ~/.local/share/racetime: racetime-cars --user-data set 3 'name=Joe'\\''s car'"},
      {"CARS.REF",
       {"add", "X\x1b[2J"},
       "; your menu's cars are in ~/.local/share/racetime: racetime-cars --user-data add 'X\\x1B[2J'"},
      {user / "CARS.REF", {"list"}, made},
  };
  // The last case asks for the very file in the user's folder, so --user-data would lead nowhere
  // else and the plain hint is expected.
  for (const Case& c : cases)
    EXPECT_EQ(missingCarFileHint(c.carFile, user, home.path.c_str(), c.command), c.hint) << c.carFile;
  // A folder outside the home folder (XDG_DATA_HOME elsewhere) is named whole.
  EXPECT_EQ(missingCarFileHint("CARS.REF", user, "/nowhere", {"list"}),
            "; your menu's cars are in " + user.string() + ": racetime-cars --user-data list");
  EXPECT_EQ(missingCarFileHint("CARS.REF", {}, home.path.c_str(), {"list"}), made) << "no user folder";
}

TEST(CommandWords, TheCommandWithoutTheFlagsThatNameTheCarFile) {
  // A flag written as two words, "--file a.ref", loses both; "--data-dir=d" is one word and takes
  // no neighbour with it, so "list" and "--json" stay in their order.
  const char* argv[] = {"racetime-cars", "--file", "a.ref", "list", "--json", "--data-dir=d", "--user-data"};
  EXPECT_EQ(commandWords(7, argv), (std::vector<std::string>{"list", "--json"}));
  const char* set[] = {"racetime-cars", "set", "3", "won=2", "--data-dir", "d"};
  EXPECT_EQ(commandWords(6, set), (std::vector<std::string>{"set", "3", "won=2"}));
}

TEST(CarFileInDataFolder, TheDataFolderIsMadeAsRacetimeMakesIt) {
  TestFolder folder;
  std::string error;
  // Neither a nor a/b exists yet, so the parent has to be made as well.
  EXPECT_EQ(carFileInDataFolder((folder.path / "a/b").string(), false, error), folder.path / "a/b/CARS.REF");
  EXPECT_TRUE(fs::is_directory(folder.path / "a/b"));
  std::ofstream(folder.path / "plain");
  EXPECT_EQ(carFileInDataFolder((folder.path / "plain").string(), false, error), std::nullopt);
  EXPECT_EQ(error, "--data-dir: " + (folder.path / "plain").string() + " is not a folder");
}

}  // namespace
}  // namespace racetime
