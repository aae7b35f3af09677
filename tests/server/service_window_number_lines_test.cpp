// The service window's lines that show a lamp number: the reply decoder's and the poll
// cycle's debug lines and the cell and loss lists. The registry, the frames and the datagrams
// keep the number in cp1251; the list box shows UTF-8, so a number with a Cyrillic letter
// must reach it converted and every other byte of the line as it always was.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/forms/application.h"
#include "server/cell_registry.h"
#include "server/host_table.h"
#include "server/main_window.h"
#include "server/poll_cycle.h"
#include "server/reply_decoder.h"
#include "server/service_window.h"
#include "server/station_frame.h"
#include "server/workstation_link.h"
#include "server/workstation_socket.h"
#include "tests/server/server_state.h"
#include "tests/server/station_answer.h"
#include "tests/server/udp_peer.h"
#include "tests/support/manual_clock.h"

namespace {

using server_test::UdpPeer;

// "010ЖУК": the number as the worker table, the stations and the datagrams carry it, and as
// the list box is to show it.
constexpr char kNumberCp1251[] = "010\xC6\xD3\xCA";
constexpr char kNumberUtf8[] = "010ЖУК";
constexpr int kStation = 1;

// An answer from the cell with the Cyrillic number.
server_test::StationAnswer AnswerOfTheCell(std::uint8_t frame_type, std::uint8_t command) {
  server_test::StationAnswer answer;
  answer.frame_type = frame_type;
  answer.command = command;
  answer.fabnum = 1;
  answer.address = kNumberCp1251;
  return answer;
}

using ManualClock = lamptest::ManualClockFirst;

class ServiceWindowNumberLines : public ::testing::Test {
 protected:
  void SetUp() override {
    using namespace tolvex;
    MonitorEndpoints = WorkstationEndpoints{"127.0.0.1", 0, "127.0.0.1", workstation_.port()};
    ASSERT_EQ(OpenMonitorSocket(), 0);
    SetStationSocketPort(0);
    ASSERT_EQ(OpenStationSocket(), 0);
    HostTable[0] =
        HostEntry{.StationNumber = kStation, .Port = station_.port(), .AddressText = "127.0.0.1"};
    HostCount = 1;
  }
  void TearDown() override {
    using namespace tolvex;
    server_test::CloseMonitorSocket();
    server_test::CloseStationSocket();
    SetStationSocketPort(kStationPort);
    HostTable[0] = HostEntry{};
    HostCount = 0;
    CellCount = 0;
    DebugFlagDM92 = 0;
    DebugFlagEX92K = 0;
  }

  // One loaded cell, the one with the Cyrillic number, on the station of host slot 0; no
  // request out, nothing lost, no event seen yet.
  void LoadTheCell() {
    using namespace tolvex;
    server_test::ResetPollCycle();
    SetTabnum(0, kNumberCp1251);
    Cells.ST[0] = kStation;
    CellCount = 1;
    DebugFlagDM92 = 0;
    DebugFlagEX92K = 0;
    LastTargetAddressText[0] = '\0';
    sv_.ListBox1.Items().Clear();
  }

  ManualClock clock_;
  UdpPeer workstation_;
  UdpPeer station_;
  tolvex::TFormSV sv_;
  tolvex::TForm1 main_;
};

TEST_F(ServiceWindowNumberLines, ShowTheNumberInUtf8) {
  using namespace tolvex;
  const std::string n = kNumberUtf8;
  struct Case {
    const char* line;
    std::function<void()> produce;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"DM92 of a status answer",
       [] {
         DebugFlagDM92 = 1;
         AnswerOfTheCell(0xC1, 0x92)
             .Word(11, 4)
             .Word(13, 0x1A)
             .Word(15, 0x2B)
             .Word(17, 0x3404)
             .Decode();
       },
       {"1  " + n + "  DM92  RXP=C1  4  1A  2B sob=3404"}},
      {"EX92K of a command answer",
       [] {
         DebugFlagEX92K = 1;
         AnswerOfTheCell(0x79, 0xA1).Word(3, 0x11).Word(5, 0x22).Word(7, 0x33).Decode();
       },
       {n + "  kMD=a1  RXP=79  11  22  33 "}},
      {"k92 of a status poll",
       [] { RunPollTick({.polling_on = true, .log_polls = true}); },
       {"1  '" + n + "'  k92 txP=C1 zSOB=FFFF"}},
      {"k92 of a status poll, with the station's address",
       [] { RunPollTick({.polling_on = true, .log_polls = true, .log_with_ip = true}); },
       {"1[127.0.0.1]  '" + n + "'  k92 txP=C1 zSOB=FFFF"}},
      {"cell list \"Num\"", [this] { sv_.BitBtn6Click(); }, {"01   '" + n + "'  0  0 0"}},
      {"loss list \"Loss\"",
       [this] {
         Cells.kZAPR[0] = 4;
         Cells.nnLOSS[0] = 7;
         sv_.BitBtn16Click();
       },
       {"ST IndNum kZAPR  nnLOSS", "01   " + n + "    4  7"}},
  };
  for (const Case& c : cases) {
    LoadTheCell();
    c.produce();
    EXPECT_EQ(sv_.ListBox1.Items().Items(), c.expected) << c.line;
  }
}

}  // namespace
