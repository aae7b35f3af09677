// Both programs on a Russian desktop: the application object made as the programs make it,
// with LANG and LC_ALL naming the Russian locale, whose numbers have a decimal comma. What the
// windows show and what the charge-mode editor reads keep the point, the editor also takes a
// typed comma, and the rest of the locale is the desktop's.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <string>

#include "link/mode_record.h"
#include "server/poll_cycle.h"
#include "server/service_window.h"
#include "tests/support/lamp_room_desktop.h"
#include "tests/support/offscreen_windows.h"
#include "workstation/battery_editor.h"
#include "workstation/database_client.h"
#include "workstation/display_loop.h"
#include "workstation/event_history.h"
#include "workstation/lamp_mode_list.h"

namespace {

// The desktop's environment, set before the application object is made.
class RussianDesktop : public offscreen_test::ManualClockTest {
 protected:
  static void SetUpTestSuite() {
    setenv("LANG", lamptest::kRussianLocale, 1);
    setenv("LC_ALL", lamptest::kRussianLocale, 1);
  }
};

class RussianDesktopTest : public offscreen_test::OffscreenWindows<RussianDesktop> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lamptest::RussianLocaleAvailable());
    // The application object took the desktop's locale.
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), lamptest::kRussianLocale);
    lumora::ModeFormRecord = {};
  }

  // The editor's number fields by name.
  std::map<std::string, std::string> EditorNumbers() const {
    const lumora::TFormBAT& f = editor_;
    return {{"ACC", f.EditACC.Text()}, {"VN", f.EditVN.Text()},      {"PMT", f.EditPMT.Text()},
            {"P1", f.EditP1.Text()},   {"P2", f.EditP2.Text()},      {"P3", f.EditP3.Text()},
            {"P4", f.EditP4.Text()},   {"P5", f.EditP5.Text()},      {"P6", f.EditP6.Text()},
            {"P7", f.EditP7.Text()},   {"P8", f.EditP8.Text()},      {"P9", f.EditP9.Text()},
            {"P10", f.EditP10.Text()}, {"P11", f.EditP11.Text()},    {"P12", f.EditP12.Text()},
            {"P13", f.EditP13.Text()}, {"RRNET", f.EditRRNET.Text()}};
  }

  lumora::TFormBAT editor_;
};

// A record whose every value the editor's fields hold exactly; the circuit resistance is the
// operator's own.
const lamp::ModeDisplayRecord kRecord{{250,  0xC02, 2,   90,   400, 3000, 200,
                                       4950, 720,   210, 4940, 60,  220,  3010,
                                       6,    4930,  300, 0x1F, 0,   2400, 125}};

TEST_F(RussianDesktopTest, EditorShowsPointsAndGivesTheRecordBack) {
  lumora::ShowModeOnBatteryForm(kRecord);
  EXPECT_EQ(EditorNumbers(), (std::map<std::string, std::string>{
                                 {"ACC", "2.50"},
                                 {"VN", "2.40"},
                                 {"PMT", "0.09"},
                                 {"P1", "0.40"},
                                 {"P2", "3.00"},
                                 {"P3", "0.20"},
                                 {"P4", "4.95"},
                                 {"P5", "12.00"},
                                 {"P6", "0.21"},
                                 {"P7", "4.94"},
                                 {"P8", "1.00"},
                                 {"P9", "0.22"},
                                 {"P10", "3.01"},
                                 {"P11", "0.006"},
                                 {"P12", "4.93"},
                                 {"P13", "0.030"},
                                 {"RRNET", "0.125"},
                             }));
  Shoot(editor_, "battery_editor_russian_desktop");
  ASSERT_EQ(lumora::CollectModeForm(editor_), lumora::kModeFormOk);
  EXPECT_EQ(lumora::ModeFormRecord, kRecord);
}

TEST_F(RussianDesktopTest, EditorReadsAPointOrATypedComma) {
  lumora::ShowModeOnBatteryForm(kRecord);
  const struct {
    const char* voltage;
    const char* resistance;
  } typed[] = {{"3.65", "0.65"}, {"3,65", "0,65"}, {" 3,650", "0,650 Ом"}};
  for (const auto& t : typed) {
    editor_.EditP4.SetText(t.voltage);
    editor_.EditRRNET.SetText(t.resistance);
    ASSERT_EQ(lumora::CollectModeForm(editor_), lumora::kModeFormOk);
    EXPECT_EQ(lumora::ModeFormRecord[lamp::kModeCharge1MaxVoltage], 3650) << t.voltage;
    EXPECT_EQ(lumora::ModeFormRecord[lamp::kModeCircuitResistance], 650) << t.resistance;
  }
  // A field without a number reads 0, as it always did.
  editor_.EditP4.SetText("");
  editor_.EditP1.SetText("В");
  ASSERT_EQ(lumora::CollectModeForm(editor_), lumora::kModeFormOk);
  EXPECT_EQ(lumora::ModeFormRecord[lamp::kModeCharge1MaxVoltage], 0);
  EXPECT_EQ(lumora::ModeFormRecord[lamp::kModePreDischargeCurrent], 0);

  // The defaults are worked out from the capacity typed either way: Li-Ion, 0.5 A·h.
  for (const char* capacity : {"0.5", "0,5"}) {
    editor_.RadioTIP.SetItemIndex(2);
    editor_.RadioCELL.SetItemIndex(0);
    editor_.EditACC.SetText(capacity);
    ASSERT_EQ(lumora::FillDefaultMode(editor_), lumora::kModeFormOk);
    EXPECT_EQ(editor_.EditP3.Text(), "0.25") << capacity;
    EXPECT_EQ(editor_.EditP5.Text(), "3.60") << capacity;
    EXPECT_EQ(editor_.EditP11.Text(), "0.030") << capacity;
  }
}

TEST_F(RussianDesktopTest, WindowsAndColumnsKeepThePoint) {
  std::string note;
  ASSERT_TRUE(lumora::BuildEventNote({0x5001, 4, 3650, 250, -1}, note));
  EXPECT_EQ(note, "ЗАРЯД  Напр. 3.65  ток 0.25  ");
  ASSERT_TRUE(lumora::BuildEventNote({0x3414, -1, 2100, 4150, 30}, note));
  EXPECT_EQ(note, "Получ.ЗАР 2.100,  напр. 4.150 ток 0.030");

  const lumora::ModeListRows list = lumora::BuildModeListRows(kRecord);
  EXPECT_EQ(list.rows[2].cells[0], "2.50");  // the lamp card's capacity
  EXPECT_EQ(lumora::VoltageText(3650), "3.65");
  EXPECT_EQ(lumora::CurrentText(30, 6), "0.030");  // a current in trickle charge

  EXPECT_EQ((lumora::ColumnText{"12.34", 5}.Float()), 12.34f);
  EXPECT_EQ((lumora::ColumnText{"12,34", 5}.Float()), 12.0f);  // a database column has a point

  // The server's service window: the longest poll tick.
  tolvex::TFormSV service;
  service.CheckOPR.SetChecked(false);
  service.Show();
  tolvex::MaxTickTime = 12345.678;  // longer than the tick itself
  service.Timer3Timer();
  EXPECT_EQ(service.Edit11.Text(), "12345.68");
  tolvex::MaxTickTime = 0.0;
}

}  // namespace
