// The event history read from EVENT in the real MariaDB server: order, limits, cells, notes.
#include "workstation/event_history.h"

#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/code_tables.h"
#include "link/cp1251.h"
#include "platform/forms/application.h"
#include "server/database_connection.h"
#include "server/database_writer.h"
#include "tests/support/lamp_room_desktop.h"
#include "tests/workstation/workstation_db_fixture.h"
#include "workstation/database_client.h"
#include "workstation/event_history_window.h"

namespace {

using namespace lumora;

// Each test gets a fresh history window whose handlers are connected here, so fills and cell
// drawing run through the same handlers the workstation uses.
class EventHistoryDb : public workstation_db_test::DatabaseTest {
 protected:
  EventHistoryDb() { window_.ConnectHandlers(); }

  // Every row gets the same date and time, so the newest-first order the tests check comes only
  // from the query's ORDER BY DATA_ID DESC, not from the timestamps.
  void AddEvents(const std::string& number, int count, int code = 0x3010) {
    std::string values;
    for (int i = 0; i < count; ++i) {
      if (!values.empty()) values += ",";
      values += "('2026-12-10','08:00:00','" + number + "'," + std::to_string(code) + ")";
    }
    // ASSERT_TRUE in a void helper returns only from the helper, so the calling test carries on
    // after a failed insert.
    ASSERT_TRUE(db_.Execute("INSERT INTO event (Date, Time, TabNum, KSOB) VALUES " + values))
        << db_.last_error();
  }

  // The caption holds the lamp number, and the sub-items follow: date, time, code, text and, when
  // there is one, the note.
  std::vector<std::string> Row(int index) {
    const forms::TListItem* item = window_.ListView1.Items()[index];
    std::vector<std::string> cells{item->Caption()};
    for (const std::string& s : item->SubItems().Items()) cells.push_back(s);
    return cells;
  }

  TFormSOB window_;
};

TEST_F(EventHistoryDb, NewestFirstWithTextsAndNotes) {
  ASSERT_TRUE(
      db_.Execute("INSERT INTO event (Date, Time, TabNum, KSOB, PSTAT, PARM1, PARM2, PARM3) VALUES "
                  "('2026-12-09','07:00:00','010aaa',13570,0,2500,500,0),"  // 0x3502
                  "('2026-12-09','07:30:00','020bbb',12369,0,1,7,0),"       // another lamp
                  "('2026-12-10','08:00:00','010aaa',12369,0,1,7,0),"       // 0x3051
                  "('2026-12-10','08:05:00','010aaa',4160,0,-1,0,0)"))      // 0x1040
      << db_.last_error();
  // The row for lamp 020bbb is left out by the WHERE clause, so only three of the four inserted
  // rows are listed.
  OpenEventHistory(80, 50, "010aaa");
  ASSERT_EQ(window_.ListView1.Items().Count(), 3);
  ASSERT_EQ(sent_.size(), 1u);
  // With no choice made, the radio group's default limit of 100 goes into the one statement sent.
  EXPECT_TRUE(sent_[0].ends_with("WHERE TABNUM= \"010aaa\" ORDER BY DATA_ID DESC LIMIT 100;"));
  const std::string alarm_text(lamp::EventCodeText(0x1040));
  // The alarm row has no note, so it has five cells and not six.
  EXPECT_EQ(Row(0),
            (std::vector<std::string>{"010aaa", "2026-12-10", "08:05:00", "1040", alarm_text}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"010aaa", "2026-12-10", "08:00:00", "3051",
                                              std::string(lamp::EventCodeText(0x3051)),
                                              "ЦИКЛ - ВКЛ  Кол. 7"}));
  EXPECT_EQ(Row(2)[3], "3502");
  // PARM1 2500 is shown as 2.500 and PARM2 500 as 0.50, each divided by 1000.
  EXPECT_EQ(Row(2)[5], "Ёмкость АКБ 2.500, ток разр. 0.50");
  // Only the code cell of the 3502 row gets this brush; the code cell of the alarm row stays
  // white.
  EXPECT_EQ(window_.ListView1.DrawCell(2, 3).brush_color, 0x00FFFFu);
  EXPECT_EQ(window_.ListView1.DrawCell(0, 3).brush_color, forms::clWhite);
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(EventHistoryDb, RowCountsByChoiceAndLimit) {
  AddEvents("010aaa", 120);
  OpenEventHistory(80, 50, "010aaa");
  EXPECT_EQ(window_.ListView1.Items().Count(), 100);
  // An index of -1 selects the 50-row limit, and index 1 lets all 120 rows through.
  window_.RadioNSTR.SetItemIndex(-1);
  OpenEventHistory(80, 50, "010aaa");
  EXPECT_EQ(window_.ListView1.Items().Count(), 50);
  window_.RadioNSTR.SetItemIndex(1);
  OpenEventHistory(80, 50, "010aaa");
  EXPECT_EQ(window_.ListView1.Items().Count(), 120);

  // Clearing sent_ makes the count below see only this load's statement.
  sent_.clear();
  ClearEventHistory();
  InitEventHistoryColumns();
  // The requested 9000 is capped at 5000 in the query, and the return value is the number of rows
  // read (120).
  EXPECT_EQ(LoadEventHistory("010aaa", 9000), 120);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_TRUE(sent_[0].ends_with(" LIMIT 5000;"));
}

// The "500" choice of a lamp with more events than that shows its 500 newest.
TEST_F(EventHistoryDb, FiveHundredChoiceShowsTheFiveHundredNewestOfMore) {
  AddEvents("010aaa", 520, 0x3010);
  // This row is inserted last, so it should come first ahead of the 520 older ones.
  AddEvents("010aaa", 1, 0x3502);  // the newest
  window_.RadioNSTR.SetItemIndex(1);
  OpenEventHistory(80, 50, "010aaa");
  ASSERT_EQ(window_.ListView1.Items().Count(), 500);
  EXPECT_EQ(Row(0)[3], "3502");
  // The 500th row is still a 3010; the 21 oldest are the ones dropped.
  EXPECT_EQ(Row(499)[3], "3010");
}

TEST_F(EventHistoryDb, UnknownLampAndFailedQuery) {
  AddEvents("010aaa", 3);
  OpenEventHistory(80, 50, "999zzz");
  EXPECT_EQ(window_.ListView1.Items().Count(), 0);
  // Even with no rows, the six columns are set up.
  EXPECT_EQ(window_.ListView1.Columns().Count(), 6);

  // The missing table makes the read fail. The rename is undone before any check so the table is
  // back for the next test.
  ASSERT_TRUE(db_.Execute("RENAME TABLE event TO event_away"));
  OpenEventHistory(80, 50, "010aaa");
  ASSERT_TRUE(db_.Execute("RENAME TABLE event_away TO event"));
  EXPECT_EQ(window_.ListView1.Items().Count(), 0);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  // 1146 is MariaDB's "table doesn't exist" error number; the dialog text starts with it.
  EXPECT_TRUE(dialogs_.shown[0].text.starts_with("Error #: 1146\rMessage: "))
      << dialogs_.shown[0].text;
}

// A fake clock for the server's event writer; the test sets it before each AddEvent.
std::time_t server_now = 0;
std::time_t ServerClock() {
  return server_now;
}

// The server dates its event rows by the lamp room's wall clock, five hours ahead of UTC
// there, back-dated ones included; the history shows them as written.
TEST_F(EventHistoryDb, RowsOfTheServerShowTheWallClockOfTheZone) {
  lamptest::LampRoomZone zone;
  ASSERT_TRUE(zone.InEffect());
  // Opens the server module's own connection, which then writes the rows the workstation reads.
  ASSERT_EQ(tolvex::ConnectDatabase("localhost", "root", "q758"), 0);
  tolvex::SetWallClock(ServerClock);
  constexpr std::time_t kUtcMidnight = 1796860800;  // 2026-12-10 00:00:00 UTC
  // 19:00:01 UTC plus five hours is 00:00:01 on the 11th. The back-dated row lands at 23:59:58 on
  // the 10th, still before the change of date.
  server_now = kUtcMidnight + 19 * 3600 + 1;        // 00:00:01 of the 11th there
  tolvex::AddEvent("010aaa", 1, 0x3010, 0, 0, 0, 1, 0, 0, 0, 1, 4, -1, -1, 0, 0, 0);  // 3 s back
  // 22:00 UTC plus five hours is 03:00 on the 11th.
  server_now = kUtcMidnight + 22 * 3600;  // 03:00 there
  tolvex::AddEvent("010aaa", 1, 0x3011, 0, 0, 0, 1, 0, 0, 0, -1, 4, -1, -1, 0, 0, 0);
  // The clock hook is removed and the server connection closed before the workstation reads, so
  // neither carries into other tests.
  tolvex::SetWallClock(nullptr);
  tolvex::CloseDatabase();

  OpenEventHistory(80, 50, "010aaa");
  ASSERT_EQ(window_.ListView1.Items().Count(), 2);
  EXPECT_EQ(Row(0)[1], "2026-12-11");
  EXPECT_EQ(Row(0)[2], "03:00:00");
  EXPECT_EQ(Row(0)[3], "3011");
  EXPECT_EQ(Row(1)[1], "2026-12-10");
  EXPECT_EQ(Row(1)[2], "23:59:58");
  EXPECT_EQ(Row(1)[3], "3010");
}

}  // namespace
