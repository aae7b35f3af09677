// The database writer against the real MariaDB server: the text each writer sends and the
// rows it leaves behind.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "server/database_connection.h"
#include "server/database_writer.h"
#include "server/error_window.h"
#include "tests/support/lamp_room_desktop.h"
#include "tests/support/test_database.h"

namespace tolvex {
namespace {

using Rows = std::vector<lamptest::TestDatabase::Row>;

// Every statement the writers hand to the observer, in the order sent. SetUp clears it, so each
// test counts only its own.
std::vector<std::string> sent;
void CaptureStatement(std::string_view statement) {
  sent.emplace_back(statement);
}

// Returned by FixedClock, which SetUp installs as the writers' clock, so every date and time in a
// statement is the one set here.
std::time_t fixed_now = 0;
std::time_t FixedClock() {
  return fixed_now;
}

// 2026-12-10 at the given time of day in the lamp room.
std::time_t At(int hour, int minute, int second) {
  // 1796860800 is UTC midnight of the test day. Taking away the zone's offset gives local
  // midnight, so At(12, 0, 0) is local noon.
  return 1796860800 - lamptest::kLampRoomUtcOffset + hour * 3600 + minute * 60 + second;
}

class WriterDb : public ::testing::Test {
 protected:
  // The zone is checked first because rows carry its local time. The test database is emptied
  // before the writer connects, so queries see only this test's rows. The error list is cleared
  // and the window hidden, so each test sees only the lines it caused. The observer goes in last,
  // after sent is cleared.
  void SetUp() override {
    ASSERT_TRUE(lamptest::LampRoomZone::InEffect());
    ASSERT_TRUE(db.connected()) << db.last_error();
    ASSERT_TRUE(db.EmptyAllTables()) << db.last_error();
    // The writer's own connection, apart from db; 0 means it opened.
    ASSERT_EQ(ConnectDatabase("localhost", "root", "q758"), 0);
    window.ListBox1.Items().Clear();
    window.Hide();
    fixed_now = At(12, 0, 0);
    SetWallClock(FixedClock);
    sent.clear();
    SetStatementObserver(CaptureStatement);
  }
  // Undoes SetUp: the observer and the clock go back to their defaults before the writer's
  // connection is closed.
  void TearDown() override {
    SetStatementObserver(nullptr);
    SetWallClock(nullptr);
    CloseDatabase();
  }

  // Each failure adds three lines: the error code in hex and decimal, a message, and the
  // operation's name.
  std::vector<std::string> ErrorLines() const { return window.ListBox1.Items().Items(); }

  lamptest::LampRoomZone zone_;
  // A second connection, used only to empty, hide and read back tables.
  lamptest::TestDatabase db;
  TFormERR window;
};

TEST_F(WriterDb, ServerStartEventSentExactlyAndStored) {
  // The arguments do not follow the column order. After the number, FabNum and KSOB come NSP1,
  // NSP2, FL, ST, UCH, BRIG and WTBNUM, then an age that picks the time and is not stored, then
  // PSTAT and PARM1 to PARM5. Here the age of -1 keeps 12:00:00, and 0x5555 and 0x4001 print in
  // decimal as 21845 and 16385.
  AddEvent("TOLVEX", 0x5555, 0x4001, 0, 0, 0, 0, 0, 0, 0, -1, 0, -1, 0, 0, 0, 0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0],
            "INSERT INTO event (Date , Time , TabNum , FabNum ,  KSOB   , NSP1 , NSP2 ,PSTAT,    "
            "PARM1,PARM2, PARM3,PARM4, PARM5,    FL ,  ST,UCH, BRIG,  WTBNUM) VALUES "
            "(\"2026-12-10\", \"12:00:00\", \"TOLVEX\", 21845, 16385, 0, 0, 0, -1, 0, 0, 0, 0, 0, "
            "0, 0, 0, 0);");
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_EQ(db.Query("SELECT Date, Time, TabNum, FabNum, KSOB, PARM1 FROM event"),
            (Rows{{"2026-12-10", "12:00:00", "TOLVEX", "21845", "16385", "-1"}}));
}

TEST_F(WriterDb, EventValuesLandInTheirColumns) {
  // A FabNum above the signed 64-bit range is stored and read back unsigned, and KSOB 0x3404 reads
  // as 13316. The -1 age is the only argument without a column.
  AddEvent("010aaa", 0xFEDCBA9876543210ull, 0x3404, 2, 3, 4, 5, 6, 7, 8, -1, 9, 10, 11, 12, 13, 14);
  EXPECT_EQ(db.Query("SELECT FabNum, KSOB, NSP1, NSP2, FL, ST, UCH, BRIG, WTBNUM, PSTAT, PARM1, "
                     "PARM2, PARM3, PARM4, PARM5 FROM event"),
            (Rows{{"18364758544493064720", "13316", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                   "11", "12", "13", "14"}}));
}

TEST_F(WriterDb, BackDatedEventsKeepTheirDay) {
  // One second past local midnight, so any age that goes back two or more seconds lands on the
  // previous day: 2 s gives 23:59:59 and 3 s gives 23:59:58.
  fixed_now = At(0, 0, 1);
  AddEvent("010aaa", 0, 0x1040, 0, 0x8000, 0, 1, 0, 0, 0, 0, 0, -1, -1, 0, 0, 0);  // 2 s back
  AddEvent("010aaa", 0, 0x3000, 0, 0, 0, 1, 0, 0, 0, 1, 0, -1, -1, 0, 0, 0);       // 3 s back
  AddEvent("010aaa", 0, 0x3001, 0, 0, 0, 1, 0, 0, 0, 30000, 0, -1, -1, 0, 0, 0);   // now
  // From noon, a day and 3 seconds back is 11:59:57 on the previous day.
  fixed_now = At(12, 0, 0);
  AddEvent("010aaa", 0, 0x3002, 0, 0, 0, 1, 0, 0, 0, 8641, 0, -1, -1, 0, 0, 0);  // a day + 3 s
  EXPECT_EQ(db.Query("SELECT KSOB, Date, Time FROM event ORDER BY DATA_ID"),
            (Rows{{"4160", "2026-12-09", "23:59:59"},
                  {"12288", "2026-12-09", "23:59:58"},
                  {"12289", "2026-12-10", "00:00:01"},
                  {"12290", "2026-12-09", "11:59:57"}}));
}

TEST_F(WriterDb, StateRow) {
  AddStat("010aaa  ", 1155, 12000, 12001, 5001, 25, 11900, 12010, 11800, 12200, 4990, 5005, 19, 48,
          7);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0],
            "INSERT INTO statcell (Date , Time , IndNum , FabNum ,  UPW   , UZR , U5V ,GR,    "
            "UPWMIN, UPWMAX,  UZRMIN , UZRMAX, U5VMIN, U5VMAX, GRMIN, GRMAX, FLN) VALUES "
            "(\"2026-12-10\", \"12:00:00\", \"010aaa  \", 1155, 12000, 12001, 5001, 25, 11900, "
            "12010, 11800, 12200, 4990, 5005, 19, 48, 7);");
  // CONCAT wraps the index number in brackets so that its two trailing spaces, kept by the writer,
  // show in the result.
  EXPECT_EQ(db.Query("SELECT CONCAT('[', IndNum, ']'), UPW, GRMAX, FLN FROM statcell"),
            (Rows{{"[010aaa  ]", "12000", "48", "7"}}));
}

TEST_F(WriterDb, ChargeReportKeepsHistoryAndOneLatestRowPerLamp) {
  // Each call sends an INSERT into accumch and a REPLACE into battchrep, so two calls make four
  // statements. The history keeps both rows. battchrep is left with one row holding the later
  // call's values and its time, 12:00:05. 0x8000000000000001 comes back as the unsigned
  // 9223372036854775809.
  AddAccCH("123aaa", 0x8000000000000001ull, 101, 0, 2, 1, 2, 3, 17, 600, 30, 4300, 1100, 1, -1);
  fixed_now = At(12, 0, 5);
  AddAccCH("123aaa", 1155, 102, 0, 2, 1, 2, 3, 17, 610, 31, 4310, 1110, 1, 1400);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].substr(0, 20), "INSERT INTO accumch ");
  EXPECT_EQ(sent[1].substr(0, 23), "REPLACE INTO battchrep ");
  EXPECT_EQ(db.Query("SELECT Time, FabNum, KZR, CNAK FROM accumch ORDER BY DATA_ID"),
            (Rows{{"12:00:00", "9223372036854775809", "101", "-1"},
                  {"12:00:05", "1155", "102", "1400"}}));
  EXPECT_EQ(db.Query("SELECT Time, TabNum, FabNum, KZR, VREAL, CNAK FROM battchrep"),
            (Rows{{"12:00:05", "123aaa", "1155", "102", "610", "1400"}}));
  EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(WriterDb, DischargeReportWithDerivedValues) {
  // AddChDis takes a current, a time and a capacity and derives the rest. For 1000 and 90, Cacc is
  // 1000 × 90 / 60 = 1500. Cet is 10 × 120 = 1200. Proc is 1500 × 100 / 1200 = 125. With capacity
  // 0, the second call gets Cet and Proc of 0, while 400 × 60 / 60 leaves Cacc at 400.
  AddChDis("123aaa", 1155, 1000, 90, 120, 2, 1, 5, 6, 1, 950, 2000, 13);
  AddChDis("456bbb", 1, 400, 60, 0, 2, 1, 5, 6, 1, 950, 2000, 13);
  ASSERT_EQ(sent.size(), 4u);
  // Each call sends an INSERT into accumdis and then a REPLACE into battdisrep, so the second
  // statement is the first call's REPLACE.
  EXPECT_EQ(sent[1],
            "REPLACE INTO battdisrep (Date , Time , TabNum , FabNum ,  IDIS   , TDIS , Cacc ,  "
            "Cet , Proc, Tip , ST, UCH, BRIG, FRAZ,  VREAL, IREAL, NUMBATT) VALUES "
            "(\"2026-12-10\", \"12:00:00\", \"123aaa\", 1155, 1000, 90, 1500, 1200, 125, 2, 1, 5, "
            "6, 1, 950, 2000, 13);");
  const Rows expected{{"123aaa", "1500", "1200", "125"}, {"456bbb", "400", "0", "0"}};
  EXPECT_EQ(db.Query("SELECT TabNum, Cacc, Cet, Proc FROM accumdis ORDER BY DATA_ID"), expected);
  EXPECT_EQ(db.Query("SELECT TabNum, Cacc, Cet, Proc FROM battdisrep ORDER BY TabNum"), expected);
}

// The totals upsert as the reply decoder runs it after a report.
void ChargeTotals(std::string_view number, std::int32_t kzr, std::int32_t cnak) {
  if (GetCOUNT(number) == 0) {
    AddCHALL(number, kzr, 0, 3, cnak, 1, 2, 3, 21);
  } else {
    UpdCHALL(number, kzr, 0, 3, cnak, 1, 2, 3, 21);
  }
}

void DischargeTotals(std::string_view number, std::int32_t idis) {
  if (GetCOUNT(number) == 0) {
    AddDISSALL(number, idis, 20, 100, 1, 2, 3, 4, 16);
  } else {
    UpdDISSALL(number, idis, 20, 100, 1, 2, 3, 4, 16);
  }
}

TEST_F(WriterDb, TotalsInsertThenUpdate) {
  EXPECT_EQ(GetCOUNT("123aaa"), 0);
  ChargeTotals("123aaa", 5, 650);
  EXPECT_EQ(GetCOUNT("123aaa"), 1);
  fixed_now = At(13, 0, 0);
  ChargeTotals("123aaa", 6, -1);
  DischargeTotals("123aaa", 240);
  DischargeTotals("777ccc", 300);
  EXPECT_TRUE(ErrorLines().empty());
  const std::vector<std::string> statements(sent.begin(), sent.end());
  // Statement 0 is the first direct GetCOUNT. The first ChargeTotals sends 1 and its insert 2, and
  // the second GetCOUNT is 3. The second ChargeTotals sends 4 and its update 5. The discharge
  // totals send 6 and update 7 for 123aaa, then 8 and insert 9 for 777ccc.
  ASSERT_EQ(statements.size(), 10u);
  EXPECT_EQ(statements[0], "SELECT COUNT(*)  FROM BATTALL  WHERE TABNUM= \"123aaa\";");
  EXPECT_EQ(statements[2],
            "INSERT INTO BATTALL (Date ,  Time , TabNum,      KZR, KZRB, TIP, CNAK,\t ST, UCH, "
            "BRIG, NUMBATT) VALUES (\"2026-12-10\", \"12:00:00\", \"123aaa\", 5, 0, 3, 650, 1, 2, "
            "3, 21);");
  EXPECT_EQ(statements[5],
            "UPDATE BATTALL SET DATE=\"2026-12-10\",TIME=\"13:00:00\",KZR=6, KZRB=0, TIP=3, "
            "CNAK=-1, ST=1, UCH=2, BRIG=3, NUMBATT=21 WHERE TABNUM=\"123aaa\";");
  // The update carries derived values: 240 × 20 / 60 = 80 and 10 × 100 = 1000, so PROC is 80 × 100
  // / 1000 = 8. For 777ccc, 300 × 20 / 60 = 100 gives PROC 10.
  EXPECT_EQ(statements[7],
            "UPDATE BATTALL SET DATE=\"2026-12-10\",TIME=\"13:00:00\",IDIS=240, TDIS=20, CACC=80, "
            "CET=1000, PROC=8, TIP=1, ST=2, UCH=3, BRIG=4, NUMBATT=16 WHERE TABNUM=\"123aaa\";");
  EXPECT_EQ(statements[9],
            "INSERT INTO BATTALL (Date ,  Time , TabNum,      IDIS, TDIS, CACC,  CET, PROC,TIP,\t "
            "ST, UCH, BRIG, NUMBATT) VALUES (\"2026-12-10\", \"13:00:00\", \"777ccc\", 300, 20, "
            "100, 1000, 10, 1, 2, 3, 4, 16);");
  // Charge and discharge totals share one row per lamp. 123aaa keeps KZR and CNAK from the charge
  // update and takes ST 2 from the later discharge update. 777ccc, inserted by discharge only,
  // reads 0 in the charge columns.
  EXPECT_EQ(db.Query("SELECT TABNUM, Time, KZR, CNAK, IDIS, CACC, CET, PROC, ST FROM BATTALL "
                     "ORDER BY TABNUM"),
            (Rows{{"123aaa", "13:00:00", "6", "-1", "240", "80", "1000", "8", "2"},
                  {"777ccc", "13:00:00", "0", "0", "300", "100", "1000", "10", "2"}}));
}

TEST_F(WriterDb, QuotedTextIsStoredAsGiven) {
  // The double quote and backslash are escaped in the statement, and the column holds the five
  // characters as given.
  AddEvent("a\"b\\c", 1, 0x3000, 0, 0, 0, 0, 0, 0, 0, -1, 0, -1, -1, 0, 0, 0);
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_EQ(db.QueryValue("SELECT TabNum FROM event"), "a\"b\\c");
}

TEST_F(WriterDb, StatementTooLongForItsBufferIsNotSent) {
  // A number as long as the whole buffer cannot fit with the rest of any statement. So neither
  // GetCOUNT nor AddEvent sends anything, and GetCOUNT gives 0.
  const std::string number(kStatementBufferSize, '7');
  EXPECT_EQ(GetCOUNT(number), 0);
  AddEvent(number, 1, 0x3000, 0, 0, 0, 0, 0, 0, 0, -1, 0, -1, -1, 0, 0, 0);
  EXPECT_TRUE(sent.empty());
  // Listed as a failure: a code of 0 would read as "no error".
  const std::string code = "Error kod= FFFFFFFF (-1)";
  const std::string text = "statement too long, not sent";
  EXPECT_EQ(ErrorLines(),
            (std::vector<std::string>{code, text, "GetCOUNT", code, text, "AddEvent"}));
  EXPECT_EQ(db.QueryValue("SELECT COUNT(*) FROM event"), "0");
}

// Hides a table for one test, so that statements on it fail.
class HiddenTable {
 public:
  // Renames on construction and undoes the rename in the destructor only if it worked, so an
  // assertion that leaves the scope early still restores the table.
  HiddenTable(lamptest::TestDatabase& db, const std::string& name) : db_(db), name_(name) {
    ok_ = db_.Execute("RENAME TABLE " + name_ + " TO " + name_ + "_hidden");
  }
  ~HiddenTable() {
    if (ok_) db_.Execute("RENAME TABLE " + name_ + "_hidden TO " + name_);
  }
  bool ok() const { return ok_; }

 private:
  lamptest::TestDatabase& db_;
  std::string name_;
  bool ok_;
};

TEST_F(WriterDb, FailedHistoryInsertStillWritesTheLatestReport) {
  {
    HiddenTable history(db, "accumch");
    ASSERT_TRUE(history.ok()) << db.last_error();
    // With only accumch hidden, the history INSERT fails with error 1146, 47A in hex. The
    // battchrep REPLACE that follows is still sent and stores KZR 101, and the failure makes the
    // window visible.
    AddAccCH("123aaa", 1155, 101, 0, 2, 1, 2, 3, 17, 600, 30, 4300, 1100, 1, 1400);
  }
  const auto lines = ErrorLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Error kod= 47A (1146)") << lines[1];  // no such table
  EXPECT_NE(lines[1].find("accumch"), std::string::npos);
  EXPECT_EQ(lines[2], "AddAccCH");
  EXPECT_TRUE(window.Visible());
  EXPECT_EQ(db.QueryValue("SELECT KZR FROM battchrep WHERE TabNum=\"123aaa\""), "101");
}

TEST_F(WriterDb, BothStatementsOfAPairFailingGiveSixLines) {
  struct Case {
    const char* history;
    const char* latest;
    // Captureless lambdas convert to this plain function pointer.
    void (*write)();
    const char* operation;
    const char* second_operation;
  } cases[] = {
      {"accumch", "battchrep",
       [] { AddAccCH("123aaa", 1155, 101, 0, 2, 1, 2, 3, 17, 600, 30, 4300, 1100, 1, 1400); },
       "AddAccCH", "AddAccCH Rep"},
      {"accumdis", "battdisrep",
       [] { AddChDis("123aaa", 1155, 400, 60, 120, 2, 1, 5, 6, 1, 950, 2000, 13); }, "AddChDis",
       "AddChDis Rep"},
  };
  // The list and sent are reset for each case, so the six lines and two statements are counted per
  // case. A failed first statement does not stop the second, whose lines carry the operation name
  // with Rep added.
  for (const Case& c : cases) {
    window.ListBox1.Items().Clear();
    sent.clear();
    {
      HiddenTable history(db, c.history);
      HiddenTable latest(db, c.latest);
      ASSERT_TRUE(history.ok() && latest.ok()) << db.last_error();
      c.write();
    }
    const auto lines = ErrorLines();
    ASSERT_EQ(lines.size(), 6u) << c.operation;
    EXPECT_EQ(lines[0], "Error kod= 47A (1146)");
    EXPECT_EQ(lines[2], c.operation);
    EXPECT_EQ(lines[3], "Error kod= 47A (1146)");
    EXPECT_EQ(lines[5], c.second_operation);
    EXPECT_EQ(sent.size(), 2u);
  }
}

TEST_F(WriterDb, FailedCountReportsAndGivesZero) {
  {
    HiddenTable totals(db, "BATTALL");
    ASSERT_TRUE(totals.ok()) << db.last_error();
    // A failed count is listed with three lines and read as 0, the same as no row.
    EXPECT_EQ(GetCOUNT("123aaa"), 0);
  }
  const auto lines = ErrorLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "GetCOUNT");
  // The connection is still usable: the failed query left no result behind.
  AddCHALL("123aaa", 5, 1, 3, 650, 1, 2, 3, 21);
  EXPECT_EQ(GetCOUNT("123aaa"), 1);
  // Still three lines: neither the insert nor the second count failed.
  EXPECT_EQ(ErrorLines().size(), 3u);
}

TEST_F(WriterDb, SecondInsertOfTheSameTotalsFailsWithItsOwnLines) {
  AddCHALL("123aaa", 5, 1, 3, 650, 1, 2, 3, 21);
  // BATTALL refuses a second row with the same TabNum, with error 1062, 426 in hex, and the first
  // row's KZR of 5 stays. ChargeTotals avoids this by counting first and updating when a row
  // exists.
  AddCHALL("123aaa", 6, 1, 3, 650, 1, 2, 3, 21);
  const auto lines = ErrorLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Error kod= 426 (1062)");  // duplicate key
  EXPECT_EQ(lines[2], "AddCHALL");
  EXPECT_EQ(db.QueryValue("SELECT KZR FROM BATTALL"), "5");
}

}  // namespace
}  // namespace tolvex
