// The service window's buttons without a database: test datagram, hand-made requests and
// commands, the host, cell and loss lists, and the window's layout rules.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/application.h"
#include "server/cell_registry.h"
#include "server/database_connection.h"
#include "server/host_table.h"
#include "server/service_window.h"
#include "server/sql_test_window.h"
#include "server/station_frame.h"
#include "server/worker_table.h"
#include "server/workstation_link.h"
#include "server/workstation_socket.h"
#include "simulator/station_codec.h"
#include "tests/server/server_state.h"
#include "tests/server/udp_peer.h"
#include "tests/support/manual_clock.h"

namespace {

using tolvex::Cells;

// Reads the 32-bit word at byte `offset` of the datagram the test button last filled. memcpy is
// used so the offset need not be aligned, and the word comes out in the host's byte order.
std::int32_t StatusWord(int offset) {
  std::int32_t value = 0;
  std::memcpy(&value, tolvex::StatusDatagramBuffer.data() + offset, 4);
  return value;
}

// Copies the list box's current lines so a whole listing can be compared with one EXPECT_EQ.
std::vector<std::string> Lines(const forms::TListBox& list) {
  return list.Items().Items();
}

using ManualClock = lamptest::ManualClockFirst;

// Fixture state lives in process-wide globals. SetUp registers two cells in Cells. Row 0 is
// "123aaa" on station 5. Row 1 is "010aaa" on station 12, with section 2, brigade 3, WTBNUM 40,
// kZAPR 4 and nnLOSS 7. The list tests expect these values back. TearDown sets CellCount to 0 so
// later tests see no rows.
class ServiceWindowButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops any open connection first, so every button below runs with no database.
    tolvex::CloseDatabase();
    tolvex::CellCount = 2;
    tolvex::ClearWorkerTable();
    tolvex::SetTabnum(0, "123aaa");
    tolvex::SetTabnum(1, "010aaa");
    Cells.ST[0] = 5;
    Cells.ST[1] = 12;
    Cells.UCH[1] = 2;
    Cells.BRIG[1] = 3;
    Cells.WTBNUM[1] = 40;
    Cells.kZAPR[1] = 4;
    Cells.nnLOSS[1] = 7;
    // Row 0's pending report starts at 0; the datagram test reads it back to see whether the
    // button asked the cell for a report.
    Cells.PendingReport[0] = 0;
  }
  void TearDown() override { tolvex::CellCount = 0; }

  // Declared before the two windows, so it is constructed before them and destroyed after them.
  ManualClock clock_;
  tolvex::TFormSV sv_;
  tolvex::TFormSQL sql_;
};

// Each case types into the window, presses BitBtn3 and reads StatusDatagramBuffer. "123aaa" is
// registered, so its PendingReport is set: 0x93 for code 3502 and 0x94 for 3404, whether or not
// LastEventCode already holds 0x3404. "999zzz" is unknown and leaves 0. A voltage text "x" that is
// no number still goes out as 3000.
TEST_F(ServiceWindowButtonsTest, TestDatagramCarriesTheFieldsAndAsksForTheReportOfAKnownCell) {
  struct Case {
    const char* number;
    const char* event_code;
    const char* voltage;
    std::int32_t sent_voltage;
    std::int32_t pending_report;
    std::int32_t last_event_code = tolvex::kNoEventYet;
  };
  // Unlike a status answer, the button asks whatever code the cell reported last.
  for (const Case& c :
       {Case{"123aaa", "3502", "3000", 3000, 0x93}, Case{"123aaa", "3404", "2500", 2500, 0x94},
        Case{"123aaa", "3404", "2500", 2500, 0x94, 0x3404}, Case{"999zzz", "3502", "x", 3000, 0}}) {
    // Reset in each pass, since every case reuses row 0 and a request set by the case before would
    // otherwise still be there.
    Cells.PendingReport[0] = 0;
    Cells.LastEventCode[0] = c.last_event_code;
    sv_.Edit4.SetText(c.number);
    sv_.EditKSOB.SetText(c.event_code);
    sv_.Edit8.SetText(c.voltage);
    sv_.Edit3.SetText("1f");
    sv_.Edit6.SetText("8000");
    sv_.BitBtn3Click();
    EXPECT_EQ(StatusWord(0), static_cast<std::int32_t>(tolvex::IdCellStatus));
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(tolvex::StatusDatagramBuffer.data() + 4), 6),
        c.number);
    // Edit3, Edit6 and EditKSOB are read as hex: "1f" gives 0x1f, "8000" gives 0x8000 and "3502"
    // gives 0x3502.
    EXPECT_EQ(StatusWord(32), 0x1f);
    EXPECT_EQ(StatusWord(40), 0x8000);
    EXPECT_EQ(StatusWord(48), std::stoi(c.event_code, nullptr, 16));
    EXPECT_EQ(StatusWord(52), c.sent_voltage);
    // Words 56 to 104 have the same values in every case, whatever the typed fields hold.
    EXPECT_EQ(StatusWord(56), 3);
    EXPECT_EQ(StatusWord(60), 5);
    EXPECT_EQ(StatusWord(64), 1);
    EXPECT_EQ(StatusWord(100), 5000);
    EXPECT_EQ(StatusWord(104), 20);
    EXPECT_EQ(Cells.PendingReport[0], c.pending_report) << c.number << " " << c.event_code;
  }
}

std::time_t ReportMoment() {
  return 1796860800;  // 2026-12-10 00:00:00 UTC
}

// Sends the datagram through a real monitor socket to a local UDP peer and checks every 4-byte
// word that arrives. A field written into the wrong word therefore fails at one of the two
// offsets.
TEST_F(ServiceWindowButtonsTest, TestDatagramGoesOutWithEachFieldInItsOwnWord) {
  using namespace tolvex;
  server_test::UdpPeer workstation;
  // Points the monitor link at the peer's port on the loopback address.
  MonitorEndpoints = WorkstationEndpoints{"127.0.0.1", 0, "127.0.0.1", workstation.port()};
  ASSERT_EQ(OpenMonitorSocket(), 0);
  SetLinkClock(ReportMoment);
  // Zeroes the buffer, so any word the button does not write reads 0, as the map below expects.
  StatusDatagramBuffer = lamp::StatusDatagram{};
  sv_.Edit3.SetText("1f");      // state
  sv_.Edit5.SetText("2e");      // mode-error bits
  sv_.Edit6.SetText("8000");    // fault bits
  sv_.Edit7.SetText("4d");      // spare word
  sv_.Edit4.SetText("042ccc");  // number
  sv_.EditKSOB.SetText("3a0c");
  sv_.Edit8.SetText("2750");  // voltage
  sv_.BitBtn3Click();
  const std::optional<server_test::Bytes> sent = workstation.Receive();
  // Clock and socket are restored before the first ASSERT, so a failed assertion cannot leave them
  // set for later tests.
  SetLinkClock(nullptr);
  server_test::CloseMonitorSocket();
  MonitorEndpoints = WorkstationEndpoints{};
  ASSERT_TRUE(sent.has_value());
  const lamp::StatusDatagram d = server_test::AsStatus(*sent);

  // The number takes 8 bytes: its six characters, then two zero bytes.
  EXPECT_EQ(std::string(d.data() + 4, 8), std::string("042ccc\0\0", 8));
  // Every other 32-bit word by its offset; the words the test report does not write are
  // those of the buffer before it, all 0.
  const std::map<std::size_t, std::uint32_t> written = {
      {0, 0xA5B6},                                 // id
      {28, lamp::DatagramTimeAt(ReportMoment())},  // time
      {32, 0x1f},                                  // state
      {36, 0x2e},                                  // mode-error bits
      {40, 0x8000},                                // fault bits
      {44, 0x4d},                                  // spare word
      {48, 0x3a0c},                                // event code
      {52, 2750},                                  // voltage
      {56, 3},                                     // current
      {60, 5},                                     // minutes
      {64, 1},                                     // cycle mode
      {100, 5000},                                 // U5V
      {104, 20},                                   // GR
  };
  // Steps through the datagram 4 bytes at a time, skipping the number at offsets 4 and 8. For
  // example, offset 52 must read 2750, while offset 68 is not in the map and must read 0.
  for (std::size_t offset = 0; offset < d.bytes.size(); offset += 4) {
    if (offset == 4 || offset == 8) continue;
    const auto it = written.find(offset);
    EXPECT_EQ(d.u32(offset), it != written.end() ? it->second : 0u) << "offset " << offset;
  }
}

// BitBtn9 and BitBtn10 store codes 1 and 2 in PendingStationCommand with Edit4's number, cut to
// six characters ("12345678" becomes "123456"). BitBtn14 and BitBtn15 fill PreparedCommand from
// EditIDN and EditSTZ.
TEST_F(ServiceWindowButtonsTest, CommandsArePreparedForTheNextPollTick) {
  sv_.Edit4.SetText("777bbb");
  sv_.BitBtn9Click();
  EXPECT_EQ(tolvex::PendingStationCommand.code, 1);
  EXPECT_STREQ(tolvex::PendingStationCommand.address.data(), "777bbb");
  sv_.Edit4.SetText("12345678");
  sv_.BitBtn10Click();
  EXPECT_EQ(tolvex::PendingStationCommand.code, 2);
  EXPECT_STREQ(tolvex::PendingStationCommand.address.data(), "123456");

  sv_.EditIDN.SetText("001aaa");
  sv_.EditSTZ.SetText("202");
  sv_.BitBtn14Click();
  EXPECT_EQ(tolvex::PreparedCommand.FrameType, 0xC2);
  EXPECT_EQ(tolvex::PreparedCommand.Command, 0xA1);
  EXPECT_EQ(tolvex::PreparedCommand.Word1, 2);
  // EditSTZ's "202" is read as hex, giving 0x202.
  EXPECT_EQ(tolvex::PreparedCommand.Word2, 0x202);
  EXPECT_STREQ(tolvex::PreparedCommand.Address, "001aaa");
  EXPECT_EQ(tolvex::PreparedCommand.Flag, 1);
  // Flag is cleared by hand after each check, so the next check of Flag proves that BitBtn15 set
  // it again.
  tolvex::PreparedCommand.Flag = 0;
  sv_.BitBtn15Click();
  EXPECT_EQ(tolvex::PreparedCommand.Word1, 0);
  EXPECT_EQ(tolvex::PreparedCommand.Word2, 0);
  EXPECT_EQ(tolvex::PreparedCommand.Flag, 1);
  tolvex::PreparedCommand.Flag = 0;
}

// Maps station 4 to a local UDP peer in host slot 0 and makes it TargetHost. BitBtn4 then sends a
// 0xC1 request to EditIDN's number, and the simulator's codec parses it back.
TEST_F(ServiceWindowButtonsTest, StatusPollByHandGoesToTheTypedNumber) {
  using namespace tolvex;
  using server_test::Bytes;
  server_test::UdpPeer station;
  HostTable[0] = HostEntry{.StationNumber = 4, .Port = station.port(), .AddressText = "127.0.0.1"};
  HostCount = 1;
  TargetHost = 4;
  // Port 0 here; kStationPort is put back once the frame has been received.
  SetStationSocketPort(0);
  ASSERT_EQ(OpenStationSocket(), 0);
  sv_.EditIDN.SetText("042ccc");
  sv_.Edit14.SetText("3a0c");
  sv_.BitBtn4Click();
  const std::optional<Bytes> sent = station.Receive();
  server_test::CloseStationSocket();
  SetStationSocketPort(kStationPort);
  HostCount = 0;
  EXPECT_STREQ(RequestAddress, "042ccc");
  ASSERT_TRUE(sent.has_value());
  stationsim::RequestFrame request;
  ASSERT_EQ(stationsim::ParseRequestFrame(*sent, request), stationsim::RequestParse::kOk);
  EXPECT_EQ(request.frame_type, 0xC1);
  EXPECT_STREQ(request.address, "042ccc");
  // The last two payload bytes are Edit14's "3a0c", low byte first: 0x0C, then 0x3A.
  EXPECT_EQ(Bytes(request.payload.begin(), request.payload.begin() + request.payload_size),
            (Bytes{0x92, 0x80, 7, 0, 0, 0x0C, 0x3A}));
}

// BitBtn6 lists each cell as a two-digit station, the quoted number, then section, brigade and
// WTBNUM. BitBtn8 leaves the box empty here. BitBtn16 lists kZAPR and nnLOSS under a header, with
// the number unquoted. BitBtn17 sets nnLOSS back to 0.
TEST_F(ServiceWindowButtonsTest, CellAndLossListsShowTheNumberBareAndPadded) {
  sv_.BitBtn6Click();
  EXPECT_EQ(Lines(sv_.ListBox1),
            (std::vector<std::string>{"05   '123aaa'  0  0 0", "12   '010aaa'  2  3 40"}));
  sv_.BitBtn8Click();
  EXPECT_TRUE(Lines(sv_.ListBox1).empty());
  sv_.BitBtn16Click();
  EXPECT_EQ(Lines(sv_.ListBox1),
            (std::vector<std::string>{"ST IndNum kZAPR  nnLOSS", "05   123aaa    0  0",
                                      "12   010aaa    4  7"}));
  sv_.BitBtn17Click();
  EXPECT_EQ(Cells.nnLOSS[1], 0);
}

// Writes a two-line host table under LAMP_TEST_SCRATCH, or a fixed /tmp directory if that is
// unset. BitBtn7 reloads it and BitBtn5 lists each entry as station, address and port.
TEST_F(ServiceWindowButtonsTest, HostListAndReload) {
  const char* scratch = std::getenv("LAMP_TEST_SCRATCH");
  const std::filesystem::path dir =
      scratch != nullptr ? scratch : "/tmp/service_window_buttons_test";
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir / "hostab.txt");
    out << "3 192.168.1.13 4001\n7 127.0.0.2 4002\n";
  }
  tolvex::SetHostTablePath((dir / "hostab.txt").string());
  sv_.BitBtn7Click();
  sv_.BitBtn5Click();
  EXPECT_EQ(Lines(sv_.ListBox1),
            (std::vector<std::string>{"3   192.168.1.13:4001", "7   127.0.0.2:4002"}));
  // Clears the path setting, so later tests do not read this file.
  tolvex::SetHostTablePath({});
}

// With no database connection, BitBtn12 writes "0 1  0" into Edit2.
TEST_F(ServiceWindowButtonsTest, PingWithoutAConnectionMakesNone) {
  sv_.BitBtn12Click();
  EXPECT_EQ(sv_.Edit2.Text(), "0 1  0");
  sv_.BitBtn13Click();  // no connection: no counters
  EXPECT_TRUE(Lines(sv_.ListBox1).empty());
}

// BitBtn2 shows the SQL window 60 px right of and 40 px below the service window: left 100 gives
// 160, top 50 gives 90.
TEST_F(ServiceWindowButtonsTest, WindowLayoutRules) {
  sv_.SetLeft(100);
  sv_.SetTop(50);
  sv_.BitBtn2Click();
  EXPECT_TRUE(sql_.Visible());
  EXPECT_EQ(sql_.Left(), 160);
  EXPECT_EQ(sql_.Top(), 90);

  // FormResize runs only through OnResize, so it is wired before resizing. A width of 300 gives a
  // list width of 200, and 1000 gives 740.
  sv_.OnResize = [this] { sv_.FormResize(); };
  sv_.Resize(300, 400);
  EXPECT_EQ(sv_.ListBox1.Width(), 200);
  sv_.Resize(1000, 400);
  EXPECT_EQ(sv_.ListBox1.Width(), 740);
}

}  // namespace
