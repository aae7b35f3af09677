#pragma once
// A charge-mode write of the battery editor driven tick by tick, with its confirmation
// arriving at a chosen tick of the write window: what the window then did.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "link/datagrams.h"
#include "link/station_frame.h"
#include "platform/forms/application.h"
#include "tests/server/udp_peer.h"
#include "workstation/battery_editor.h"

namespace mode_write_test {

struct Confirmation {
  // "Смена батареи" checked when "Записать" is pressed.
  bool battery_change = false;
  // The answer the write waits for last: the record's own (StationCmdModeWrite), or the
  // battery change's (StationCmdBatteryChange), which then follows a record confirmed at once.
  std::int32_t answer = lamp::StationCmdModeWrite;
  // The value of the write window after the tick that takes that answer (the record goes
  // out with the window at 8; 1 is its last tick). A battery change is sent at 7, so its
  // answer comes at 6 at the earliest.
  std::int32_t taken_at = 7;
};

struct WriteOutcome {
  // The window after the tick that stored the write; -1 when nothing was stored.
  std::int32_t stored_at = -1;
  // Whether "Нет ответа" was shown in any tick.
  bool no_answer_shown = false;
  // The commands sent after the record, in order.
  std::vector<std::uint32_t> later_commands;
};

// Presses "Записать" on the editor and runs its 150 ms timer until the write window has
// closed; the server's end of the link collects what was sent.
inline WriteOutcome RunModeWrite(lumora::TFormBAT& editor, server_test::UdpPeer& server,
                                 const Confirmation& c) {
  WriteOutcome outcome;
  editor.CheckSMB.SetChecked(c.battery_change);
  editor.BitBtn3.Click();
  forms::Application().AdvanceTime(150);
  EXPECT_EQ(lumora::ModeWriteWindow, lumora::kModeWriteTicks);
  EXPECT_EQ(server.Drain().size(), 1u);  // the record
  while (lumora::ModeWriteWindow > 0) {
    const std::int32_t next = lumora::ModeWriteWindow - 1;
    if (c.answer == lamp::StationCmdBatteryChange && next == lumora::kModeWriteTicks - 1) {
      lumora::SetLastAnswerCommand(lamp::StationCmdModeWrite);
    }
    if (next == c.taken_at) lumora::SetLastAnswerCommand(c.answer);
    const bool stored_before = lumora::ModeWriteState == lumora::kModeWriteStored;
    forms::Application().AdvanceTime(150);
    if (!stored_before && lumora::ModeWriteState == lumora::kModeWriteStored) {
      outcome.stored_at = lumora::ModeWriteWindow;
    }
    if (editor.Edit1.Text() == lumora::kModeNoAnswerText) outcome.no_answer_shown = true;
    for (const server_test::Bytes& bytes : server.Drain()) {
      lamp::CommandDatagram d;
      EXPECT_EQ(bytes.size(), d.bytes.size());
      if (bytes.size() != d.bytes.size()) continue;
      std::copy(bytes.begin(), bytes.end(), d.bytes.begin());
      outcome.later_commands.push_back(d.command_code());
    }
  }
  return outcome;
}

}  // namespace mode_write_test
