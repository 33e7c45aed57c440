// The car list and the car prompts, over whole headless runs.

#include <gtest/gtest.h>

#include <numeric>

#include "console/text/screen_text.h"
#include "stages/car_list.h"
#include "support/stage_run.h"

namespace racetime {
namespace {

// Both ends count: range(1, 16) has 16 numbers. to must not be below from - 1, or the size goes
// negative.
std::vector<int> range(int from, int to) {
  std::vector<int> numbers(to - from + 1);
  std::iota(numbers.begin(), numbers.end(), from);
  return numbers;
}

// a is taken by value, so it can be extended and returned without touching the caller's list.
std::vector<int> concat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What rows 22 show: the menu, and the first car prompt.
const std::string kMenu = "[S]elect car";
const std::string kCar1Prompt = "SELECT CAR 1";

TEST(CarList, FortyCarsPageOnAndWrapToRecordOne) {
  // Two M's give three menus: the list as it starts and one page for each M. The third page has
  // only 33 to 40 left, so its last 8 rows go back to records 1 to 8.
  const StageRun run = runStages("MMSE", carFileBytes(numberedCars(40)));
  ASSERT_EQ(run.exitStatus, 0);
  const std::vector<int> menus = run.idlesShowing(22, kMenu);
  ASSERT_EQ(menus.size(), 3u);
  EXPECT_EQ(listedNumbers(run.idle(menus[0])), range(1, 16));
  EXPECT_EQ(listedNumbers(run.idle(menus[1])), range(17, 32));
  EXPECT_EQ(listedNumbers(run.idle(menus[2])), concat(range(33, 40), range(1, 8)));
  const int prompt = run.firstIdleShowing(22, kCar1Prompt);
  ASSERT_GT(prompt, 0);
  // The limit is 40, the highest record listed, though the last page ended on record 8: the wrap
  // does not lower it.
  EXPECT_EQ(run.row(prompt, 22).substr(0, 38), "SELECT CAR 1            (1-40)    : ? ");
}

TEST(CarList, HeaderRuleAndRowLayout) {
  std::vector<FixtureCar> cars = numberedCars(3);
  // A name that fills its field and a two-digit count of losses show that full fields do not push
  // the later columns aside.
  cars[0].name = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // all 25 bytes
  cars[0].transCode = 3;
  cars[0].won = 3;
  cars[0].lost = 12;
  const StageRun run = runStages("E", carFileBytes(cars));
  const int menu = run.firstIdleShowing(22, kMenu);
  ASSERT_GT(menu, 0);
  // Columns 1, 78 and 79 hold the frame's sides.
  EXPECT_EQ(run.row(menu, 2).substr(1, 76), " " + std::string(kListHeader) + std::string(8, ' '));
  EXPECT_EQ(run.row(menu, 3).substr(2, 67), kListRule);
  // The slice starts at column 1, so the name runs from column 10 to 34 and the transmission text
  // starts at column 45.
  EXPECT_EQ(run.row(menu, 4).substr(1, 68), "   1     ABCDEFGHIJKLMNOPQRSTUVWXY          4/sp Manual     3     12");
  EXPECT_EQ(run.row(menu, 22).substr(0, 72),
            "[S]elect car  [M]ore cars  [T]oggle sound  [H]elp  [L]enght  [E]xit     ");
  EXPECT_EQ(run.carFileAfter, carFileBytes(cars)) << "listing never changes the file";
}

TEST(CarList, FiveCarsFillThePageByRepeating) {
  const StageRun run = runStages("S5{Enter}E", carFileBytes(numberedCars(5)));
  const std::vector<int> menus = run.idlesShowing(22, kMenu);
  ASSERT_EQ(menus.size(), 2u) << "5 was accepted: the menu is back and S would now ask for car 2";
  // 16 rows from 5 records: three full rounds make 15, and record 1 fills the last row.
  EXPECT_EQ(listedNumbers(run.idle(menus[0])), concat(concat(concat(range(1, 5), range(1, 5)), range(1, 5)), {1}));
  // The repeats do not raise the limit, which stays at 5.
  EXPECT_EQ(run.row(run.firstIdleShowing(22, kCar1Prompt), 22).substr(0, 36), "SELECT CAR 1            (1- 5)    : ");
}

TEST(CarList, TransmissionTextKeepsTheLastOneForUnknownCodes) {
  std::vector<FixtureCar> cars = numberedCars(4);
  // Of the four codes only this one is known. 9, 2.5 and 0 have no text of their own, so rows 5 to
  // 7 show what row 4 left.
  cars[0].transCode = 5;
  cars[1].transCode = 9;
  cars[2].transCode = 2.5f;
  cars[3].transCode = 0;
  const StageRun run = runStages("E", carFileBytes(cars));
  const int menu = run.firstIdleShowing(22, kMenu);
  ASSERT_GT(menu, 0);
  // The text is padded to 11 characters, the length of "4/sp Manual".
  for (int row = 4; row <= 7; ++row) EXPECT_EQ(run.row(menu, row).substr(45, 11), "5/sp Auto  ") << row;
}

struct PromptCase {
  const char* what;
  const char* typed;
  bool accepted;
};

// The limit is 16 with 40 cars in the file, since only the first page has been listed: 17 is a
// real record and is still refused.
TEST(CarPrompt, RoundsHalvesToEvenAndKeepsTheRange) {
  // clang-format off
  const PromptCase cases[] = {
      {"2.5 chooses 2", "2.5", true},  {"3.5 chooses 4", "3.5", true}, {"16 is the last", "16", true},
      {"0 re-prompts", "0", false},    {"17 re-prompts", "17", false}, {"-3 re-prompts", "-3", false},
      {"letters read as 0", "x", false}, {"too large for 16 bits", "99999", false},
  };
  // clang-format on
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.what);
    // S, the number, Enter; then the screen after it shows either the menu or
    // the same prompt on a blanked row 22.
    const StageRun run = runStages(std::string("S") + c.typed + "{Enter}E", carFileBytes(numberedCars(40)));
    // The whole number shows only once its last character is typed, so this is the wait for Enter,
    // and the next wait shows the answer.
    const int typed = run.firstIdleShowing(22, std::string(": ? ") + c.typed);
    ASSERT_GT(typed, 0);
    const int afterEnter = typed + 1;
    // Waits count from 1, so wait n needs at least n screens.
    ASSERT_GE(static_cast<int>(run.idleScreens.size()), afterEnter);
    const std::string row22 = run.row(afterEnter, 22);
    if (c.accepted)
      EXPECT_EQ(row22.substr(0, 12), "[S]elect car");
    else
      EXPECT_EQ(row22.substr(0, 38), "SELECT CAR 1            (1-16)    : ? ");
  }
}

TEST(CarPrompt, AValidFirstCarSkipsTheWaitingRecord) {
  // Car 1 from the first page; the menu comes back at once, car 2's count is 17
  // and M shows records 18 to 33.
  const StageRun run = runStages("S1{Enter}M", carFileBytes(numberedCars(40)));
  const std::vector<int> menus = run.idlesShowing(22, kMenu);
  // Three: at the start, after Enter, and after M.
  ASSERT_EQ(menus.size(), 3u);
  EXPECT_EQ(menus[1], run.firstIdleShowing(22, ": ? 1") + 1) << "the menu is back after Enter";
  EXPECT_EQ(listedNumbers(run.idle(menus[2])), range(18, 33));

  const StageRun second = runStages("S1{Enter}SE", carFileBytes(numberedCars(40)));
  const int car2 = second.firstIdleShowing(22, "SELECT CAR 2");
  ASSERT_GT(car2, 0);
  // One more than the 16 on the page: record 17 was the waiting one, and choosing car 1 moved the
  // list past it.
  EXPECT_EQ(second.row(car2, 22).substr(0, 36), "SELECT CAR 2            (1-17)    : ");
}

TEST(CarPrompt, NeverOffersARecordPastTheEndOfTheFile) {
  // Sixteen cars fill the page exactly; after car 1 the list has tried record
  // 18, yet car 2 may only be 1 to 16.
  const StageRun run = runStages("S3{Enter}S17{Enter}E", carFileBytes(numberedCars(16)));
  const int car1 = run.firstIdleShowing(22, kCar1Prompt);
  const int car2 = run.firstIdleShowing(22, "SELECT CAR 2");
  const int afterSeventeen = run.firstIdleShowing(22, ": ? 17") + 1;
  ASSERT_GT(car1, 0);
  ASSERT_GT(car2, 0);
  // A search that finds nothing gives 0, which the + 1 above turns into 1; so the bound here is 1
  // and not 0.
  ASSERT_GT(afterSeventeen, 1);
  EXPECT_EQ(run.row(car1, 22).substr(0, 36), "SELECT CAR 1            (1-16)    : ");
  EXPECT_EQ(run.row(car2, 22).substr(0, 36), "SELECT CAR 2            (1-16)    : ");
  EXPECT_EQ(run.row(afterSeventeen, 22).substr(0, 38), "SELECT CAR 2            (1-16)    : ? ") << "17 is refused";
}

TEST(CarPrompt, TwoValidCarsAreLoadedForTheRace) {
  std::vector<FixtureCar> cars = numberedCars(20);
  // The keys xx{Esc} get past the waits between the choice of car 2 and the return of the list.
  const StageRun run = runStages("S2{Enter}S7{Enter}xx{Esc}E", carFileBytes(cars));
  const int chart = run.firstIdleShowing(2, "Automobile acceleration curves");
  ASSERT_GT(chart, 0);
  // The names sit at columns 5 and 45, padded with blanks to 25 characters.
  EXPECT_EQ(run.row(chart, 6).substr(5, 25), "CAR 2                    ");
  EXPECT_EQ(run.row(chart, 6).substr(45, 25), "CAR 7                    ");
  const int race = run.firstIdleShowing(15, "PRESS ANY KEY TO CONTINUE");
  ASSERT_GT(race, chart);
  // The two cars' curves are the same: a dead tie, and nothing is written.
  EXPECT_EQ(run.row(race, 14).substr(46, 17), "ITS A DEAD TIE ! ");
  EXPECT_EQ(run.carFileAfter, carFileBytes(cars));
  // After the race the list starts over and S asks for car 1 again.
  const int listAgain = run.firstIdleShowing(22, kMenu, race);
  ASSERT_GT(listAgain, 0);
  EXPECT_EQ(listedNumbers(run.idle(listAgain)), range(1, 16));
}

TEST(CarList, AFileWithoutACarSaysSoAndTheMenuStillWorks) {
  // No bytes at all, and 115 bytes that give no car: both have to lead to the same message, and
  // none of the keys may change the file.
  for (const std::string& bytes : {std::string(), std::string(115, 'x')}) {
    SCOPED_TRACE(bytes.size());
    const StageRun run = runStages("SMTL{Esc}ME", bytes);
    ASSERT_EQ(run.exitStatus, 0);
    const int menu = run.firstIdleShowing(22, kMenu);
    ASSERT_GT(menu, 0);
    EXPECT_EQ(run.row(menu, 5).substr(4, 19), kNoCarsMessage);
    // 0 means that no wait showed the prompt.
    EXPECT_EQ(run.firstIdleShowing(22, kCar1Prompt), 0) << "S does nothing";
    EXPECT_EQ(run.carFileAfter, bytes);
  }
}

TEST(CarList, MoreThan32767RecordsWrapToRecordOneAfter32767) {
  const std::string record = carFileBytes(numberedCars(1));
  std::string file;
  // Room for the whole file at once, so the 32768 appends below do not move it again and again.
  file.reserve(record.size() * 32768);
  for (int i = 0; i < 32768; ++i) file += record;
  // 2047 pages on, the last page before the wrap: 32753 to 32767, then 1.
  const StageRun run = runStages(std::string(2047, 'M') + "S", file, false, false);
  // After p presses of M the page starts at record 16 * p + 1, so 2047 presses lead to 32752 + 1.
  // Rows 4 to 18 take the 15 records up to 32767 and row 19 goes back to 1; record 32768 is in the
  // file but is passed over.
  ASSERT_EQ(run.exitStatus, 0);
  // Five-digit numbers show with a % in front, both in the list and in the prompt's limit.
  EXPECT_EQ(readScreenRow(run.finalScreen, 4).substr(2, 9), " %32753  ");
  EXPECT_EQ(readScreenRow(run.finalScreen, 18).substr(2, 9), " %32767  ");
  EXPECT_EQ(readScreenRow(run.finalScreen, 19).substr(2, 9), "  1     C");
  EXPECT_EQ(readScreenRow(run.finalScreen, 22).substr(0, 40), "SELECT CAR 1            (1-%32767 )    :");
}

}  // namespace
}  // namespace racetime
