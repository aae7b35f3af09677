#pragma once
// A station's answer frame as the tests build it, and its hand-over to the reply decoder as
// the frame receiver of a slot makes it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/station_frame.h"
#include "server/reply_decoder.h"
#include "simulator/station_codec.h"

namespace server_test {

// An answer of a station: the words at payload offsets 3, 5, ..., 41 (word N at offset N).
struct StationAnswer {
  std::uint8_t frame_type = 0xC1;
  std::uint8_t command = 0x92;
  std::uint64_t fabnum = 0x0102030405060708;
  const char* address = "010aaa";
  int count_byte = -1;  // the payload's own length
  std::array<std::uint16_t, 20> words{};

  StationAnswer& Word(int n, std::uint16_t value) {
    words[static_cast<std::size_t>((n - 3) / 2)] = value;
    return *this;
  }
  std::vector<std::uint8_t> Frame() const {
    std::vector<std::uint8_t> payload(64);
    payload.resize(stationsim::BuildAnswerPayload(command, words, payload, count_byte));
    std::vector<std::uint8_t> frame(lamp::kFrameBufferSize);
    const auto header = stationsim::MakeAnswerHeader(0x01, frame_type, fabnum, address);
    frame.resize(stationsim::BuildAnswerFrame(header, payload, frame));
    return frame;
  }
  // Hands the whole frame to the decoder as the receiver of `slot` does.
  void Decode(std::int32_t slot = 0) const {
    const std::vector<std::uint8_t> frame = Frame();
    const std::uint8_t* header = frame.data() + lamp::kFrameHeaderOffset;
    tolvex::DecodeStationReply(header, header[lamp::kHeaderBodyLength] - 2,
                               frame.data() + lamp::kFramePayloadOffset, slot);
  }
};

}  // namespace server_test
