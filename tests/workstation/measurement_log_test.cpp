// The measurement log: when a line is due, how it reads, the two logs, the bounded lists,
// list switching, and saving a list to a cp1251 text file through the save dialog.
#include "workstation/measurement_log.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "link/cp1251.h"
#include "platform/forms/application.h"
#include "tests/support/lamp_room_desktop.h"
#include "tests/workstation/link_peer.h"
#include "workstation/cell_table.h"
#include "workstation/datagram_decoder.h"

namespace {

using namespace lumora;

using link_test::ManualClockFirst;

// Every case is checked against the same last logged values (state 4, fault bits 0x20, voltage
// 4000, current 500) with steps 5 for voltage, 10 for current and 60 for seconds; the loop resets
// only seconds, so each case relies on the other last values staying as set here.
TEST(MeasurementLogRules, LineIsDueOnChangeStepOrTime) {
  const MeasurementSteps steps{5, 10, 60};
  MeasurementLogState log;
  log.last_state = 4;
  log.last_fault_bits = 0x20;
  log.last_voltage = 4000;
  log.last_current = 500;
  // 59 is one below the time step, so only the "time" case, at 60, is due on time alone.
  log.seconds = 59;
  const struct {
    const char* what;
    std::int32_t state, fault, voltage, current;
    std::uint32_t seconds;
    bool due;
  } cases[] = {
      {"nothing moved", 4, 0x20, 4000, 500, 59, false},
      {"state", 5, 0x20, 4000, 500, 59, true},
      {"fault bits", 4, 0x28, 4000, 500, 59, true},
      {"voltage up by the step", 4, 0x20, 4005, 500, 59, true},
      {"voltage down by the step", 4, 0x20, 3995, 500, 59, true},
      {"voltage below the step", 4, 0x20, 4004, 500, 59, false},
      {"current by the step", 4, 0x20, 4000, 490, 59, true},
      {"current below the step", 4, 0x20, 4000, 509, 59, false},
      {"time", 4, 0x20, 4000, 500, 60, true},
      {"extreme values do not overflow", 4, 0x20, INT32_MIN, 500, 0, true},
  };
  // Worked steps: 4005 or 3995 differ from 4000 by 5 and are due, 4004 differs by 4 and is not;
  // 490 differs from 500 by 10 and is due, 509 by 9 and is not.
  for (const auto& c : cases) {
    log.seconds = c.seconds;
    EXPECT_EQ(IsLogLineDue(log, c.state, c.fault, c.voltage, c.current, steps), c.due) << c.what;
  }
  // The distance from INT32_MAX to INT32_MIN does not fit in int32, so a line is expected here
  // only if the difference is taken without wrapping.
  log.last_voltage = INT32_MAX;
  log.seconds = 0;
  EXPECT_TRUE(IsLogLineDue(log, 4, 0x20, INT32_MIN, 500, steps));
}

// Fields are joined by two spaces: number, time, voltage, current, then the state's name; state 6
// gives a name that starts with a space (three spaces before it), and an unknown state such as
// 0xFFF leaves the name empty after the last two spaces.
TEST(MeasurementLogRules, LineText) {
  EXPECT_EQ(FormatLogLine("st0101", "08:15:02", 4123, -35, 4),
            "st0101  08:15:02  4123  -35  ЗАРЯД");
  EXPECT_EQ(FormatLogLine("st0101", "08:15:02", 0, 0, 6), "st0101  08:15:02  0  0   ПОДЗАРЯД");
  EXPECT_EQ(FormatLogLine("st0101", "08:15:02", 1, 2, 0xFFF), "st0101  08:15:02  1  2  ");
}

// Both MeasurementLogs entries are globals shared by all tests, so each test starts them from
// default values. clock_ is declared before form_, so it is built before the form.
class MeasurementLogTest : public ::testing::Test {
 protected:
  MeasurementLogTest() {
    form_.ConnectHandlers();
    MeasurementLogs[0] = MeasurementLogState{};
    MeasurementLogs[1] = MeasurementLogState{};
  }
  // Drops any scripted dialog service a derived fixture installed, so it does not outlive the
  // test.
  ~MeasurementLogTest() override { forms::Application().SetDialogService(nullptr); }

  const forms::TStrings& L1() const { return form_.ListBoxL1.Items(); }
  const forms::TStrings& L2() const { return form_.ListBoxL2.Items(); }

  ManualClockFirst clock_;
  TFormLOG form_;
};

TEST_F(MeasurementLogTest, StartValuesOfTheControls) {
  EXPECT_EQ(form_.Edit1.Text(), "st0101");
  EXPECT_EQ(form_.Edit5.Text(), "st0201");
  EXPECT_FALSE(form_.Check1.Checked());
  EXPECT_FALSE(form_.Check2.Checked());
  EXPECT_EQ(form_.Edit2.Text(), "5");
  EXPECT_EQ(form_.Edit3.Text(), "10");
  EXPECT_EQ(form_.Edit4.Text(), "60");
  EXPECT_TRUE(form_.Edit4.ReadOnly());
  EXPECT_EQ(form_.UpDown3.Min(), 5);
  EXPECT_EQ(form_.UpDown3.Max(), 300);
  EXPECT_EQ(form_.UpDown3.Increment(), 10);
  EXPECT_EQ(form_.RadioGroup1.ItemIndex(), 0);
  EXPECT_EQ(form_.SaveDG.DefaultExt(), "txt");
  EXPECT_EQ(form_.SaveDG.FileName(), "*.txt");
  EXPECT_EQ(form_.ListBoxL1.FontName(), "Courier New");
  EXPECT_EQ(form_.ListBoxL1.Width(), 370);
}

// The number must match exactly and with case: "ST0101" and the prefix "st010" write nothing. The
// last call moves voltage by 4 and current by 9, both below their steps, so no second line comes.
TEST_F(MeasurementLogTest, LogsOnlyCheckedLogsOfTheirExactNumber) {
  LogLampMeasurement("st0101", 4, 0, 4000, 500);
  EXPECT_EQ(L1().Count(), 0);  // log off
  form_.Check1.SetChecked(true);
  LogLampMeasurement("ST0101", 4, 0, 4000, 500);
  LogLampMeasurement("st010", 4, 0, 4000, 500);
  EXPECT_EQ(L1().Count(), 0);
  LogLampMeasurement("st0101", 4, 0, 4000, 500);
  ASSERT_EQ(L1().Count(), 1);
  EXPECT_TRUE(
      std::regex_match(L1()[0], std::regex("st0101  \\d\\d:\\d\\d:\\d\\d  4000  500  ЗАРЯД")))
      << L1()[0];
  EXPECT_EQ(L2().Count(), 0);
  LogLampMeasurement("st0101", 4, 0, 4004, 491);
  EXPECT_EQ(L1().Count(), 1);
}

// With both edits on one number, each log keeps its own state, so a single measurement gives a
// line in each list.
TEST_F(MeasurementLogTest, BothLogsOnTheSameNumberEachGetALine) {
  form_.Edit5.SetText("st0101");
  form_.Check1.SetChecked(true);
  form_.Check2.SetChecked(true);
  LogLampMeasurement("st0101", 1, 0, 0, 0);
  EXPECT_EQ(L1().Count(), 1);
  EXPECT_EQ(L2().Count(), 1);
}

// A fresh log state makes voltage 4 and current 9 stay below the steps of 5 and 10, so the first
// datagram writes nothing. After 59 s still nothing; at 60 s the counter alone writes nothing
// until the next datagram arrives. That datagram writes a line and resets seconds to 0, and
// another 60 s gives the second line.
TEST_F(MeasurementLogTest, FirstQuietDatagramWritesNothingAndTimeIsCheckedOnArrival) {
  form_.Check1.SetChecked(true);
  LogLampMeasurement("st0101", 0, 0, 4, 9);
  EXPECT_EQ(L1().Count(), 0);
  forms::Application().AdvanceTime(59000);
  LogLampMeasurement("st0101", 0, 0, 4, 9);
  EXPECT_EQ(L1().Count(), 0);
  forms::Application().AdvanceTime(1000);
  EXPECT_EQ(L1().Count(), 0);  // the counter alone writes nothing
  LogLampMeasurement("st0101", 0, 0, 4, 9);
  EXPECT_EQ(L1().Count(), 1);
  EXPECT_EQ(MeasurementLogs[0].seconds, 0u);
  forms::Application().AdvanceTime(60000);
  LogLampMeasurement("st0101", 0, 0, 4, 9);
  EXPECT_EQ(L1().Count(), 2);
}

// The edit holds UTF-8 and the datagram's number is cp1251; they still match, and the line shows
// the number in UTF-8. State 9 gives "ГОТОВ".
TEST_F(MeasurementLogTest, CyrillicNumberOfTheDatagramMatchesTheEditAndIsShown) {
  form_.Edit1.SetText("жк0101");
  form_.Check1.SetChecked(true);
  const std::string number = lamp::Utf8ToCp1251("жк0101");
  LogLampMeasurement(number.c_str(), 9, 0, 0, 0);
  ASSERT_EQ(L1().Count(), 1);
  EXPECT_EQ(L1()[0].rfind("жк0101  ", 0), 0u);
  EXPECT_NE(L1()[0].find("ГОТОВ"), std::string::npos);
}

// Alternating states 1 and 0 force a line on every call. The line written at 15000 drops the
// oldest 100: 15000 - 100 + 1 = 14901, and the old line at index 100 becomes the first.
TEST_F(MeasurementLogTest, ListIsKeptBelowFifteenThousandLines) {
  form_.Check1.SetChecked(true);
  for (int i = 0; i < 15000; ++i) LogLampMeasurement("st0101", 1 - i % 2, 0, 0, 0);
  ASSERT_EQ(L1().Count(), 15000);
  const std::string line_101 = L1()[100];
  LogLampMeasurement("st0101", 7, 0, 0, 0);
  EXPECT_EQ(L1().Count(), 14901);
  EXPECT_EQ(L1()[0], line_101);
}

// Twelve lines without CheckSCR leave nothing selected; with it ticked, the next twenty lines end
// with the newest one selected.
TEST_F(MeasurementLogTest, ScrolSelectsTheNewestLinePastTen) {
  form_.Check1.SetChecked(true);
  for (int i = 0; i < 12; ++i) LogLampMeasurement("st0101", i % 2, 0, 0, 0);
  EXPECT_EQ(form_.ListBoxL1.ItemIndex(), -1);
  form_.CheckSCR.SetChecked(true);
  for (int i = 0; i < 10; ++i) {
    LogLampMeasurement("st0101", i % 2, 0, 0, 0);
    LogLampMeasurement("st0101", 1 - i % 2, 0, 0, 0);
  }
  EXPECT_EQ(form_.ListBoxL1.ItemIndex(), L1().Count() - 1);
}

// The list shown follows RadioGroup1 only after a timer tick, so visibility is checked after a
// second. BitBtn1 empties list one even while list two is the one shown.
TEST_F(MeasurementLogTest, RadioGroupChoosesTheShownListAndClearAlwaysEmptiesListOne) {
  form_.Check1.SetChecked(true);
  form_.Check2.SetChecked(true);
  LogLampMeasurement("st0101", 1, 0, 0, 0);
  LogLampMeasurement("st0201", 1, 0, 0, 0);
  form_.RadioGroup1.SetItemIndex(1);
  forms::Application().AdvanceTime(1000);
  EXPECT_FALSE(form_.ListBoxL1.Visible());
  EXPECT_TRUE(form_.ListBoxL2.Visible());
  form_.BitBtn1.Click();
  EXPECT_EQ(L1().Count(), 0);
  EXPECT_EQ(L2().Count(), 1);
  form_.RadioGroup1.SetItemIndex(0);
  forms::Application().AdvanceTime(1000);
  EXPECT_TRUE(form_.ListBoxL1.Visible());
  EXPECT_FALSE(form_.ListBoxL2.Visible());
}

// A client height of 400 gives lists of 345, 55 less; the width plays no part here.
TEST_F(MeasurementLogTest, ResizeSetsTheListHeights) {
  form_.Resize(529, 400);
  EXPECT_EQ(form_.ListBoxL1.Height(), 345);
  EXPECT_EQ(form_.ListBoxL2.Height(), 345);
}

// HandleDatagram passes a status on to the log only for lamps stored in the worker list.
// BeginWorkerListLoad is called again at the end, as at the start, before other tests use the
// worker list.
TEST_F(MeasurementLogTest, DecoderHandsOnStatesOfLampsInTheWorkerList) {
  BeginWorkerListLoad();
  StoreWorkerRow(0, "st0101", 1);
  form_.Check1.SetChecked(true);
  lamp::StatusDatagram d;
  d.set_id(lamp::IdCellStatus);
  d.set_ind_num_text("st0101");
  d.set_state(4);
  d.set_fault_bits(0x800);
  d.set_voltage(4100);
  d.set_current(320);
  HandleDatagram(220, d.bytes.data());
  ASSERT_EQ(L1().Count(), 1);
  EXPECT_NE(L1()[0].find("  4100  320  ЗАРЯД"), std::string::npos);
  EXPECT_EQ(MeasurementLogs[0].last_fault_bits, 0x800);
  form_.Edit1.SetText("st0202");
  d.set_ind_num_text("st0202");  // not in the worker list
  HandleDatagram(220, d.bytes.data());
  EXPECT_EQ(L1().Count(), 1);
  BeginWorkerListLoad();
}

// Files go to LAMP_TEST_SCRATCH, else a fixed folder under /tmp. The scripted dialog service is
// removed again by the base destructor. The setup leaves two lines in list one (states 4 and 5)
// and one in list two (st0201).
class MeasurementLogSaveTest : public MeasurementLogTest {
 protected:
  MeasurementLogSaveTest() {
    const char* scratch = std::getenv("LAMP_TEST_SCRATCH");
    dir_ = scratch != nullptr ? scratch : "/tmp/measurement_log_test";
    std::filesystem::create_directories(dir_);
    forms::Application().SetDialogService(&dialogs_);
    form_.Check1.SetChecked(true);
    form_.Check2.SetChecked(true);
    LogLampMeasurement("st0101", 4, 0, 4000, 500);
    LogLampMeasurement("st0101", 5, 0, 4000, 500);
    LogLampMeasurement("st0201", 9, 0, 1, 2);
  }

  // Read in binary mode so the cp1251 bytes are compared exactly.
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir_;
  forms::ScriptedDialogService dialogs_;
};

// BitBtn2 saves the list chosen in RadioGroup1, each line followed by "\n" and encoded as cp1251.
// Saving list two to the same path leaves only its own line, and a successful save shows no
// message.
TEST_F(MeasurementLogSaveTest, SavesTheChosenListAsCp1251Lines) {
  const auto path = dir_ / "log1.txt";
  dialogs_.save_names = {path.string()};
  form_.BitBtn2.Click();
  ASSERT_EQ(dialogs_.save_requests.size(), 1u);
  EXPECT_EQ(dialogs_.save_requests[0].default_ext, "txt");
  EXPECT_EQ(Read(path), lamp::Utf8ToCp1251(L1()[0] + "\n" + L1()[1] + "\n"));

  form_.RadioGroup1.SetItemIndex(1);
  dialogs_.save_names = {path.string()};  // truncates the earlier file
  form_.BitBtn2.Click();
  EXPECT_EQ(Read(path), lamp::Utf8ToCp1251(L2()[0] + "\n"));
  EXPECT_TRUE(dialogs_.shown.empty());
}

// An empty name from the dialog counts as cancelled: no file appears in the folder and no message
// is shown.
TEST_F(MeasurementLogSaveTest, CancelledDialogWritesNothing) {
  const auto before = std::distance(std::filesystem::directory_iterator(dir_),
                                    std::filesystem::directory_iterator());
  dialogs_.save_names = {""};
  form_.BitBtn2.Click();
  EXPECT_EQ(dialogs_.save_requests.size(), 1u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            before);
  EXPECT_TRUE(dialogs_.shown.empty());
}

// A path in a folder that does not exist is reported with a message naming the path. /dev/full can
// be opened but every write to it fails, so SaveLogLines must notice a failed write and return
// false.
TEST_F(MeasurementLogSaveTest, FileThatCannotBeWrittenIsReported) {
  const auto path = dir_ / "no such folder" / "log.txt";
  dialogs_.save_names = {path.string()};
  form_.BitBtn2.Click();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, "Не удалось записать файл " + path.string());
  EXPECT_FALSE(SaveLogLines(form_.ListBoxL1.Items(), "/dev/full"));
}

// The line's time is the lamp room's wall clock, five hours ahead of UTC there.
TEST_F(MeasurementLogTest, LineTimeIsTheWallClockOfTheZone) {
  // The zone must be in effect, or the comparison below would not test the zone. The second may
  // change during the call, so the wall clock of either moment is accepted.
  lamptest::LampRoomZone zone;
  ASSERT_TRUE(zone.InEffect());
  form_.Check1.SetChecked(true);
  const std::time_t before = std::time(nullptr);
  LogLampMeasurement("st0101", 4, 0, 4000, 500);
  const std::time_t after = std::time(nullptr);
  ASSERT_EQ(L1().Count(), 1);
  const auto line_at = [](std::time_t moment) {
    return "st0101  " + lamptest::LampRoomWallClock(moment).time + "  4000  500  ЗАРЯД";
  };
  EXPECT_TRUE(L1()[0] == line_at(before) || L1()[0] == line_at(after))
      << L1()[0] << ", wall clock " << line_at(before);
}

}  // namespace
