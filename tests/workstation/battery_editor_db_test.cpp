// The charge-mode editor's database side against the real MariaDB server: a confirmed write
// with a battery change, what a write stores by the tick of its confirmation, the database
// read and the database-only button.
#include "workstation/battery_editor.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/cp1251.h"
#include "link/station_frame.h"
#include "platform/forms/application.h"
#include "tests/workstation/link_peer.h"
#include "tests/workstation/mode_write_script.h"
#include "tests/workstation/workstation_db_fixture.h"
#include "workstation/command_sender.h"
#include "workstation/database_client.h"
#include "workstation/lamp_card.h"
#include "workstation/receive_socket.h"

namespace {

using namespace lumora;
using workstation_db_test::Rows;

// Installed as ReadLampCardWorker in SetUp. The rows below expect ST 3, UCH 9 and BRIG 12 from it.
void CardWorker(std::string& station, std::string& section, std::string& brigade) {
  station = "3";
  section = "";  // no number: the section reads as 9
  brigade = "12";
}

// SetUp clears the mode-write globals and installs the card hook. It opens the receive socket
// towards a local UDP peer and fills the form for "010aaa": type index 0, cell index 2, capacity
// "2.0". FillDefaultMode must then return kModeFormOk.
class BatteryEditorDb : public workstation_db_test::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // Stops here if the base fixture failed fatally, so nothing below runs without its database.
    if (HasFatalFailure()) return;
    // These globals outlive each test in the process, so every test starts with no write pending.
    ModeWritePending = ModeReadWindow = ModeWriteWindow = ModeWriteState = 0;
    LastAnswerCommand = 0;
    BatteryEditorHooks = BatteryEditorLinks{};
    BatteryEditorHooks.ReadLampCardWorker = &CardWorker;
    ReceiveEndpoints = LinkEndpoints{"127.0.0.1", 0, "127.0.0.1", server_.port()};
    OpenReceiveSocket();
    editor_.ConnectHandlers();
    editor_.EditTN.SetText("010aaa");
    editor_.RadioTIP.SetItemIndex(0);
    editor_.RadioCELL.SetItemIndex(2);
    editor_.EditACC.SetText("2.0");
    ASSERT_EQ(FillDefaultMode(editor_), kModeFormOk);
  }
  // Closes the socket only if it is open, marks it unbound and clears the hooks, so the next SetUp
  // starts fresh.
  void TearDown() override {
    if (ReceiveSocket != wsock::INVALID_SOCKET) wsock::closesocket(ReceiveSocket);
    ReceiveSocket = wsock::INVALID_SOCKET;
    ReceiveSocketState = kSocketNotBound;
    BatteryEditorHooks = BatteryEditorLinks{};
    DatabaseTest::TearDown();
  }

  // Advances the manual clock 150 ms, the step these tests count as one tick of the write.
  void Tick() { forms::Application().AdvanceTime(150); }
  // True if any statement in sent_ begins with exactly `start`; the double space in "UPDATE
  // BATTCHREP" must match.
  bool SentStarting(std::string_view start) const {
    for (const std::string& s : sent_) {
      if (s.starts_with(start)) return true;
    }
    return false;
  }

  link_test::UdpPeer server_;
  TFormBAT editor_;
};

// Press BitBtn3, wait a tick, confirm the mode write, wait another tick: nothing is sent until the
// battery change is confirmed too. Two more ticks reach kModeWriteStored. RadioTIP index 0 is
// stored as Tip 1, RadioCELL index 2 as CELL 3, and "2.0" as CNOM 200. The comment keeps its first
// 31 characters.
TEST_F(BatteryEditorDb, ConfirmedWriteWithBatteryChange) {
  editor_.EditCOMT.SetText("Аккумулятор заменён после осмотра в мастерской");
  editor_.CheckSMB.SetChecked(true);
  editor_.BitBtn3.Click();
  Tick();
  SetLastAnswerCommand(lamp::StationCmdModeWrite);
  Tick();
  EXPECT_TRUE(sent_.empty());  // nothing before the change is confirmed
  SetLastAnswerCommand(lamp::StationCmdBatteryChange);
  Tick();
  Tick();
  EXPECT_EQ(ModeWriteState, kModeWriteStored);
  EXPECT_TRUE(dialogs_.shown.empty());

  EXPECT_EQ(Query("SELECT TabNum, Tip, CELL, CNOM, VNOM, ICH1, TIMCH1, ST, UCH, BRIG, COMMENT "
                  "FROM BATTPARM"),
            (Rows{{"010aaa", "1", "3", "200", "3600", "200", "720", "3", "9", "12",
                   "Аккумулятор заменён после осмот"}}));
  EXPECT_EQ(db_.QueryValue("SELECT COUNT(*) FROM BATTLOG"), "1");
  EXPECT_EQ(Query("SELECT TabNum, CNOM, ST, UCH, BRIG FROM SMENABATT"),
            (Rows{{"010aaa", "200", "3", "9", "12"}}));
  // "Date = DATESMB" yields 1 when the two columns are equal.
  EXPECT_EQ(Query("SELECT TABNUM, ST, UCH, BRIG, Date = DATESMB FROM BATTALL"),
            (Rows{{"010aaa", "3", "9", "12", "1"}}));
  EXPECT_TRUE(SentStarting("UPDATE  BATTCHREP"));
  // The first change of a lamp adds its BATTALL row, and this lamp has no discharge report, so
  // neither UPDATE is sent.
  EXPECT_FALSE(SentStarting("UPDATE battdisrep"));  // the lamp has no discharge report
  EXPECT_FALSE(SentStarting("UPDATE BATTALL"));

  // The next change of the same lamp updates its totals.
  sent_.clear();
  editor_.CheckSMB.SetChecked(true);
  editor_.BitBtn3.Click();
  Tick();
  SetLastAnswerCommand(lamp::StationCmdModeWrite);
  Tick();
  SetLastAnswerCommand(lamp::StationCmdBatteryChange);
  Tick();
  Tick();
  EXPECT_TRUE(SentStarting("UPDATE BATTALL SET "));
  EXPECT_FALSE(SentStarting("INSERT INTO BATTALL"));
  EXPECT_EQ(db_.QueryValue("SELECT COUNT(*) FROM BATTALL"), "1");
  EXPECT_EQ(db_.QueryValue("SELECT COUNT(*) FROM BATTPARM"), "1");
  // BATTLOG gains a row for each stored write, while BATTPARM and BATTALL keep one row per lamp.
  EXPECT_EQ(db_.QueryValue("SELECT COUNT(*) FROM BATTLOG"), "2");
}

// The mode write is confirmed but the battery change never is. After ten ticks the editor shows
// "Нет ответа", no SQL is sent and BATTPARM stays empty.
TEST_F(BatteryEditorDb, UnconfirmedChangeWritesNothing) {
  editor_.CheckSMB.SetChecked(true);
  editor_.BitBtn3.Click();
  Tick();
  SetLastAnswerCommand(lamp::StationCmdModeWrite);
  for (int i = 0; i < 10; ++i) Tick();
  EXPECT_EQ(editor_.Edit1.Text(), "Нет ответа");
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(db_.QueryValue("SELECT COUNT(*) FROM BATTPARM"), "0");
}

// What a write leaves in the database by the tick of its last confirmation: a write
// confirmed up to the tick before the window's last is stored whole, the battery change with
// it, on the lamp that has a charge and a discharge report of its old battery; one confirmed
// on the last tick stores nothing. The card of the lamp then shows the new battery without
// the old one's capacity.
TEST_F(BatteryEditorDb, TheTickOfTheConfirmationDecidesWhatIsStored) {
  using mode_write_test::Confirmation;
  // Each Confirmation holds whether a change is asked, the command the station answers and a tick
  // count. Going by the case names, 2 is the tick before the window's last and 1 is the last.
  const struct {
    const char* name;
    Confirmation confirmation;
    bool record_stored;
    bool change_stored;
  } cases[] = {
      {"record at once", {false, lamp::StationCmdModeWrite, 7}, true, false},
      {"record on the tick before the last", {false, lamp::StationCmdModeWrite, 2}, true, false},
      {"record on the last tick", {false, lamp::StationCmdModeWrite, 1}, false, false},
      {"change at once", {true, lamp::StationCmdBatteryChange, 6}, true, true},
      {"change on the tick before the last", {true, lamp::StationCmdBatteryChange, 2}, true, true},
      {"change on the last tick", {true, lamp::StationCmdBatteryChange, 1}, false, false},
  };
  TFormSVET card;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from empty tables and seeds one charge report and one discharge report for
    // 010aaa, so a stored change has old reports to reset.
    ASSERT_TRUE(db_.EmptyAllTables()) << db_.last_error();
    Exec(
        "INSERT INTO battchrep (Date, Time, TabNum, KZR, CNAK) VALUES "
        "('2026-11-01', '07:10:00', '010aaa', 41, 12345)");
    Exec(
        "INSERT INTO battdisrep (Date, Time, TabNum, Cacc, Cet, Proc, ST) VALUES "
        "('2026-11-02', '06:00:00', '010aaa', 1500, 2000, 75, 3)");
    const mode_write_test::WriteOutcome outcome =
        mode_write_test::RunModeWrite(editor_, server_, c.confirmation);
    EXPECT_EQ(outcome.no_answer_shown, !c.record_stored);
    EXPECT_TRUE(dialogs_.shown.empty());

    const std::string records = c.record_stored ? "1" : "0";
    EXPECT_EQ(db_.QueryValue("SELECT COUNT(*) FROM BATTPARM"), records);
    EXPECT_EQ(db_.QueryValue("SELECT COUNT(*) FROM BATTLOG"), records);
    if (c.change_stored) {
      EXPECT_EQ(Query("SELECT TabNum, CNOM, ST, UCH, BRIG FROM SMENABATT"),
                (Rows{{"010aaa", "200", "3", "9", "12"}}));
      // A stored change sets the old charge report to KZR 0 and CNAK -1. It sets the discharge
      // report to Cacc 0, Cet 0 and Proc -1, with the card's station, section and brigade.
      EXPECT_EQ(Query("SELECT KZR, CNAK FROM battchrep"), (Rows{{"0", "-1"}}));
      EXPECT_EQ(Query("SELECT TABNUM, ST, UCH, BRIG, Date = DATESMB FROM BATTALL"),
                (Rows{{"010aaa", "3", "9", "12", "1"}}));
      EXPECT_EQ(Query("SELECT Cacc, Cet, Proc, ST, UCH, BRIG FROM battdisrep"),
                (Rows{{"0", "0", "-1", "3", "9", "12"}}));
    } else {
      EXPECT_EQ(db_.QueryValue("SELECT COUNT(*) FROM SMENABATT"), "0");
      EXPECT_EQ(Query("SELECT KZR, CNAK FROM battchrep"), (Rows{{"41", "12345"}}));
      EXPECT_EQ(db_.QueryValue("SELECT COUNT(*) FROM BATTALL"), "0");
      EXPECT_EQ(Query("SELECT Cacc, Proc FROM battdisrep"), (Rows{{"1500", "75"}}));
    }

    // Reloads the card. Capacity shows 0.00 after a change; otherwise Cacc 1500 shows as 1.50.
    // Proc -1 shows as empty and 75 as "75%".
    ClearLampCard();
    LoadDischargeReport("010aaa");
    EXPECT_EQ(card.EditCBATX.Text(), c.change_stored ? "0.00" : "1.50");
    EXPECT_EQ(card.EditPROC.Text(), c.change_stored ? "" : "75%");
  }
}

// BitBtn6 writes to the database only. BATTPARM gets the record with ST, UCH and BRIG 0 and
// comment "newBATT", SMENABATT a row of zeros, BATTLOG nothing, and the station receives nothing.
// BitBtn1 then reads the record back into a cleared form.
TEST_F(BatteryEditorDb, ReadFromDatabaseAndDatabaseOnlyButton) {
  editor_.CheckSMB.SetChecked(true);
  editor_.BitBtn6.Click();
  EXPECT_EQ(Query("SELECT TabNum, CNOM, ST, UCH, BRIG, COMMENT FROM BATTPARM"),
            (Rows{{"010aaa", "200", "0", "0", "0", "newBATT"}}));
  EXPECT_EQ(Query("SELECT ST, UCH, BRIG FROM SMENABATT"), (Rows{{"0", "0", "0"}}));
  EXPECT_EQ(db_.QueryValue("SELECT COUNT(*) FROM BATTLOG"), "0");
  EXPECT_TRUE(server_.Silent());

  ClearModeForm();
  editor_.BitBtn1.Click();
  EXPECT_EQ(editor_.EditACC.Text(), "2.00");
  EXPECT_EQ(editor_.RadioTIP.ItemIndex(), 0);
  EXPECT_EQ(editor_.RadioCELL.ItemIndex(), 2);
  // "4.95" comes from the stored record; this test never types it.
  EXPECT_EQ(editor_.EditP4.Text(), "4.95");
  EXPECT_EQ(editor_.EditCOMT.Text(), "newBATT");
  EXPECT_EQ(ModeFormRecord[lamp::kModeCapacity], 200);

  // An unknown number leaves the fields empty (type index -1) and opens no dialog.
  editor_.EditTN.SetText("999zzz");
  editor_.BitBtn1.Click();
  EXPECT_EQ(editor_.EditACC.Text(), "");
  EXPECT_EQ(editor_.RadioTIP.ItemIndex(), -1);
  EXPECT_TRUE(dialogs_.shown.empty());
}

// The database-only button on a form that fails its checks shows the error box and stores
// nothing, rather than the record collected earlier under the number now typed.
TEST_F(BatteryEditorDb, DatabaseOnlyButtonStoresNothingFromAnIncompleteForm) {
  // The modal runner records the error label's caption instead of showing a window. It is reset
  // right after the click, so later tests get the default.
  TFormERR error;
  std::vector<std::string> shown;
  forms::Application().SetModalRunner(
      [&](forms::TForm&) { shown.push_back(error.Label.Caption()); });
  // A valid record is collected first. The number is then changed and the capacity blanked, so
  // BitBtn6 has to check the form again rather than store the earlier record.
  ASSERT_EQ(CollectModeForm(editor_), kModeFormOk);  // a record collected for 010aaa
  editor_.EditTN.SetText("020bbb");
  editor_.EditACC.SetText("");
  editor_.CheckSMB.SetChecked(true);
  editor_.BitBtn6.Click();
  forms::Application().SetModalRunner({});
  EXPECT_EQ(shown, (std::vector<std::string>{"Не задана ёмкость батареи"}));
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(db_.QueryValue("SELECT COUNT(*) FROM BATTPARM"), "0");
  EXPECT_EQ(db_.QueryValue("SELECT COUNT(*) FROM SMENABATT"), "0");
}

}  // namespace
