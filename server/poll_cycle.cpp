/*
 * Runs the server's polling tick. Each tick either gives way to a pending command, sends a
 * prepared command, or sends one request to one cell of every station, using a per-station cursor
 * to move through each station's cells. DecodeStationReply handles the answers and clears the
 * counters and request states set here, so a cell whose request count reaches kLinkLostRequests is
 * reported lost. A pass ends with a ping at kPassPingTick and restarts once the caller reports
 * that the period has elapsed. Each of the small functions at the end steps one counter per call
 * and says when its moment has come.
 */
#include "server/poll_cycle.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "link/code_tables.h"
#include "link/cp1251.h"
#include "link/station_frame.h"
#include "server/cell_registry.h"
#include "server/database_writer.h"
#include "server/host_table.h"
#include "server/service_window.h"
#include "server/station_frame.h"
#include "server/tick_timing.h"
#include "server/workstation_link.h"
#include "server/workstation_socket.h"

namespace tolvex {

// There is one cursor per station, indexed by station number minus one. It holds the row where the
// next FindWorkerOfStation search starts, so each tick moves on to the station's next cell.
// EndPassTick zeroes all of them when a pass restarts.
std::array<std::int32_t, 101> PassCursor{};
// Counts the ticks of the current pass and stops at kPassTickLimit. The ping, the miss count and
// the restart all depend on its value.
std::uint32_t PassTick = 0;
double MaxTickTime = 0.0;
std::int32_t kPING = 0;
std::uint32_t WatchdogTickCount = 0;
std::int32_t DatabasePingTickCount = 0;

namespace {

// The RequestState of a cell whose status request has gone out without an answer. TakeStatusAnswer
// sets it back to 0.
constexpr std::int32_t kRequestOut = 21;
// The state of a StatusDatagram that carries no state of a cell: the lost link and every ping.
constexpr std::int32_t kNoCellState = 0xFFF;
constexpr unsigned kPollingPauseLimit = 600;
constexpr std::int32_t kPingTicksPerReport = 6;
constexpr std::int32_t kMissedPingsBeforeReopen = 3;

void LogStatusPoll(const PollTickSwitches& switches, int r) {
  if (!switches.log_polls) return;
  char line[128];
  const unsigned frame_type = static_cast<unsigned>(LastFrameType);
  const unsigned event_code = static_cast<unsigned>(Cells.LastEventCode[r]);
  const std::string number = lamp::Cp1251FieldToUtf8(RequestAddress);
  if (switches.log_with_ip) {
    std::snprintf(line, sizeof line, "%d[%s]  '%s'  k92 txP=%X zSOB=%X", Cells.ST[r],
                  LastTargetAddressText, number.c_str(), frame_type, event_code);
  } else {
    std::snprintf(line, sizeof line, "%d  '%s'  k92 txP=%X zSOB=%X", Cells.ST[r], number.c_str(),
                  frame_type, event_code);
  }
  AddServiceLine(line);
}

// The fourth request in a row without an answer: the workstation and the event table hear
// of it once; only an answer of the cell re-arms it.
void ReportLinkLost(int r) {
  SendStatusReport(kNoCellState, 0, lamp::kFaultNoAnswer, 0, RequestAddress, lamp::EventLinkLost, 0,
                   0, 0, 0, 0, 0, 0, 0, 0, 0);
  AddEvent(std::string_view(RequestAddress), 0, lamp::EventLinkLost, 0, lamp::kFaultNoAnswer, 0,
           Cells.ST[r], Cells.UCH[r], Cells.BRIG[r], Cells.WTBNUM[r], 0, 0, -1, -1, 0, 0, 0);
}

void RequestFromCell(int station, int r, const PollTickSwitches& switches) {
  const auto& tabnum = Cells.TABNUM[r];
  for (int i = 0; i < 6; ++i) RequestAddress[i] = tabnum[i];
  RequestAddress[6] = '\0';
  TargetHost = station;

  if (Cells.PendingReport[r] == lamp::StationCmdDischargeReport) {
    RequestDischargeReport();
  } else if (Cells.PendingReport[r] == lamp::StationCmdChargeReport) {
    RequestChargeReport();
  } else {
    // A state still at kRequestOut from this cell's last turn means no answer came in between, so
    // that earlier request is counted lost in nnLOSS and FLN.
    if (Cells.RequestState[r] == kRequestOut) {
      Cells.nnLOSS[r] += 1;
      Cells.FLN[r] += 1;
    }
    Cells.RequestState[r] = kRequestOut;
    // A station missing from the host table gets no frame; its cells count as polled.
    if (FindHostByNumber(station) >= 0) {
      SetFrameTag(1);
      PollCellStatus(Cells.LastEventCode[r]);
      LogStatusPoll(switches, r);
      LastTargetAddressText[0] = '\0';
    }
  }

  // Report requests are counted as well. DecodeStationReply zeroes the count on any frame from the
  // cell, and the equality test fires only once per run of unanswered requests.
  Cells.kZAPR[r] += 1;
  if (Cells.kZAPR[r] == kLinkLostRequests) ReportLinkLost(r);
}

void EndPassTick(const PollTickSwitches& switches, PollTickOutcome& outcome) {
  if (PassTick < kPassTickLimit) ++PassTick;
  if (PassTick == kPassPingTick) SendPing(kNoCellState, 0, 0, 0, RequestAddress, 0, 0);
  // The ping sent one tick earlier counts as missed here. The count is zeroed and a monitor reopen
  // is requested only when it passes 3, that is on the fourth such tick since it was last zeroed.
  if (PassTick == kPassPingTick + 1) {
    ++MissedPingCount;
    if (MissedPingCount > kMissedPingsBeforeReopen) {
      MissedPingCount = 0;
      outcome.reopen_monitor_due = true;
    }
  }
  if (PassTick == kPassPingTick + 3 && switches.log_polls) AddServiceLine("----");
  // If the period has already elapsed at the ping tick, the pass restarts in the same call, so the
  // miss count and the separator line of the later ticks are skipped.
  if (PassTick >= kPassPingTick && switches.period_elapsed) {
    PassTick = 0;
    PassCursor.fill(0);
    outcome.pass_restarted = true;
  }
}

// One polling tick: one cell of every station, in station order.
void PollStations(const PollTickSwitches& switches, PollTickOutcome& outcome) {
  for (int station = 1; station <= kStationCount; ++station) {
    // When r is negative or at least kNoWorkerRow, the station has no cell from the cursor onward.
    // A result of -1 sets the cursor to 0, so the next search starts again from the first row.
    const int r = FindWorkerOfStation(station, PassCursor[station - 1]);
    PassCursor[station - 1] = r + 1;
    if (r >= kNoWorkerRow || r < 0) continue;
    RequestFromCell(station, r, switches);
  }
  EndPassTick(switches, outcome);
}

}  // namespace

PollTickOutcome RunPollTick(const PollTickSwitches& switches) {
  PollTickOutcome outcome;
  // A nonzero result takes the whole tick: no prepared command is sent, no station is polled, and
  // the outcome keeps its defaults.
  if (RunPendingCommand() != 0) return outcome;
  if (PreparedCommand.Flag == 1) {
    PreparedCommand.Flag = 0;
    SendPreparedCommand();
  } else if (switches.polling_on && PollingPause == 0) {
    PollStations(switches, outcome);
  }
  return outcome;
}

// A negative period counts as 0, and any result below kPassPingTick is raised to kPassPingTick, so
// every pass lasts at least until its ping.
std::uint32_t PassPollingTicks(std::int32_t poll_period_seconds) {
  const auto ticks_in_period =
      static_cast<std::uint32_t>(std::max(poll_period_seconds, 0) * 1000 / kPollTickMilliseconds);
  return std::max(kPassPingTick, ticks_in_period);
}

// Keeps the largest tick time seen since start and returns it.
double NoteTickTime(double tick_time) {
  if (tick_time > MaxTickTime) MaxTickTime = tick_time;
  return MaxTickTime;
}

// Returns true on the 1st, 3rd and 5th call, and so on: on every other call, starting with the
// first.
bool WatchdogSecondDue() {
  ++WatchdogTickCount;
  return WatchdogTickCount % 2 != 0;
}

// Example: a countdown of 3 gives 2 (false), then 1 (true), then 0 and 0 (false). A countdown
// started at 2 or more fires once; one started at 1 never fires.
bool CountDownToReopen(std::int32_t& countdown) {
  if (countdown != 0) --countdown;
  return countdown == 1;
}

// Example: a pause of 1000 is cut to 600 and counted down to 599. A pause of 0 stays at 0.
void CountDownPollingPause() {
  if (PollingPause > kPollingPauseLimit) PollingPause = kPollingPauseLimit;
  if (PollingPause != 0) --PollingPause;
}

// Returns true on every sixth call (the 6th, the 12th, and so on), resetting the counter each
// time.
bool PingReportDue() {
  if (++DatabasePingTickCount < kPingTicksPerReport) return false;
  DatabasePingTickCount = 0;
  return true;
}

}  // namespace tolvex
