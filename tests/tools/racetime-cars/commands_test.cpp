// The built car editor run on car files the tests make: what each subcommand
// prints, and the file's bytes after it; and a league's record run in this
// process, where the test changes the file between the races and the record.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "model/car_record.h"
#include "model/ladder_derivation.h"
#include "model/sample_cars.h"
#include "support/case_name.h"
#include "support/child_process.h"
#include "support/folder_events.h"
#include "support/test_folder.h"
#include "support/test_records.h"
#include "system/files/single_bytes.h"
#include "tools/editor_run.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

// The length is given because the first byte is a NUL, at which a plain C string would end. Three
// bytes are one field's filler.
const std::string kJunk = std::string("\x00\x11\xEE", 3);

// The arguments after the name are the ten curve values (30 to 100 mph, then c9 and c10), the
// transmission code, won and lost. Alpha has 0 at 90 and 100 mph, which stands for no data.
std::string alpha(const std::string& filler) {
  return testRecord("Alpha", {2, 3, 4, 5, 6, 7, 0, 0, 0, 0}, 1, 2, 3, filler);
}
// Its times have fractions, so the tests that compare whole records also notice a single that was
// not copied exactly.
std::string bravo(const std::string& filler) {
  return testRecord("Bravo", {2.5f, 3.6f, 4.81f, 6.2f, 8.08f, 10.42f, 12, 14.5f, 0, 0}, 5, 4, 4, filler);
}
// The one car with c9 and c10 other than 0, which shows whether a command keeps those two values.
std::string charlie(const std::string& filler) {
  return testRecord("Charlie", {3, 4, 5, 6, 7, 8, 9, 10, 1.5f, -2}, 7, 0, 9, filler);
}

// Three cars, the first and the last with other bytes than blanks in their
// fillers, as files written by other programs may have.
const std::string kThreeCars = alpha(kJunk) + bravo("   ") + charlie(kJunk);

// `bytes` with field `field` of record `record` (from 1) written as `value`
// in the program's written form.
std::string withNumber(std::string bytes, int record, int field, float value) {
  // A field is a single of four bytes and a filler of three, so the seven bytes written here
  // replace it exactly and every later offset holds. The filler of this field turns blank even
  // where it held junk; those of the other fields stay. Record 2 starts at (2 - 1) * 116 = 116.
  bytes.replace(static_cast<std::size_t>((record - 1) * 116 + recordFieldOffset(field)), 7,
                singleToBytes(value) + "   ");
  return bytes;
}

// The name takes the first 25 bytes of a record. resize pads a short one with blanks and would cut
// a longer one, so the length of the record never changes.
std::string withName(std::string bytes, int record, std::string name) {
  name.resize(25, ' ');
  bytes.replace(static_cast<std::size_t>((record - 1) * 116), 25, name);
  return bytes;
}

// Gives each test a folder of its own with the three cars in CARS.REF. The editor is run with that
// folder as its working folder, which is why the arguments and the expected messages name the
// files without a path.
class RacetimeCars : public ::testing::Test {
 protected:
  // Tests that need other contents write over this file first; the ones that refuse or only read
  // compare it with kThreeCars afterwards.
  void SetUp() override { writeFileBytes(carFile(), kThreeCars); }
  fs::path carFile() const { return folder.path / "CARS.REF"; }
  std::string carBytes() const { return readFileBytes(carFile()); }
  EditorRun run(const std::vector<std::string>& args) const { return runEditor(folder.path, args); }

  TestFolder folder;
};

// The table goes to standard output and standard error stays empty, so a script can read the one
// without sorting out the other. The bytes are compared as well, since a listing must not write.
TEST_F(RacetimeCars, ListsOneLineACar) {
  const EditorRun listed = run({"list"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "   #  NAME                       TRANS            WON   LOST   0-60\n"
            "   1  Alpha                      6/sp Manual        2      3      5\n"
            "   2  Bravo                      5/sp Auto          4      4    6.2\n"
            "   3  Charlie                    3/sp Auto          0      9      6\n");
  EXPECT_EQ(listed.err, "");
  EXPECT_EQ(carBytes(), kThreeCars);
}

TEST_F(RacetimeCars, ListsEveryFieldAsJsonAndAsCsv) {
  // The second car's name ends in a quote and a backslash, and its code 9 names no transmission. A
  // 0 is no data only at 90 and 100 mph: the zeros from 50 to 80 mph are printed as 0, those two
  // as null.
  writeFileBytes(carFile(),
                 charlie(kJunk) + testRecord("Odd\"\\", {NAN, INFINITY, 0, 0, 0, 0, 0, 0, 0, 0}, 9, 0, 0, "   "));
  const EditorRun listed = run({"list", "--json"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(
      listed.out,
      "[\n"
      "{\"record\":1,\"name\":\"Charlie\",\"trans\":7,\"trans_text\":\"3/sp Auto\",\"won\":0,\"lost\":9,"
      "\"t30\":3,\"t40\":4,\"t50\":5,\"t60\":6,\"t70\":7,\"t80\":8,\"t90\":9,\"t100\":10,\"c9\":1.5,\"c10\":-2},\n"
      "{\"record\":2,\"name\":\"Odd\\\"\\\\\",\"trans\":9,\"trans_text\":null,\"won\":0,\"lost\":0,"
      "\"t30\":null,\"t40\":null,\"t50\":0,\"t60\":0,\"t70\":0,\"t80\":0,\"t90\":null,\"t100\":null,\"c9\":0,"
      "\"c10\":0}\n"
      "]\n")
      << "NaN, infinite and no data (0 at 90 and 100 mph) are null";
  // In CSV a missing value is an empty cell. The name is given in its escaped form, the backslash
  // doubled, and then quoted for CSV with its quote doubled; JSON instead escapes the plain name
  // once.
  const EditorRun csv = run({"list", "--csv"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out,
            "record,name,trans,trans_text,won,lost,t30,t40,t50,t60,t70,t80,t90,t100,c9,c10\n"
            "1,Charlie,7,3/sp Auto,0,9,3,4,5,6,7,8,9,10,1.5,-2\n"
            "2,\"Odd\"\"\\\\\",9,,0,0,,,0,0,0,0,,,0,0\n");
  // A file without cars still gives well-formed output: an empty array, or the header row alone.
  writeFileBytes(carFile(), "");
  EXPECT_EQ(run({"list", "--json"}).out, "[]\n");
  EXPECT_EQ(run({"list", "--csv"}).out,
            "record,name,trans,trans_text,won,lost,t30,t40,t50,t60,t70,t80,t90,t100,c9,c10\n");
}

TEST_F(RacetimeCars, ShowsEveryFieldAndTheFillersThatAreNotBlanks) {
  writeFileBytes(carFile(), bravo("   ") + charlie("   "));
  // All fillers start blank and two are then changed, so just those two may be listed at the end.
  // They come in the order of the lines above them, lost before t40, and in hexadecimal: "AB " is
  // 41 42 20.
  std::string record = charlie("   ");
  record.replace(recordFieldOffset(2) + 4, 3, kJunk);   // t40's filler
  record.replace(recordFieldOffset(13) + 4, 3, "AB ");  // lost's filler
  writeFileBytes(carFile(), bravo("   ") + record);
  // Record numbers count from 1, so 2 is the second car of the file.
  const EditorRun shown = run({"show", "2"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out,
            "record          2\n"
            "name            Charlie\n"
            "trans           7 (3/sp Auto)\n"
            "won             0\n"
            "lost            9\n"
            "t30 (30 mph)    3\n"
            "t40 (40 mph)    4\n"
            "t50 (50 mph)    5\n"
            "t60 (60 mph)    6\n"
            "t70 (70 mph)    7\n"
            "t80 (80 mph)    8\n"
            "t90 (90 mph)    9\n"
            "t100 (100 mph)  10\n"
            "c9 (kept)       1.5\n"
            "c10 (kept)      -2\n"
            "filler of lost  41 42 20\n"
            "filler of t40   00 11 EE\n");
}

// What a command leaves in the file: exactly the bytes it is meant to change.
struct ChangeCase {
  // Also becomes part of the test's name through CaseNamedByName, so it is written without blanks
  // and must differ from case to case.
  const char* name;
  std::vector<std::string> args;
  // A function, so the expected bytes are worked out when the case runs and not while the table is
  // being built.
  std::function<std::string()> expected;
  const char* message;  // part of what it says on standard error
};

// googletest finds this overload by the argument's type; without it, a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

// The fixture supplies the folder and the three cars, and WithParamInterface adds the parameter;
// each case therefore starts from a fresh file.
class ChangeTest : public RacetimeCars, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeTest, ChangesExactlyItsBytes) {
  const EditorRun changed = run(GetParam().args);
  EXPECT_EQ(changed.status, 0) << changed.err;
  // The whole file is compared, so a change to another record, or to a filler the command had no
  // business with, fails the case even when the requested value is right.
  EXPECT_EQ(carBytes(), GetParam().expected());
  EXPECT_NE(changed.err.find(GetParam().message), std::string::npos) << changed.err;
  // A writer's hidden file would show up as a second entry.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"}) << "no copy left behind";
}

// The three cars with a new one after them, as an add should leave the file. The rungs are doubles
// because deriveLadder gives doubles.
std::string withCar(const std::string& name, float trans, const std::array<double, 8>& rungs) {
  CarRecord car;
  car.name = name;
  car.name.resize(25, ' ');
  car.transCode = trans;
  // Only the eight speeds are set, index 0 for 30 mph to index 7 for 100 mph; c9, c10 and the two
  // counts stay at a new CarRecord's own values.
  for (std::size_t k = 0; k < 8; ++k) car.curve[k] = static_cast<float>(rungs[k]);
  return kThreeCars + encodeCarRecord(car);
}

const ChangeCase kChanges[] = {
    {"SetOneTime",
     {"set", "1", "t40=3.5"},
     [] { return withNumber(kThreeCars, 1, 2, 3.5f); },
     "record 1 \"Alpha\": set t40"},
    {"SetNameAndCount",
     {"set", "2", "name=Delta", "won=5"},
     [] { return withNumber(withName(kThreeCars, 2, "Delta"), 2, kWonField, 5); },
     "set name, won"},
    {"SetKeptValueAndTransmission",
     {"set", "3", "c10=7.25", "trans=2", "lost=0"},
     [] {
       // Each call replaces one field in place, so the order of nesting makes no difference.
       return withNumber(withNumber(withNumber(kThreeCars, 3, 10, 7.25f), 3, kTransCodeField, 2), 3, kLostField, 0);
     },
     "set c10, trans, lost"},
    {"SetNameInThePcCharacterSet",
     {"set", "1", "name=Caf\u00E9 \u00BD\\\\\\x01"},
     [] { return withName(kThreeCars, 1, "Caf\x82 \xAB\\\x01"); },
     "warning: record 1: the name \"Caf\u00E9 \u00BD\\\\\\x01\" holds control bytes"},
    {"SetNameOf25Bytes",
     {"set", "1", "name=\u00C7234567890123456789012345"},
     [] {
       // "Ç" is two bytes as typed and one, 80 hex, in the record: with the 24 digits after it the
       // name fills the 25 bytes exactly. The literal is split so that the digit 2 is not read as
       // part of the hex escape.
       return withName(kThreeCars, 1,
                       "\x80"
                       "234567890123456789012345");
     },
     "set name"},
    {"SetTheLargestCountInEitherForm",
     {"set", "2", "won=16777216", "lost=1.6777216e+07"},
     [] { return withNumber(withNumber(kThreeCars, 2, kWonField, 16777216), 2, kLostField, 16777216); },
     "set won, lost"},
    {"RemoveFirst",
     {"remove", "1"},
     [] { return bravo("   ") + charlie(kJunk); },
     "removed record 1 \"Alpha\"; records 2 to 3 are now 1 to 2"},
    {"RemoveMiddle",
     {"remove", "2"},
     [] { return alpha(kJunk) + charlie(kJunk); },
     "removed record 2 \"Bravo\"; record 3 is now 2"},
    {"RemoveLast", {"remove", "3"}, [] { return alpha(kJunk) + bravo("   "); }, "it was the last"},
    {"ResetOne",
     {"reset", "1"},
     [] { return withNumber(withNumber(kThreeCars, 1, kWonField, 0), 1, kLostField, 0); },
     "won and lost set to 0 for record 1"},
    {"ResetAll",
     {"reset", "--all"},
     [] {
       // Only won and lost are rewritten, with their fillers. The junk in the other fillers of the
       // first and third car has to survive, so the file is not simply three cars built anew.
       std::string bytes = kThreeCars;
       for (int n = 1; n <= 3; ++n) bytes = withNumber(withNumber(bytes, n, kWonField, 0), n, kLostField, 0);
       return bytes;
     },
     "for all 3 cars"},
    {"AddWithTimes",
     {"add", "Echo", "--trans", "3", "--times", "30=2.1,40=3,60=5.5,50=4,70=7,80=9.25"},
     [] {
       // The times were typed with 60 before 50, but each lands at its own speed: 4 at 50 mph, 5.5
       // at 60. The speeds that were not given, 90 and 100 mph, become 0.
       return withCar("Echo", 3, {2.1f, 3, 4, 5.5f, 7, 9.25f, 0, 0});
     },
     "added record 4 \"Echo\""},
    {"AddFromARoadTest",
     {"add", "Foxtrot GT", "--trans", "5", "--road-test", "0-30=2.2,0-60=5.1,0-100=12.0"},
     [] {
       // The expected ladder comes from the same deriveLadder that the model offers, so the bytes
       // check how the command reads and stores the times, while the figures in the message pin
       // the derived values themselves.
       const PublishedTime times[] = {{30, 2.2}, {60, 5.1}, {100, 12.0}};
       return withCar("Foxtrot GT", 5, deriveLadder(times));
     },
     "added record 4 \"Foxtrot GT\": t30=2.2 t40=3.05 t50=3.99 t60=5.1 t70=6.46 t80=8.08 t90=9.94 t100=12"},
    {"NewWithTheSamplesOverAnOldFile",
     {"new", "--samples", "--force"},
     [] { return sampleCarFileBytes(); },
     "made CARS.REF with the 26 sample cars"},
    {"NewEmptyOverAnOldFile", {"new", "--force"}, [] { return std::string(); }, "made CARS.REF, with no cars"},
};

// Runs the test above once for each row, with the row's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Cases, ChangeTest, ::testing::ValuesIn(kChanges), CaseNamedByName());

TEST_F(RacetimeCars, AddPrintsTheNewRecordNumberAndAppendsOneRecordInTheWrittenForm) {
  const EditorRun added = run({"add", "Golf", "--trans", "2", "--times", "30=1,40=2,50=3,60=4,70=5,80=6"});
  EXPECT_EQ(added.status, 0) << added.err;
  // Standard output holds the bare number, for a script to use; the sentence about the added
  // record goes to standard error.
  EXPECT_EQ(added.out, "4\n");
  const std::string bytes = carBytes();
  // An assertion, because substr throws when it starts past the end of a file that is too short.
  ASSERT_EQ(bytes.size(), 4u * 116);
  EXPECT_EQ(bytes.substr(0, 3 * 116), kThreeCars);
  // A car added with typed times gets 0 won and 0 lost, 0 for the times not given, and blank
  // fillers throughout.
  EXPECT_EQ(bytes.substr(3 * 116), testRecord("Golf", {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, 2, 0, 0, "   "));
}

// "-0" typed is 0: the file gets the ordinary zero, which check passes. (An
// import keeps an exported -0 as it was, so a file comes back as it went.)
TEST_F(RacetimeCars, ATypedNegativeZeroIsStoredAsZero) {
  // Three spellings of the same value, on two counts and a time, as a count and a time are read by
  // different rules.
  EXPECT_EQ(run({"set", "1", "won=-0", "lost=-0.0", "t90=-0e3"}).status, 0);
  const CarRecord set = decodeCarRecord(carBytes().substr(0, 116));
  // curve[6] is the time at 90 mph, six rungs of 10 mph above 30.
  for (const float value : {set.won, set.lost, set.curve[6]}) {
    EXPECT_EQ(value, 0);
    // The comparison with 0 also passes for -0, so this is the check that tells them apart.
    EXPECT_FALSE(std::signbit(value));
  }
  const EditorRun added = run({"add", "Golf", "--trans", "2", "--times", "30=1,40=2,50=3,60=4,70=5,80=6,90=-0"});
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(carBytes().substr(3 * 116), testRecord("Golf", {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, 2, 0, 0, "   "));
  // check reports a negative zero as a problem, so its empty output confirms that none reached the
  // file.
  const EditorRun checked = run({"--file", "CARS.REF", "check"});
  EXPECT_EQ(checked.out, "");
}

TEST_F(RacetimeCars, FallingTimesAreWrittenWithAWarning) {
  // Bravo takes 3.6 seconds to 40 mph, so 3 to 50 mph cannot be right. It is still written, with
  // status 0: a car is often corrected one field at a time, and the steps between may not fit
  // together.
  const EditorRun changed = run({"set", "2", "t50=3"});
  EXPECT_EQ(changed.status, 0);
  EXPECT_EQ(carBytes(), withNumber(kThreeCars, 2, 3, 3));
  EXPECT_NE(changed.err.find("warning: record 2: t50 (3) is below t40 (3.6)"), std::string::npos) << changed.err;
}

// Refused: the file's bytes stay as they were.
struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  // 2 is a bad command line, which can be told without looking at the cars; 1 is a sound command
  // that failed on what it found. So "show 0" gives 2, and "show 4" on three cars gives 1.
  int status;
  const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

// The same pairing of fixture and parameter as ChangeTest, with the opposite expectation for the
// file.
class RefusalTest : public RacetimeCars, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, SaysWhyAndLeavesTheFile) {
  const EditorRun refused = run(GetParam().args);
  EXPECT_EQ(refused.status, GetParam().status);
  EXPECT_NE(refused.err.find(GetParam().message), std::string::npos) << refused.err;
  // Nothing may reach standard output, where a script would take it for the result.
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(carBytes(), kThreeCars);
  // A refusal that comes late could leave a hidden file, or one it was asked to make, such as the
  // CSV of a refused export.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

// Every row runs on the three cars of the fixture. Where a command line mixes good and bad values,
// as in "t30=1 won=2 t40=x", the good ones must not be written either. The league rows put
// --record beside the bad option, so a league that started in spite of it would change the file.
const RefusalCase kRefusals[] = {
    // Record numbers.
    {"ShowZero", {"show", "0"}, 2, "\"0\" is no record number: a whole number from 1 up"},
    {"ShowPastTheEnd", {"show", "4"}, 1, "there is no record 4: CARS.REF holds 3 cars"},
    {"ShowAFraction", {"show", "1.5"}, 2, "\"1.5\" is no record number"},
    {"ShowMinusOne", {"show", "-1"}, 2, "\"-1\" is no record number"},
    {"ShowAWord", {"show", "one"}, 2, "\"one\" is no record number"},
    {"SetZero", {"set", "0", "t30=1"}, 2, "\"0\" is no record number"},
    {"SetPastTheEnd", {"set", "4", "t30=1"}, 1, "there is no record 4"},
    {"SetAFraction", {"set", "1.5", "t30=1"}, 2, "\"1.5\" is no record number"},
    {"SetMinusOne", {"set", "-1", "t30=1"}, 2, "\"-1\" is no record number"},
    {"RemoveZero", {"remove", "0"}, 2, "\"0\" is no record number"},
    {"RemovePastTheEnd", {"remove", "4"}, 1, "there is no record 4"},
    {"RemoveAFraction", {"remove", "1.5"}, 2, "\"1.5\" is no record number"},
    {"RemoveMinusOne", {"remove", "-1"}, 2, "\"-1\" is no record number"},
    {"ResetPastTheEnd", {"reset", "4"}, 1, "there is no record 4"},
    {"ResetBothWays", {"reset", "1", "--all"}, 2, "give a record number N or --all, one of the two"},
    {"ResetNeither", {"reset"}, 2, "give a record number N or --all"},
    // Values.
    {"TrailingGarbage", {"set", "1", "t30=2.5x"}, 2, "t30: \"2.5x\" must be a number of seconds, 0 or more"},
    {"LeadingBlank", {"set", "1", "t30= 2.5"}, 2, "t30: \" 2.5\" must be a number"},
    {"Empty", {"set", "1", "t30="}, 2, "t30: \"\" must be a number"},
    {"NaN", {"set", "1", "t40=nan"}, 2, "t40: \"nan\" must be a number"},
    {"Infinity", {"set", "1", "t40=inf"}, 2, "t40: \"inf\" must be a number"},
    {"PastTheSingleRange",
     {"set", "1", "c9=1e39"},
     2,
     "c9: \"1e39\" overflows: it is past the largest number a single holds (3.4e38)"},
    {"TimeTooNearZero",
     {"set", "1", "t30=1e-46"},
     2,
     "t30: \"1e-46\" underflows: it is nearer 0 than the smallest number a single holds (1.4e-45) and would be 0"},
    {"CountTooNearZero", {"set", "1", "won=-1e-50"}, 2, "won: \"-1e-50\" underflows"},
    {"TooSmallForASingle", {"set", "1", "c9=1e-50"}, 2, "c9: \"1e-50\" underflows"},
    {"NegativeTime", {"set", "1", "t30=-1"}, 2, "t30: \"-1\" must be a number of seconds, 0 or more"},
    {"FractionOfAWin", {"set", "1", "won=1.5"}, 2, "won: \"1.5\" must be a whole number from 0 to 16777216"},
    {"NegativeLosses", {"set", "1", "lost=-1"}, 2, "lost: \"-1\" must be a whole number"},
    {"TransmissionZero",
     {"set", "1", "trans=0"},
     2,
     "trans: \"0\" must be a transmission code, a whole number from 1 to 7"},
    {"TransmissionEight", {"set", "1", "trans=8"}, 2, "trans: \"8\" must be a transmission code"},
    {"TransmissionFraction", {"set", "1", "trans=2.5"}, 2, "trans: \"2.5\" must be a transmission code"},
    // Counts and codes as written, never rounded into the range.
    {"CountPastTheLargest",
     {"set", "1", "won=16777217"},
     2,
     "won: \"16777217\" must be a whole number from 0 to 16777216"},
    {"CountJustBelowOne", {"set", "1", "won=0.9999999999"}, 2, "won: \"0.9999999999\" must be a whole number"},
    {"CountJustBelowThree", {"set", "1", "lost=2.9999999999999"}, 2, "lost: \"2.9999999999999\" must be a whole"},
    {"CountInHexadecimal", {"set", "1", "won=0x10"}, 2, "won: \"0x10\" must be a whole number"},
    {"TransmissionJustAboveOne", {"set", "1", "trans=1.00000001"}, 2, "trans: \"1.00000001\" must be a transmission"},
    {"UnknownField", {"set", "1", "speed=3"}, 2, "\"speed=3\" is not FIELD=VALUE"},
    {"NoEquals", {"set", "1", "t30"}, 2, "\"t30\" is not FIELD=VALUE"},
    {"FieldTwice", {"set", "1", "t30=1", "t30=2"}, 2, "t30 given twice"},
    {"OneBadValueStopsTheGoodOnes", {"set", "1", "t30=1", "won=2", "t40=x"}, 2, "t40: \"x\" must be a number"},
    // Names.
    {"NameTooLong",
     {"set", "1", "name=12345678901234567890123456"},
     2,
     "name: \"12345678901234567890123456\" is 26 bytes long; a name holds at most 25"},
    {"NameOutsideTheCodePage",
     {"set", "1", "name=Euro \u20AC"},
     2,
     "name: \"Euro \u20AC\" holds \u20AC (U+20AC), which is not in the PC character set (code page 437)"},
    {"NameWithARawControlCharacter",
     {"set", "1", "name=Esc\x1B[2J"},
     2,
     "name: \"Esc\\x1B[2J\" holds the control character U+001B; write it as \\x1B"},
    {"NameWithABadEscape", {"set", "1", "name=AC\\DC"}, 2, "a backslash must start \\\\ (a backslash) or \\xNN"},
    {"NameNotUtf8", {"set", "1", "name=Caf\xE9"}, 2, "name: \"Caf\\xE9\" is not valid UTF-8 (byte xE9 at position 4)"},
    {"AddNameTooLong", {"add", "12345678901234567890123456", "--trans", "1", "--times", "30=1"}, 2, "26 bytes long"},
    // Adding.
    {"AddWithoutTrans", {"add", "Hotel", "--times", "30=1"}, 2, "add needs --trans CODE: the transmission code"},
    {"AddWithoutTimes", {"add", "Hotel", "--trans", "1"}, 2, "give the car's times with --times or --road-test"},
    {"AddWithBoth",
     {"add", "Hotel", "--trans", "1", "--times", "30=1", "--road-test", "0-30=1,0-60=3"},
     2,
     "give the car's times with --times or --road-test, one of the two; see racetime-cars add --help"},
    {"AddBadTrans",
     {"add", "Hotel", "--trans", "9", "--times", "30=1"},
     2,
     "--trans: \"9\" must be a transmission code"},
    {"AddNoSuchRung", {"add", "Hotel", "--trans", "1", "--times", "35=1"}, 2, "--times: \"35\" is no rung"},
    {"AddRungTwice", {"add", "Hotel", "--trans", "1", "--times", "30=1,30=2"}, 2, "--times: 30 mph twice"},
    {"AddBadTime", {"add", "Hotel", "--trans", "1", "--times", "30=fast"}, 2, "--times: 30: \"fast\" must be a number"},
    {"RoadTestOfOneTime",
     {"add", "Hotel", "--trans", "1", "--road-test", "0-60=5"},
     2,
     "--road-test: needs at least two published times"},
    {"RoadTestStoppingAt50",
     {"add", "Hotel", "--trans", "1", "--road-test", "0-30=2,0-50=4"},
     2,
     "--road-test: the published times must reach at least 60 mph"},
    {"RoadTestFalling",
     {"add", "Hotel", "--trans", "1", "--road-test", "0-30=3,0-60=2"},
     2,
     "--road-test: times must grow with speed"},
    {"RoadTestBadRange",
     {"add", "Hotel", "--trans", "1", "--road-test", "30=2,0-60=5"},
     2,
     "--road-test: \"30\" is not 0-SPEED"},
    {"RoadTestBadTime",
     {"add", "Hotel", "--trans", "1", "--road-test", "0-30=0,0-60=5"},
     2,
     "--road-test: 0-30: \"0\" is not a number of seconds above 0"},
    // The command line.
    {"NoSubcommand", {}, 2, "racetime-cars: no command given: give one of list, show, add,"},
    {"UnknownSubcommand", {"paint"}, 2, "racetime-cars: \"paint\" is no command; the commands are list, show,"},
    {"UnknownOption", {"list", "--colour"}, 2, "--colour"},
    {"NewOverAnOldFile", {"new"}, 1, "CARS.REF is there already; --force replaces it"},
    {"ImportMissingCsv", {"import", "none.csv"}, 1, "cannot read none.csv: no such file"},
    {"ExportOverTheCarFile", {"export", "./CARS.REF"}, 2, "./CARS.REF is the car file: the CSV would take the place"},
    // Names of the hidden files' pattern, which a later write's sweep could
    // take for a writer's leftover.
    {"ExportUnderAHiddenName",
     {"export", ".racetime-abcdefgh.tmp"},
     2,
     ".racetime-abcdefgh.tmp: a name of the form .racetime-XXXXXXXX.tmp, which racetime keeps for the hidden files"},
    {"CarFileOfAHiddenName",
     {"--file", "sub/.racetime-abcdefgh.tmp", "list"},
     2,
     "--file sub/.racetime-abcdefgh.tmp: a name of the form .racetime-XXXXXXXX.tmp"},
    // The league.
    {"LeagueScaleUnknown",
     {"league", "--scale", "fast", "--record"},
     2,
     "--scale: \"fast\" is none of short, medium, long; see racetime-cars league --help"},
    {"LeaguePassRateZero",
     {"league", "--pass-rate", "0", "--record"},
     2,
     "--pass-rate: expected a decimal number of passes per clock tick from 0.01 to 100000, got 0"},
    {"LeaguePassRateWord",
     {"league", "--pass-rate", "fast"},
     2,
     "--pass-rate: expected a decimal number of passes per clock tick"},
    {"LeagueStartTimeOfNoDay",
     {"league", "--start-time", "24:00:00", "--record"},
     2,
     "--start-time: expected HH:MM:SS, got 24:00:00"},
    {"LeagueStartTimeWithoutSeconds", {"league", "--start-time", "12:00"}, 2, "--start-time: expected HH:MM:SS"},
    {"LeagueCsvAndJson", {"league", "--csv", "--json"}, 2, "--csv and --json: give one of the two"},
    {"LeagueOfAMissingFile", {"--file", "none.ref", "league"}, 1, "cannot read none.ref: no such file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusalTest, ::testing::ValuesIn(kRefusals), CaseNamedByName());

TEST_F(RacetimeCars, ANameHoldingAnEscapeSequenceIsListedEscaped) {
  // The name holds a sequence that sets a terminal's title and one that clears the screen. Shown
  // as they are, they would act on the terminal of anyone who lists the file.
  writeFileBytes(carFile(), testRecord("Evil\x1B]0;owned\x07\x1B[2J", {2, 3, 4, 5, 6, 7, 0, 0, 0, 0}, 1, 0, 0, "   "));
  // check is among the commands because it reports control bytes in a name, and so prints the name
  // itself.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list"}, {"show", "1"}, {"export"}, {"check"}, {"list", "--json"}}) {
    SCOPED_TRACE(args[0]);
    const EditorRun listed = run(args);
    EXPECT_EQ(listed.out.find('\x1B'), std::string::npos) << "an escape byte reached the terminal";
    EXPECT_EQ(listed.out.find('\x07'), std::string::npos);
    EXPECT_EQ(listed.err.find('\x1B'), std::string::npos);
    const bool json = args.back() == "--json";
    EXPECT_NE(listed.out.find(json ? "Evil\\u001b]0;owned\\u0007\\u001b[2J" : "Evil\\x1B]0;owned\\x07\\x1B[2J"),
              std::string::npos)
        << listed.out;
  }
}

TEST_F(RacetimeCars, ExportAndImportGiveBackTheSameBytes) {
  // Records in the written form, with names that need quoting or escapes.
  const std::string cars =
      testRecord(" Lead, \"quoted\"", {2, 3, 4, 5, 6, 7, 0, 0, 0, 0}, 1, 2, 3, "   ") +
      testRecord("Back\\slash \x01\x7F\x82\xFF", {0.1f, 1e-7f, 3.4e38f, -0.0f, 6, 7, 8, 9, -1e-20f, 123456.79f}, 7,
                 16777216, 0, "   ") +
      testRecord(std::string("Nul\0\0", 5), {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, 4, 0, 1, "   ") + bravo("   ");
  // Fillers are blank here because a CSV has no place for them. The values are chosen to be lost
  // easily: a comma and quotes, a leading blank, NULs at the end of a name, -0, the largest count,
  // and singles that need many digits.
  writeFileBytes(carFile(), cars);
  const EditorRun exported = run({"export", "cars.csv"});
  // An assertion, since every later step reads the exported file.
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err, "");
  EXPECT_EQ(run({"export"}).out, readFileBytes(folder.path / "cars.csv")) << "to a file or to standard output";
  const std::string firstLines =
      "name,trans,won,lost,t30,t40,t50,t60,t70,t80,t90,t100,c9,c10\n"
      "\" Lead, \"\"quoted\"\"\",1,2,3,2,3,4,5,6,7,0,0,0,0\n";
  // Unlike list --csv, an export writes the 0 at 90 and 100 mph as 0 and not as an empty cell, so
  // the import gets back the value that was stored.
  EXPECT_EQ(readFileBytes(folder.path / "cars.csv").substr(0, firstLines.size()), firstLines);

  // OTHER.REF does not exist yet: with --replace the import makes the file.
  const EditorRun imported = run({"--file", "OTHER.REF", "import", "cars.csv", "--replace"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("OTHER.REF now holds the 4 cars of cars.csv"), std::string::npos) << imported.err;
  // The whole way round, record to text to record, must not change a byte.
  EXPECT_EQ(readFileBytes(folder.path / "OTHER.REF"), cars);

  // Without --replace the cars go after the ones already there, so four cars plus four give
  // records 5 to 8.
  const EditorRun appended = run({"import", "cars.csv"});
  ASSERT_EQ(appended.status, 0) << appended.err;
  EXPECT_NE(appended.err.find("added 4 cars as records 5 to 8"), std::string::npos) << appended.err;
  EXPECT_EQ(carBytes(), cars + cars);
}

TEST_F(RacetimeCars, ABadCsvImportsNothingAndSaysWhere) {
  struct Case {
    const char* csv;
    const char* message;
  };
  const Case cases[] = {
      {"name,trans,won,lost,t30,t40,t50,t60,t70,t80,t90,t100,c9,c10\nA,1,0,0,1,2,3,4,5,6,0,0,0,0\nB,1,0,0,1,2,x,4,5,6,"
       "0,0,0,0\n",
       "cars.csv: line 3: t50: \"x\" must be a number of seconds, 0 or more; nothing imported"},
      {"name,trans,won,lost,t30,t40,t50,t60,t70,t80,t90,t100,c9\n", "cars.csv: line 1: no column c10"},
      {"name,trans,speed\n", "line 1: no field is called \"speed\""},
      {"name,trans,won,lost,t30,t40,t50,t60,t70,t80,t90,t100,c9,c10\nA,1,0\n", "line 2: 3 cells, the header has 14"},
      {"name,trans,won,lost,t30,t40,t50,t60,t70,t80,t90,t100,c9,c10\n\"A,1,0\n",
       "line 2: a quoted cell is never closed"},
      {"", "line 1: no header row"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    writeFileBytes(folder.path / "cars.csv", c.csv);
    const EditorRun imported = run({"import", "cars.csv"});
    // A bad CSV gives 1, not 2: the command line was right and the file it named was not.
    EXPECT_EQ(imported.status, 1);
    EXPECT_NE(imported.err.find(c.message), std::string::npos) << imported.err;
    EXPECT_EQ(carBytes(), kThreeCars);
  }
}

TEST_F(RacetimeCars, ExportWarnsOfValuesAnImportWouldRefuse) {
  // A record can hold the code 9, but an import takes only 1 to 7.
  writeFileBytes(carFile(), testRecord("Odd", {2, 3, 4, 5, 6, 7, 0, 0, 0, 0}, 9, 0, 0, "   "));
  const EditorRun exported = run({"export"});
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.out,
            "name,trans,won,lost,t30,t40,t50,t60,t70,t80,t90,t100,c9,c10\nOdd,9,0,0,2,3,4,5,6,7,0,0,0,0\n");
  EXPECT_NE(exported.err.find("warning: importing this would be refused at line 2: trans"), std::string::npos)
      << exported.err;
}

TEST_F(RacetimeCars, CheckReportsEachFault) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* finding;  // empty: nothing found
  };
  // A sound curve with no time at 100 mph. Each case spoils one thing in it, as the summary
  // checked below expects exactly one problem.
  const std::array<float, 10> good = {2, 3, 4, 5, 6, 7, 8, 0, 0, 0};
  // The index counts from 0 at 30 mph, so 3 is the time at 60 mph and 7 the one at 100.
  const auto with = [&](int index, float value) {
    std::array<float, 10> curve = good;
    curve[static_cast<std::size_t>(index)] = value;
    return testRecord("Car", curve, 1, 0, 0, "   ");
  };
  // A 0 is read as no data at 100 mph but as a falling time at 60, where a time is required. The
  // -0 at 100 mph is reported for its sign alone and not also as below t90.
  const Case cases[] = {
      {"a sound car, 0 for 100 mph", testRecord("Car", good, 1, 0, 0, kJunk), ""},
      {"partial record", testRecord("Car", good, 1, 0, 0, "   ") + std::string(50, 'x'),
       "CARS.REF: ends with a partial record: 50 bytes after record 1"},
      {"NaN time", with(1, NAN), "record 1 \"Car\": t40 is NaN"},
      {"infinite time", with(2, INFINITY), "record 1 \"Car\": t50 (Inf) is infinite"},
      {"negative time", with(0, -2), "record 1 \"Car\": t30 (-2) is negative"},
      {"falling time", with(3, 3.5f), "record 1 \"Car\": t60 (3.5) is below t50 (4)"},
      {"falling 100 mph time", with(7, 7.5f), "record 1 \"Car\": t100 (7.5) is below t90 (8)"},
      {"zero 60 mph time", with(3, 0), "record 1 \"Car\": t60 (0) is below t50 (4)"},
      {"transmission 9", testRecord("Car", good, 9, 0, 0, "   "), "trans (9) is not a transmission code from 1 to 7"},
      {"transmission 2.5", testRecord("Car", good, 2.5f, 0, 0, "   "), "trans (2.5) is not a transmission code"},
      {"won 1.5", testRecord("Car", good, 1, 1.5f, 0, "   "), "won (1.5) is not a whole number"},
      {"lost -1", testRecord("Car", good, 1, 0, -1, "   "), "lost (-1) is negative"},
      {"won NaN", testRecord("Car", good, 1, NAN, 0, "   "), "won (NaN) is not a number of races"},
      {"won a negative zero", testRecord("Car", good, 1, -0.0f, 0, "   "), "won (-0) is a negative zero (set it to 0)"},
      {"no 100 mph time, as a negative zero", with(7, -0.0f),
       "record 1 \"Car\": t100 (-0) is a negative zero (set it to 0)"},
      {"control byte in the name",
       testRecord("C\x1B"
                  "ar",
                  good, 1, 0, 0, "   "),
       "record 1 \"C\\x1Bar\": the name \"C\\x1Bar\" holds control bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFileBytes(carFile(), c.bytes);
    const EditorRun checked = run({"check"});
    // An empty finding marks the case in which check must find nothing and return 0.
    if (*c.finding) {
      EXPECT_EQ(checked.status, 1);
      // Just the partial record's finding, which starts with the file's name, is compared as the
      // whole output; findings about a record are matched by part in the next check.
      EXPECT_EQ(checked.out, std::string(c.finding).find("CARS.REF") == 0
                                 ? std::string(c.finding) + ", which no list shows\n"
                                 : checked.out);
      EXPECT_NE(checked.out.find(c.finding), std::string::npos) << checked.out;
      EXPECT_NE(checked.err.find("CARS.REF: 1 car, 1 problem found"), std::string::npos) << checked.err;
    } else {
      EXPECT_EQ(checked.status, 0);
      EXPECT_EQ(checked.out, "");
      EXPECT_NE(checked.err.find("CARS.REF: 1 car, nothing found"), std::string::npos) << checked.err;
    }
    // check only reports, whatever it finds.
    EXPECT_EQ(readFileBytes(carFile()), c.bytes);
  }
}

TEST_F(RacetimeCars, APartialRecordAtTheEndStopsAddingButNotChanging) {
  // The three cars take 348 bytes, so a fourth written after the 50 stray ones would start at 398,
  // which is no multiple of 116, and would be read shifted. That is why an add is refused, while
  // changes in place are not.
  const std::string bytes = kThreeCars + std::string(50, 'x');
  writeFileBytes(carFile(), bytes);
  const EditorRun added = run({"add", "India", "--trans", "1", "--times", "30=1"});
  EXPECT_EQ(added.status, 1);
  EXPECT_NE(added.err.find("CARS.REF ends with a partial record of 50 bytes"), std::string::npos) << added.err;
  EXPECT_EQ(carBytes(), bytes);
  EXPECT_EQ(run({"set", "2", "won=7"}).status, 0);
  // The stray bytes are kept as they are, since the editor cannot know what they belong to.
  EXPECT_EQ(carBytes(), withNumber(kThreeCars, 2, kWonField, 7) + std::string(50, 'x'));
  EXPECT_EQ(run({"remove", "1"}).status, 0);
  // After the removal Bravo is record 1 and still has the 7 wins set before; the partial record
  // has moved up with the cars.
  EXPECT_EQ(carBytes(), withNumber(bravo("   ") + charlie(kJunk), 1, kWonField, 7) + std::string(50, 'x'));
}

TEST_F(RacetimeCars, AReadOnlyFileIsReadButNeverWritten) {
  // Putting a new file in the place of an old one needs only permission to write the folder, so
  // the file's own mode has to be respected by the editor itself.
  ASSERT_EQ(::chmod(carFile().c_str(), 0444), 0);
  EXPECT_EQ(run({"list"}).status, 0);
  // Each command that writes is tried, "new --force" included: --force replaces a file that is
  // there, but not a read-only one.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"set", "1", "won=9"},
                                               {"remove", "1"},
                                               {"reset", "--all"},
                                               {"add", "Juliet", "--trans", "1", "--times", "30=1"},
                                               {"new", "--force"}}) {
    SCOPED_TRACE(args[0]);
    const EditorRun refused = run(args);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot write CARS.REF: read-only file; nothing changed"), std::string::npos)
        << refused.err;
    EXPECT_EQ(carBytes(), kThreeCars);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
  }
}

TEST_F(RacetimeCars, AMissingFolderIsNamedWithTheReason) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // With --replace the old cars are not needed, so the first thing found missing is the CSV and
  // not the folder of the car file.
  const Case cases[] = {
      {{"--file", "gone/CARS.REF", "list"}, "cannot read gone/CARS.REF: no such file"},
      {{"--file", "gone/CARS.REF", "add", "Kilo", "--trans", "1", "--times", "30=1"}, "cannot read gone/CARS.REF"},
      {{"--file", "gone/CARS.REF", "new"}, "cannot write gone/CARS.REF: no such file or directory"},
      {{"--file", "gone/CARS.REF", "import", "x.csv", "--replace"}, "cannot read x.csv: no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const EditorRun refused = run(c.args);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
  }
  // No command makes the missing folder on its way to failing.
  EXPECT_FALSE(fs::exists(folder.path / "gone"));
}

TEST_F(RacetimeCars, AFolderIsNoCarFile) {
  fs::create_directory(folder.path / "cars");
  const EditorRun listed = run({"--file", "cars", "list"});
  EXPECT_EQ(listed.status, 1);
  EXPECT_NE(listed.err.find("cannot read cars: a folder, not a file"), std::string::npos) << listed.err;
  // --force must not turn into removing the folder to make room for a file.
  const EditorRun written = run({"--file", "cars", "new", "--force"});
  EXPECT_EQ(written.status, 1);
  // Only the start is checked, so the reason given after it may be worded differently.
  EXPECT_NE(written.err.find("cannot write cars: "), std::string::npos) << written.err;
  EXPECT_TRUE(fs::is_directory(folder.path / "cars"));
}

TEST_F(RacetimeCars, NewMakesAFileWhereThereIsNone) {
  fs::remove(carFile());
  // If reading made the file, a mistyped name would look like an empty car file.
  EXPECT_EQ(run({"list"}).status, 1) << "no file is made by a command that only reads";
  EXPECT_FALSE(fs::exists(carFile()));
  const EditorRun made = run({"new"});
  EXPECT_EQ(made.status, 0);
  // A car file without cars is a file of 0 bytes; there is no header.
  EXPECT_EQ(carBytes(), "");
  const EditorRun listed = run({"list"});
  EXPECT_EQ(listed.status, 0);
  // With no cars not even the heading line is printed, and the explanation goes to standard error.
  EXPECT_EQ(listed.out, "");
  EXPECT_NE(listed.err.find("CARS.REF holds no cars"), std::string::npos);
  EXPECT_EQ(run({"new", "--samples", "--file", "samples.ref"}).status, 0) << "--file after the command";
  EXPECT_EQ(readFileBytes(folder.path / "samples.ref"), sampleCarFileBytes());
}

// The program lists what the editor wrote, names in the PC character set
// included, draws its ladder on the chart and in the race's table, and races it.
TEST_F(RacetimeCars, ACarAddedFromARoadTestRacesInRacetime) {
  // The 26 sample cars come first, so the added car is record 27, the number the keys choose
  // below.
  ASSERT_EQ(run({"new", "--samples", "--force"}).status, 0);
  ASSERT_EQ(run({"add", "Porsche 911 GT3 2022", "--trans", "1", "--road-test", "0-30=1.3,0-60=3.2,0-100=6.9"}).status,
            0);
  ASSERT_EQ(run({"set", "3", "name=Citro\u00EBn DS"}).status, 0);
  // Page two, car 27 against car 3, past the chart and the set-up screen,
  // then the race.
  const EditorRun raced =
      runProgram(RACETIME_BINARY, folder.path, {"--headless", "--keys", "MS27{Enter}S3{Enter}  ", "--shots", "shots"});
  ASSERT_EQ(raced.status, 0) << raced.err;
  std::vector<std::string> shots;  // the text shots 001.txt, 002.txt, ...
  for (int n = 1;; ++n) {
    // Room enough for "001.txt"; snprintf would cut a longer name rather than write past the end.
    char name[16];
    std::snprintf(name, sizeof name, "%03d.txt", n);
    // The shots are numbered without gaps, so the first missing number ends the search.
    if (!fs::exists(folder.path / "shots" / name)) break;
    shots.push_back(readFileBytes(folder.path / "shots" / name));
  }
  // An assertion, because the next lines index the first three.
  ASSERT_GE(shots.size(), 3u);
  EXPECT_NE(shots[0].find("3     Citro\u00EBn DS                         4/sp Manual"), std::string::npos) << shots[0];
  EXPECT_NE(shots[1].find("27     Porsche 911 GT3 2022               6/sp Manual     0      0"), std::string::npos)
      << shots[1];
  EXPECT_NE(shots[2].find("SELECT CAR 1            (1-27)"), std::string::npos) << shots[2];
  // Finds a screen by a text on it instead of by its number, so a shot added or dropped earlier in
  // the run does not matter.
  const auto shotWith = [&](const std::string& text) {
    for (const std::string& shot : shots)
      if (shot.find(text) != std::string::npos) return shot;
    // With no such screen the empty text makes each search in it fail, and the failure is reported
    // there.
    return std::string();
  };
  const std::string chart = shotWith("Automobile acceleration curves");
  EXPECT_NE(chart.find("Porsche 911 GT3 2022                    Citro\u00EBn DS"), std::string::npos) << chart;
  const std::string setup = shotWith("Rate");
  // The derived ladder, rung by rung: t30=1.3 t40=1.86 ... t100=6.9 (the
  // table's column lines read back as "?").
  for (const char* row : {"0 30 mph ?   1.30 ", "40     ?   1.86 ", "50     ?   2.49 ", "60     ?   3.20 ",
                          "70     ?   3.99 ", "80     ?   4.88 ", "90     ?   5.85 ", "100     ?   6.90 "})
    EXPECT_NE(setup.find(row), std::string::npos) << row << "\n" << setup;
  // The last screen has a name of its own and is therefore not among the numbered ones.
  const std::string result = readFileBytes(folder.path / "shots" / "final.txt");
  EXPECT_NE(result.find("Porsche 911 GT3 2022      WON"), std::string::npos) << result;
}

// The three cars raced every pair once, by racetime's rules: Alpha beats
// both, Charlie beats Bravo.
const char* const kThreeCarTable =
    "                                                          SHARE  -- TAKEOVER --\n"
    "RANK     #  NAME                        WON  LOST  TIES     WON    BEST AVERAGE\n"
    "   1     1  Alpha                         2     0     0 100.00%  22.69%  20.57%\n"
    "   2     3  Charlie                       1     1     0  50.00%   7.25%   7.25%\n"
    "   3     2  Bravo                         0     2     0   0.00%       -       -\n";

TEST_F(RacetimeCars, ALeagueRanksTheCarsAndChangesNothing) {
  // Three cars make three pairs, so every car races twice. Alpha has no data above 80 mph and wins
  // both races all the same.
  const EditorRun league = run({"league"});
  EXPECT_EQ(league.status, 0) << league.err;
  EXPECT_EQ(league.out, kThreeCarTable);
  EXPECT_EQ(league.err, "") << "no progress line when standard error is no terminal";
  EXPECT_EQ(carBytes(), kThreeCars);
  // Racing each pair both ways doubles the counts and leaves the shares and takeovers as they
  // were. Where the table shows "-" for a car that never won, the CSV has empty cells.
  const EditorRun csv = run({"league", "--both-ways", "--csv"});
  EXPECT_EQ(csv.out,
            "rank,record,name,won,lost,ties,won_percent,best_takeover_percent,average_takeover_percent\n"
            "1,1,Alpha,4,0,0,100,22.69,20.57\n"
            "2,3,Charlie,2,2,0,50,7.25,7.25\n"
            "3,2,Bravo,0,4,0,0,,\n");
  // The options are repeated in one form whatever way they were typed: "2e0" comes back as 2 and
  // "9:30:0" as 09:30:00.
  const EditorRun json = run({"league", "--json", "--scale", "short", "--pass-rate", "2e0", "--start-time", "9:30:0"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(
      json.out.starts_with("{\"scale\":\"short\",\"pass_rate\":2,\"start_time\":\"09:30:00\","
                           "\"both_ways\":false,\"cars\":3,\"races\":3,\"standings\":[\n{\"rank\":1,"))
      << json.out;
  EXPECT_EQ(carBytes(), kThreeCars);
}

TEST_F(RacetimeCars, ALeagueRecordsTheWinsAndLossesAsTheRacesWould) {
  // Each race with a winner adds one win and one loss. From the table, Alpha goes from 2 won to 4,
  // Bravo from 4 lost to 6, and Charlie from 0 and 9 to 1 and 10.
  const EditorRun league = run({"league", "--record"});
  EXPECT_EQ(league.status, 0) << league.err;
  EXPECT_EQ(league.out, kThreeCarTable);
  EXPECT_EQ(league.err, "racetime-cars: recorded 3 won races in CARS.REF\n");
  // Each car written whole as a race writes it: the counts one race at a
  // time, every filler blank.
  EXPECT_EQ(carBytes(),
            testRecord("Alpha", {2, 3, 4, 5, 6, 7, 0, 0, 0, 0}, 1, 4, 3, "   ") +
                testRecord("Bravo", {2.5f, 3.6f, 4.81f, 6.2f, 8.08f, 10.42f, 12, 14.5f, 0, 0}, 5, 4, 6, "   ") +
                testRecord("Charlie", {3, 4, 5, 6, 7, 8, 9, 10, 1.5f, -2}, 7, 1, 10, "   "));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

TEST_F(RacetimeCars, ALeagueOfDeadTiesRecordsNothing) {
  // The same car twice and a car with the same ladder: every race a tie.
  const std::string bytes = alpha(kJunk) + alpha(kJunk) + withName(alpha("   "), 1, "Alpha's twin");
  // Three cars raced both ways give each car four races, all ties here. A tie adds to neither
  // count, so there is nothing to write, and the share of races won is 0.
  writeFileBytes(carFile(), bytes);
  const EditorRun league = run({"league", "--record", "--both-ways"});
  EXPECT_EQ(league.status, 0) << league.err;
  EXPECT_NE(league.out.find("   1     1  Alpha                         0     0     4   0.00%       -       -\n"),
            std::string::npos)
      << league.out;
  EXPECT_EQ(league.err, "racetime-cars: every race was a dead tie: nothing to record\n");
  // The junk fillers make this check sharp: a car written again with the same counts would have
  // blank fillers.
  EXPECT_EQ(carBytes(), bytes) << "not one byte rewritten";
}

TEST_F(RacetimeCars, ALeagueNeedsTwoCars) {
  // 50 bytes are less than one record, so that file counts as empty too.
  const struct {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"", "racetime-cars: CARS.REF holds no cars: a league needs two cars or more\n"},
      {std::string(50, 'x'), "racetime-cars: CARS.REF holds no cars: a league needs two cars or more\n"},
      {bravo(kJunk), "racetime-cars: CARS.REF holds 1 car: a league needs two cars or more\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    writeFileBytes(carFile(), c.bytes);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"league"}, {"league", "--record", "--json"}}) {
      const EditorRun league = run(args);
      EXPECT_EQ(league.status, 1);
      EXPECT_EQ(league.out, "");
      EXPECT_EQ(league.err, c.message);
      EXPECT_EQ(carBytes(), c.bytes);
    }
  }
}

TEST_F(RacetimeCars, ALeagueRacesTheWholeRecordsOfAFileWithAPartialOne) {
  // Only the three whole records can race, so the standings are those of the file without its
  // stray bytes.
  writeFileBytes(carFile(), kThreeCars + std::string(50, 'x'));
  const EditorRun league = run({"league", "--record"});
  EXPECT_EQ(league.status, 0) << league.err;
  EXPECT_EQ(league.out, kThreeCarTable);
  EXPECT_NE(league.err.find("CARS.REF ends with a partial record of 50 bytes, not raced"), std::string::npos);
  EXPECT_TRUE(carBytes().ends_with(std::string(50, 'x')));
  // 348 + 50 = 398 bytes: the cars were rewritten in place and the tail neither dropped nor
  // doubled.
  EXPECT_EQ(carBytes().size(), kThreeCars.size() + 50);
}

TEST_F(RacetimeCars, ALeagueOnAReadOnlyFileShowsTheStandingsAndRecordsNothing) {
  // The races need only read the file, so the failure comes after the standings have been printed,
  // and the status is still 1.
  ASSERT_EQ(::chmod(carFile().c_str(), 0444), 0);
  const EditorRun league = run({"league", "--record"});
  EXPECT_EQ(league.status, 1);
  EXPECT_EQ(league.out, kThreeCarTable);
  EXPECT_EQ(league.err, "racetime-cars: cannot write CARS.REF: read-only file; nothing changed\n");
  EXPECT_EQ(carBytes(), kThreeCars);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

TEST_F(RacetimeCars, HelpForTheProgramAndEachSubcommandAndTheVersion) {
  // Asking a subcommand for help must not need its other arguments: "add --help" comes without a
  // name or times.
  for (const char* subcommand :
       {"list", "show", "add", "set", "remove", "reset", "export", "import", "check", "new", "league"}) {
    SCOPED_TRACE(subcommand);
    const EditorRun help = run({subcommand, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find(std::string("Usage: racetime-cars ") + subcommand), std::string::npos) << help.out;
  }
  const EditorRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Exit status: 0 done, 1 the operation failed or check found problems, 2 a bad\ncommand line"),
            std::string::npos)
      << help.out;
  const EditorRun version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out,
            std::string("racetime-cars ") + RACETIME_VERSION + "\nMIT licence, copyright 2026 the racetime authors\n");
  // None of these runs may touch the car file, not even those for subcommands that write.
  EXPECT_EQ(carBytes(), kThreeCars);
}

// Inputs of any length are read in memory of a size of their own: each run
// here may take far less memory for its data than its input is long. The
// car file is 40 MB: three cars, then records of zero bytes.
constexpr std::size_t kLongFileRecords = 350000;
// 16 MiB, well below the 350000 * 116 = 40600000 bytes of the long car file, so an editor that
// read the file whole would run out of memory.
constexpr rlim_t kBoundedData = 16 << 20;

void longCarFile(const fs::path& folder) { fs::resize_file(folder / "CARS.REF", kLongFileRecords * kCarRecordLength); }

// The columns an import requires, in the order an export writes them. It ends in a line end, so
// rows can be put straight after it.
const std::string kCsvHeader = "name,trans,won,lost,t30,t40,t50,t60,t70,t80,t90,t100,c9,c10\n";

void longCsv(const fs::path& folder) {
  std::string row = "Lima,1,0,0,1,2,3,4,5,6,0,0,0,0\n";
  std::string rows;
  // A block of 20000 rows is built once and written 50 times, which keeps the test's own memory
  // small as well.
  for (int i = 0; i < 20000; ++i) rows += row;
  std::ofstream out(folder / "cars.csv", std::ios::binary);
  out << kCsvHeader;
  for (int i = 0; i < 50; ++i) out << rows;  // a million cars, 31 MB
}

void rowOfCommas(const fs::path& folder) {
  // 20 MiB in a single line: reading row by row is not enough to stay within the limit, so the
  // length of a row has to be bounded while it is read.
  writeFileBytes(folder / "cars.csv", kCsvHeader + std::string(20 << 20, ',') + "\n");
}

void longCell(const fs::path& folder) {
  // One cell of 20 MiB. It starts with a character of two bytes, so the shortened text in the
  // message also has to deal with more than plain ASCII.
  writeFileBytes(folder / "cars.csv",
                 kCsvHeader + "\xC3\xA9" + std::string(20 << 20, 'A') + ",1,0,0,1,2,3,4,5,6,0,0,0,0\n");
}

struct BoundedCase {
  const char* name;
  // Called after the fixture's SetUp, so it may build on the three cars in CARS.REF or add a CSV
  // beside them.
  void (*setup)(const fs::path& folder);
  std::vector<std::string> args;
  int status;
  const char* message;  // part of standard error
};

void PrintTo(const BoundedCase& c, std::ostream* out) { *out << c.name; }

class BoundedMemoryTest : public RacetimeCars, public ::testing::WithParamInterface<BoundedCase> {};

TEST_P(BoundedMemoryTest, ReadsInputsOfAnyLengthInBoundedMemory) {
  const BoundedCase& c = GetParam();
  c.setup(folder.path);
  // A sanitizer's shadow memory leaves no room for a data limit: there, only
  // what the run says is checked.
  const EditorRun ran = runEditor(folder.path, c.args, {kSanitizedBuild ? RLIM_INFINITY : kBoundedData, 120});
  // The 120 seconds given above end a run that hangs; its status is then -1 and fails here.
  EXPECT_EQ(ran.status, c.status) << ran.err;
  EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
  EXPECT_LT(ran.err.size(), 1000u) << "no message repeats a long input";
}

const BoundedCase kBoundedCases[] = {
    {"List", longCarFile, {"list"}, 0, ""},
    {"ListAsJson", longCarFile, {"list", "--json"}, 0, ""},
    {"Show", longCarFile, {"show", "350000"}, 0, ""},
    {"Check", longCarFile, {"check"}, 1, "CARS.REF: 350000 cars, "},
    {"Set", longCarFile, {"set", "350000", "won=1"}, 0, "record 350000"},
    {"Remove", longCarFile, {"remove", "1"}, 0, "removed record 1 \"Alpha\""},
    {"ResetAll", longCarFile, {"reset", "--all"}, 0, "for all 350000 cars"},
    {"Export", longCarFile, {"export", "cars.csv"}, 0, "warning: importing this would be refused at line 5: trans"},
    {"Add", longCarFile, {"add", "Kilo", "--trans", "1", "--times", "30=1"}, 0, "added record 350001"},
    {"ImportAMillionCars", longCsv, {"import", "cars.csv"}, 0, "added 1000000 cars as records 4 to 1000003"},
    {"ImportARowOfCommas",
     rowOfCommas,
     {"import", "cars.csv"},
     1,
     "cars.csv: line 2: a row of more than 16384 bytes; a car's row takes far fewer; nothing imported"},
    {"ImportALongCell",
     longCell,
     {"import", "cars.csv"},
     1,
     "cars.csv: line 2: name: a cell of more than 1024 bytes, starting "
     "\"\u00E9AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\"...; "
     "nothing imported"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BoundedMemoryTest, ::testing::ValuesIn(kBoundedCases), CaseNamedByName());

// A value from a CSV that reaches a message is shown as names are: its
// control bytes escaped, so that no header or cell drives the terminal, and
// a long one only by its start.
TEST_F(RacetimeCars, CsvTextInAMessageIsEscapedAndShortened) {
  struct Case {
    const char* what;
    std::string csv;
    std::string message;
  };
  const std::string row = "A,1,0,0,1,2,3,4,5,6,0,0,0,0\n";
  // A long value is cut after 40 of its own bytes, before they are escaped: the long name shows 30
  // letters, the escape byte and 9 letters, and gives the full length, 30 + 1 + 30 = 61. The NUL
  // case needs its length of 12 spelled out, or the text would end at the NUL.
  const Case cases[] = {
      {"an escape sequence in the header", "name,trans,\x1B[2J\n", "line 1: no field is called \"\\x1B[2J\""},
      {"an operating system command in the header", "name,\x1B]0;owned\x07,won\n",
       "no field is called \"\\x1B]0;owned\\x07\""},
      {"a NUL in the header", std::string("na\0me,trans\n", 12), "no field is called \"na\\x00me\""},
      {"a C1 control in the header",
       "name,\xC2\x9B"
       "31m\n",
       "no field is called \"\\xC2\\x9B31m\""},
      {"malformed UTF-8 in the header",
       "name,tr\xFF"
       "ans\n",
       "no field is called \"tr\\xFFans\""},
      {"a long header cell", "name," + std::string(500, 'x') + "\n",
       "no field is called \"" + std::string(40, 'x') + "\"... (500 bytes)"},
      {"an escape sequence in a cell", kCsvHeader + "A,1,0,0,1,2,3,\x1B[31m,5,6,0,0,0,0\n",
       "line 2: t60: \"\\x1B[31m\" must be a number"},
      {"a long cell", kCsvHeader + "A,1,0,0,1,2,3," + std::string(1000, '9') + "x,5,6,0,0,0,0\n",
       "line 2: t60: \"" + std::string(40, '9') + "\"... (1001 bytes) must be a number"},
      {"a long name",
       kCsvHeader + std::string(30, 'N') + "\x1B" + std::string(30, 'N') + ",1,0,0,1,2,3,4,5,6,0,0,0,0\n",
       "line 2: name: \"" + std::string(30, 'N') + "\\x1B" + std::string(9, 'N') +
           "\"... (61 bytes) holds the control"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFileBytes(folder.path / "cars.csv", c.csv);
    const EditorRun imported = run({"import", "cars.csv"});
    EXPECT_EQ(imported.status, 1);
    EXPECT_NE(imported.err.find(c.message), std::string::npos) << imported.err;
    // The raw bytes must be missing from all of standard error, not just from the part that was
    // matched. The search is by character, so it works for the NUL too.
    for (const char control : {'\x1B', '\x07', '\0', '\x9B'})
      EXPECT_EQ(imported.err.find(control), std::string::npos) << "a control byte reached the terminal";
    EXPECT_EQ(carBytes(), kThreeCars);
  }
}

// A FIFO is no car file: refused at once, never waited on (as the CSV of an
// import it is read, as a pipe is).
TEST_F(RacetimeCars, AFifoIsRefusedAtOnce) {
  // Opening a FIFO for reading waits until someone opens it for writing, and nobody does here; the
  // kind of file has to be known before such an open.
  ASSERT_EQ(::mkfifo((folder.path / "fifo").c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // cars.csv does not exist, yet the message is about the car file: that one is looked at first.
  // In the last row the FIFO is both the CSV and the file to replace, and it must be refused as
  // the target before anything waits to read it as the CSV.
  const Case cases[] = {
      {{"--file", "fifo", "list"}, "cannot read fifo: not a regular file"},
      {{"--file", "fifo", "show", "1"}, "cannot read fifo: not a regular file"},
      {{"--file", "fifo", "check"}, "cannot read fifo: not a regular file"},
      {{"--file", "fifo", "export"}, "cannot read fifo: not a regular file"},
      {{"--file", "fifo", "set", "1", "won=1"}, "cannot read fifo: not a regular file"},
      {{"--file", "fifo", "add", "Lima", "--trans", "1", "--times", "30=1"}, "cannot read fifo: not a regular file"},
      {{"--file", "fifo", "new", "--force"}, "cannot write fifo: not a regular file"},
      {{"--file", "fifo", "import", "cars.csv"}, "cannot read fifo: not a regular file"},
      {{"--file", "fifo", "import", "fifo", "--replace"}, "cannot write fifo: not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    // The 60 seconds turn a run that waits on the FIFO into a failed check instead of a test that
    // never ends.
    const EditorRun refused = runEditor(folder.path, c.args, {RLIM_INFINITY, 60});
    EXPECT_EQ(refused.status, 1) << "-1: it hung and was stopped";
    EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
  }
  EXPECT_EQ(carBytes(), kThreeCars);
  // The FIFO is still there: it was neither replaced nor removed.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"CARS.REF", "fifo"}));
}

// Messages that say what is wrong, and a CSV without cars that leaves the
// file alone.
TEST_F(RacetimeCars, ImportSaysWhatIsWrongWithTheCsv) {
  struct Case {
    const char* what;
    std::string csv;
    int status;
    const char* message;
  };
  const std::string row = "A,1,0,0,1,2,3,4,5,6,0,0,0,0";
  // The header without its line end, so that each case can put its own kind after it.
  const std::string header = kCsvHeader.substr(0, kCsvHeader.size() - 1);
  const Case cases[] = {
      {"CR line ends", header + "\r" + row + "\r", 1,
       "cars.csv: line 1: a line ends in CR alone, as in old Mac files; save the file with LF or CR LF line ends; "
       "nothing imported"},
      {"a CR line end after CR LF ones", header + "\r\n" + row + "\r\n" + row + "\r" + row, 1,
       "line 3: a line ends in CR alone"},
      {"a header and no cars", kCsvHeader, 0, "cars.csv holds no cars; nothing added"},
      {"a header and blank lines", kCsvHeader + "\n\r\n\n", 0, "cars.csv holds no cars; nothing added"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFileBytes(folder.path / "cars.csv", c.csv);
    struct stat before {};
    // The inode is noted because a change puts a new file in the place of the old one: the same
    // bytes in a new file would pass a comparison of contents but not this.
    ASSERT_EQ(::stat(carFile().c_str(), &before), 0);
    const EditorRun imported = run({"import", "cars.csv"});
    EXPECT_EQ(imported.status, c.status);
    EXPECT_NE(imported.err.find(c.message), std::string::npos) << imported.err;
    struct stat after {};
    ASSERT_EQ(::stat(carFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the car file was not replaced";
    EXPECT_EQ(carBytes(), kThreeCars);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"CARS.REF", "cars.csv"}));
  }
}

// racetime's list reaches records 1 to 32767 only: a write past them is
// said, and check finds such records and counts a race can no longer raise.
TEST_F(RacetimeCars, RecordsRacetimeCannotReachAreSaid) {
  // Every record is the same sound car, so whatever is reported comes from a record's number or
  // from the counts set below.
  const std::string car = bravo("   ");
  std::string cars;
  for (int i = 0; i < 32766; ++i) cars += car;
  const std::string csv = kCsvHeader + "Lima,1,0,0,1,2,3,4,5,6,0,0,0,0\nMike,1,0,0,1,2,3,4,5,6,0,0,0,0\n";
  struct Case {
    const char* what;
    // The cases sit on both sides of the limit: with 32766 cars an added one is the last that can
    // be raced, with 32767 it is the first that cannot.
    int records;  // in the file first
    std::vector<std::string> args;
    int status;
    const char* said;     // part of standard error; "" for nothing
    const char* notSaid;  // never on standard error
  };
  const Case cases[] = {
      {"add record 32767",
       32766,
       {"add", "Lima", "--trans", "1", "--times", "30=1"},
       0,
       "added record 32767",
       "cannot be raced"},
      {"add record 32768",
       32767,
       {"add", "Lima", "--trans", "1", "--times", "30=1"},
       0,
       "warning: record 32768 cannot be raced in racetime, whose list stops at record 32767",
       ""},
      {"import records 32767 and 32768",
       32766,
       {"import", "cars.csv"},
       0,
       "warning: record 32768 cannot be raced in racetime, whose list stops at record 32767",
       ""},
      {"import records 32768 and 32769",
       32767,
       {"import", "cars.csv"},
       0,
       "warning: records 32768 to 32769 cannot be raced in racetime",
       ""},
      {"import records 1 and 2 in place of all",
       32767,
       {"import", "cars.csv", "--replace"},
       0,
       "now holds the 2 cars of cars.csv",
       "cannot be raced"},
      {"set a record past 32767", 32768, {"set", "32768", "won=1"}, 0, "record 32768", "cannot be raced"},
  };
  // One CSV of two cars serves all the imports, so with 32766 cars the first of them is still
  // within reach and the second is not.
  writeFileBytes(folder.path / "cars.csv", csv);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes;
    for (int i = 0; i < c.records; ++i) bytes += car;
    writeFileBytes(carFile(), bytes);
    const EditorRun ran = run(c.args);
    EXPECT_EQ(ran.status, c.status) << ran.err;
    EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
    // An empty text is found in any string, so it cannot be tested as missing and is skipped; in
    // the check above it is simply met.
    if (*c.notSaid) {
      EXPECT_EQ(ran.err.find(c.notSaid), std::string::npos) << ran.err;
    }
  }

  cars += car + car;  // 32768 cars
  // A single holds every whole number only up to 16777216: adding 1 to that gives 16777216 again,
  // so a win would not be counted. One count is at the limit and one beyond it; with the record
  // past 32767 that makes three problems.
  writeFileBytes(carFile(), withNumber(withNumber(cars, 2, kWonField, 16777216), 3, kLostField, 3e7f));
  const EditorRun checked = run({"check"});
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.out,
            "record 2 \"Bravo\": won (16777216) is 16777216 or more, which a race can no longer raise\n"
            "record 3 \"Bravo\": lost (3e+07) is 16777216 or more, which a race can no longer raise\n"
            "CARS.REF: record 32768 cannot be raced in racetime, whose list stops at record 32767\n");
  EXPECT_NE(checked.err.find("CARS.REF: 32768 cars, 3 problems found"), std::string::npos) << checked.err;
}

// ---- A league's record, in this process --------------------------------
// Run here, a test can change the car file, or the calls that write it,
// between the league's races and its record.

struct LeagueRun {
  // Stays 0 when the command returns normally, and takes the failure's status when it throws.
  int status = 0;
  std::string out, err;
};

// The league of the sample cars with --record, and `change` done to the file
// or to its editor once the races are run and before anything is written.
LeagueRun recordedLeague(const fs::path& file, const std::function<void(Editor&)>& change) {
  std::ostringstream out, err;
  // The editor writes to these two string streams in place of the process's own, and its last
  // member, the calls that write files, starts as the real ones for a test to replace.
  Editor editor{file, out, err, {}};
  LeagueOptions options;
  options.record = true;
  // The league calls this between its races and its record. Holding editor and change by reference
  // is sound because the call comes before this function returns.
  options.raced = [&] { change(editor); };
  LeagueRun run;
  try {
    // The command reports a failure by throwing CommandFailure, which is turned here into a status
    // and a line with the program's name, as the built editor's messages have.
    runLeagueCommand(editor, options);
  } catch (const CommandFailure& failure) {
    run.status = failure.status;
    err << "racetime-cars: " << failure.message << "\n";
  }
  // Taken after the catch block, so the failure's own message is part of err.
  run.out = out.str();
  run.err = err.str();
  return run;
}

// The file's bytes with another name in record 2, as when another car has
// taken its place.
std::string withSecondCarRenamed(std::string bytes) {
  // Byte 116 is where record 2 starts, and its name is 25 bytes: "Another car" is 11 and gets 14
  // blanks, so nothing after the name moves.
  bytes.replace(116, 25, std::string("Another car").append(14, ' '));
  return bytes;
}

struct BecomesCase {
  const char* what;
  // Run by the league between the races and the record; it may change the file on disk or replace
  // one of the editor's file calls.
  std::function<void(Editor&)> change;
  const char* message;
  const char* bytesAfter = nullptr;  // the file's bytes afterwards; nullptr: as they were before the league
  bool secondCarRenamed = false;     // or as they were with the second car renamed
};

class LeagueRecordTest : public ::testing::TestWithParam<BecomesCase> {};

void PrintTo(const BecomesCase& c, std::ostream* out) { *out << c.what; }

TEST_P(LeagueRecordTest, AFileThatCannotTakeTheResultIsLeftAsItWas) {
  const TestFolder folder;
  const fs::path file = folder.path / "CARS.REF";
  writeFileBytes(file, sampleCarFileBytes());
  // The races have been run on the sample cars by the time the change is made, so each case is
  // about the writing alone.
  const LeagueRun run = recordedLeague(file, GetParam().change);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("RANK     #  NAME"), std::string::npos) << "the standings are shown all the same";
  // The file must hold what the change left in it: the given bytes if there are any, else the
  // samples with or without the new name. Nothing of the league's result may be in it.
  const std::string expected = GetParam().bytesAfter         ? GetParam().bytesAfter
                               : GetParam().secondCarRenamed ? withSecondCarRenamed(sampleCarFileBytes())
                                                             : sampleCarFileBytes();
  // In the "removed" case the file is gone and there are no bytes to compare. The loop below then
  // has no names to go through, and it would accept a CARS.REF but no other file.
  if (fs::exists(file)) {
    EXPECT_EQ(readFileBytes(file), expected);
  }
  for (const std::string& name : folder.entries()) EXPECT_EQ(name, "CARS.REF") << "no copy left behind";
}

const BecomesCase kBecomes[] = {
    {"read-only", [](Editor& editor) { ::chmod(editor.file.c_str(), 0444); }, "read-only file; nothing changed"},
    {"full",
     [](Editor& editor) {
       // Stands in for a full disk at the first write: the call fails as the system's would, with
       // -1 and the reason in errno.
       editor.files.calls.writeAt = [](int, const void*, std::size_t, std::int64_t) -> long {
         errno = ENOSPC;
         return -1;
       };
     },
     "no space left on device; nothing changed"},
    {"unwritable: the rename refused",
     [](Editor& editor) {
       // The rename is the last step, when the new contents are already in a hidden file; refused
       // there, the editor has to remove that file as well as leave the old one alone.
       editor.files.calls.renameFile = [](const char*, const char*) {
         errno = EACCES;
         return -1;
       };
     },
     "permission denied; nothing changed"},
    {"unwritable: a read-only file system",
     [](Editor& editor) {
       // The same step failing for another reason, to see that the message follows errno and is
       // not one fixed text.
       editor.files.calls.renameFile = [](const char*, const char*) {
         errno = EROFS;
         return -1;
       };
     },
     "read-only file system; nothing changed"},
    {"unwritable: the flush fails",
     [](Editor& editor) {
       // Data that could not be flushed may never reach the disk, so the old file must not be
       // replaced by it.
       editor.files.calls.syncFile = [](int) {
         errno = EIO;
         return -1;
       };
     },
     "input/output error; nothing changed"},
    {"cut short by another program", [](Editor& editor) { writeFileBytes(editor.file, "changed"); },
     "changed while the league ran (it holds 0 cars now); nothing recorded", "changed"},
    {"another car put in a record",
     [](Editor& editor) { writeFileBytes(editor.file, withSecondCarRenamed(sampleCarFileBytes())); },
     "changed while the league ran (record 2 holds another car now); nothing recorded", nullptr, true},
    {"removed", [](Editor& editor) { fs::remove(editor.file); }, "no such file"},
};

// Names each test after its what text, which has blanks and colons in it, by way of
// CaseNamedByWhat.
INSTANTIATE_TEST_SUITE_P(Cases, LeagueRecordTest, ::testing::ValuesIn(kBecomes), CaseNamedByWhat());

// A count raised meanwhile (a race recorded by racetime) is kept: the league
// adds its own to what the file holds when it records.
TEST(LeagueRecord, ACountRaisedMeanwhileIsKept) {
  const TestFolder folder;
  const fs::path file = folder.path / "CARS.REF";
  writeFileBytes(file, sampleCarFileBytes());
  // A first league with no interference gives the counts to compare with. It has to succeed, or
  // the numbers read next would mean nothing.
  ASSERT_EQ(recordedLeague(file, [](Editor&) {}).status, 0);
  const CarRecord alone = decodeCarRecord(readFileBytes(file).substr(0, 116));
  // The samples are put back, so the second league starts from the same counts as the first.
  writeFileBytes(file, sampleCarFileBytes());
  const LeagueRun run = recordedLeague(file, [](Editor& editor) {
    std::string bytes = readFileBytes(editor.file);
    CarRecord first = decodeCarRecord(bytes.substr(0, 116));
    // Five wins more than the league saw when it read the cars. Had it written back its own copy
    // with the new wins added, these five would be lost.
    first.won += 5;
    // An encoded record has the length of the one it replaces, so the other cars stay where they
    // are.
    bytes.replace(0, 116, encodeCarRecord(first));
    writeFileBytes(editor.file, bytes);
  });
  EXPECT_EQ(run.status, 0) << run.err;
  const CarRecord after = decodeCarRecord(readFileBytes(file).substr(0, 116));
  // The file must hold both additions, the league's and the five; the losses, which nobody else
  // touched, are as in the first league.
  EXPECT_EQ(after.won, alone.won + 5);
  EXPECT_EQ(after.lost, alone.lost);
}

TEST(LeagueRecord, ReadOnlySaysSoInPlainWords) {
  const TestFolder folder;
  const fs::path file = folder.path / "CARS.REF";
  writeFileBytes(file, sampleCarFileBytes());
  const LeagueRun run = recordedLeague(file, [](Editor& editor) { ::chmod(editor.file.c_str(), 0444); });
  EXPECT_EQ(run.status, 1);
  // Compared whole, where the table of cases looks for a part only: one line, with the path as it
  // was given to the editor.
  EXPECT_EQ(run.err, "racetime-cars: cannot write " + file.string() + ": read-only file; nothing changed\n");
}

}  // namespace
}  // namespace racetime

// Outputs, closed descriptors and signals.

namespace racetime {
namespace {

TEST_F(RacetimeCars, TheLongestNamesTakeChangesAndExports) {
  // With ".csv" added the name has 254 bytes, and 255 is the usual limit for a file name on Linux.
  // A hidden file named by adding to this name would not fit, so its name must not grow with the
  // target's.
  const std::string name(250, 'c');
  writeFileBytes(folder.path / name, kThreeCars);
  const EditorRun set = run({"--file", name, "set", "1", "won=7"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(readFileBytes(folder.path / name), withNumber(kThreeCars, 1, kWonField, 7));
  const EditorRun exported = run({"export", name + ".csv"});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(readFileBytes(folder.path / (name + ".csv")), run({"export"}).out);
  // The hidden files used for the change and the export are gone once both are done.
  EXPECT_EQ(hiddenFilesIn(folder.path), std::vector<std::string>{});
}

TEST_F(RacetimeCars, AnExportGoesThroughDescriptorsAndNeverOverAReadOnlyFile) {
  const std::string csv = run({"export"}).out;
  ASSERT_FALSE(csv.empty());
  // Standard output cannot be replaced by renaming a file over it, so the export has to write into
  // it, and the result must equal an export without a name.
  EXPECT_EQ(run({"export", "/dev/stdout"}).out, csv);
  writeFileBytes(folder.path / "kept.csv", "kept");
  // An export follows the same rule as a change of the car file: a read-only target is refused,
  // though the folder would allow it to be replaced.
  fs::permissions(folder.path / "kept.csv", fs::perms(0444));
  const EditorRun refused = run({"export", "kept.csv"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "racetime-cars: cannot write kept.csv: read-only file; nothing changed\n");
  EXPECT_EQ(readFileBytes(folder.path / "kept.csv"), "kept");
  // The mode is checked too, since a file put back with the right contents might still have lost
  // it.
  EXPECT_EQ(fs::status(folder.path / "kept.csv").permissions(), fs::perms(0444));
}

// Started with descriptors closed, the editor says what it has to say to
// nothing, never into the car file.
TEST_F(RacetimeCars, AClosedStandardDescriptorTakesNoFile) {
  // Three commands that have an error to report and one that succeeds. A newly opened file gets
  // the lowest free descriptor, so with 2 closed the car file could become descriptor 2 and be
  // sent the error message.
  const std::vector<std::string> commands[] = {
      {"show", "9"}, {"set", "1", "won=x"}, {"import", "missing.csv"}, {"set", "2", "name=Delta"}};
  // The more descriptors are closed, the more files opened early on can land on a standard one.
  const std::vector<int> closings[] = {{2}, {1, 2}, {0, 1, 2}};
  for (const std::vector<std::string>& command : commands) {
    for (const std::vector<int>& closed : closings) {
      SCOPED_TRACE(command[0] + " " + command[1] + ", closed: " + std::to_string(closed.size()));
      writeFileBytes(carFile(), kThreeCars);
      ChildOptions options;
      options.binary = RACETIME_CARS_BINARY;
      options.args = command;
      options.folder = folder.path;
      // Closed for the child before it starts, unlike a redirection to /dev/null, which would keep
      // the number taken.
      for (const int n : closed) options.streams[static_cast<std::size_t>(n)].kind = ChildStream::closed;
      ChildProcess child(options);
      const int status = child.wait().exitStatus;
      // Only the last command, the one on record 2, changes the file; after the others it must
      // hold the three cars without a byte of a message in it.
      EXPECT_EQ(carBytes(), command[1] == "2" ? withName(kThreeCars, 2, "Delta") : kThreeCars);
      // The renaming gives 0, the bad value for won gives 2 as a bad command line, and the missing
      // record and the missing CSV give 1.
      EXPECT_EQ(status, command[1] == "2" ? 0 : command[0] == "set" ? 2 : 1);
      EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
    }
  }
}

// The editor under signals at random moments of its work: many runs each.
class RacetimeCarsUnderSignals : public RacetimeCars {
 protected:
  // A car file of 2000 cars, and a CSV of them to import.
  void SetUp() override {
    while (before.size() < 2000 * 116) before += sampleCarFileBytes();
    // The 26 sample cars are repeated until there are at least 2000: 77 times, which is 2002 cars
    // or 232232 bytes. This SetUp takes the place of the base one, so the three cars are not in
    // the file.
    writeFileBytes(carFile(), before);
    // The CSV is kept in another folder, so the events seen in the car file's folder and the names
    // listed there come from the import's own writing.
    writeFileBytes(source.path / "cars.csv", run({"export"}).out);
    importing.binary = RACETIME_CARS_BINARY;
    importing.args = {"import", (source.path / "cars.csv").string()};
    importing.folder = folder.path;
  }

  TestFolder source;
  std::string before;
  // Used again for every attempt; an import without --replace, so a finished one doubles the cars.
  ChildOptions importing;
};

// SIGTERM or SIGINT at a random moment of an import: the car file holds its
// old bytes or its new ones, no hidden file is left, and the editor ends by
// the signal (or had finished).
TEST_F(RacetimeCarsUnderSignals, SignalsDuringAnImportLeaveTheOldOrTheNewFile) {
  // The number of folder events in one undisturbed import, which is the scale on which the moments
  // for the signals are chosen.
  int events = 0;
  std::string after;
  {
    // The watch is set up before the child starts, so that its first events are not missed.
    FolderEvents watched(folder.path);
    ChildProcess child(importing);
    while (watched.next(child.endDescriptor())) ++events;
    ASSERT_EQ(child.wait().exitStatus, 0);
    // The bytes of a finished import, kept as the one other state the file may be found in.
    after = carBytes();
  }
  ASSERT_EQ(after.size(), 2 * before.size());
  // A fixed seed, so each run of the test draws the same numbers of events to wait for; how far
  // the child gets after them still varies.
  std::mt19937 random(20261220);
  int old = 0, cut = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    SCOPED_TRACE(attempt);
    const int signal = attempt % 2 ? SIGINT : SIGTERM;
    // Put back each time, because an import that finished has doubled the file.
    writeFileBytes(carFile(), before);
    FolderEvents watched(folder.path);
    ChildProcess child(importing);
    // Waits for anything from 0 events, a signal right after the start, up to as many as a whole
    // import makes. It stops early when the child has ended and no more will come.
    for (int k = std::uniform_int_distribution<int>(0, events)(random); k > 0; --k)
      if (!watched.next(child.endDescriptor())) break;
    child.signal(signal);
    const ChildEnd end = child.wait();
    // An exit with 0 means that the signal came too late. Any other status would mean that the
    // import failed because of it, rather than ending by it.
    EXPECT_TRUE(end.signal == signal || end.exitStatus == 0) << end.exitStatus;
    const std::string now = carBytes();
    // Compared with the two whole states, so a file cut short or half written fails whatever its
    // length.
    EXPECT_TRUE(now == before || now == after);
    old += now == before;
    cut += end.signal == signal;
    // A signal that can be handled leaves the editor time to remove its hidden file, even when it
    // is stopped in the middle of writing it.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
  }
  // Without these two counts the test would also pass if every import finished before its signal,
  // having shown nothing.
  EXPECT_GT(old, 0) << "some imports were cut short";
  EXPECT_GT(cut, 0) << "some runs ended by their signal";
}

// Killed with no chance to clean up, an import may leave its hidden file: the
// next change of the car file removes it.
TEST_F(RacetimeCarsUnderSignals, AHiddenFileLeftBySigkillGoesAtTheNextChange) {
  // Counts the attempts in which the kill really left a file, as the child may still finish
  // between the event and the signal.
  int leftBehind = 0;
  for (int attempt = 0; attempt < 10; ++attempt) {
    SCOPED_TRACE(attempt);
    {
      // The watch and the child live in this inner block, so both are gone before the folder is
      // looked at.
      FolderEvents watched(folder.path);
      ChildProcess child(importing);
      // Its hidden file is made once the whole CSV is read.
      for (std::optional<FolderEvent> event; (event = watched.next(child.endDescriptor()));)
        if ((event->mask & IN_CREATE) && event->name.starts_with(".racetime-")) break;
      // SIGKILL cannot be caught, so unlike above the editor has no chance to remove anything.
      child.signal(SIGKILL);
      child.wait();
    }
    leftBehind += !hiddenFilesIn(folder.path).empty();
    // Any command that writes would do; this one has to succeed with the leftover beside the car
    // file and to clear it away.
    EXPECT_EQ(run({"reset", "--all"}).status, 0);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
    // The reset has set the counts to 0, and an import may have got through, so the next attempt
    // gets the original cars again.
    writeFileBytes(carFile(), before);
  }
  // At least one attempt must have left a hidden file, or the clearing was never put to the test.
  EXPECT_GT(leftBehind, 0);
}

}  // namespace
}  // namespace racetime
