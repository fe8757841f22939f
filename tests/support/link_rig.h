// The link alone on a fake port and the virtual clock, with events that are recorded and
// answered as the program would answer them (the number that answered becomes the address).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "link/link.h"
#include "platform/virtual_clock.h"
#include "support/fakes.h"
#include "support/scripted_sensor.h"

namespace lot5::test {

class RecordingLinkEvents : public ILinkEvents {
 public:
  // Payloads the operator's requests carry; a code not named gets zeros of its length.
  std::map<uint8_t, std::vector<uint8_t>> Payloads;
  // Every event but the frames, by name ("FirstContact 7", "LinkLost Ошибка! ...").
  std::vector<std::string> Events;
  std::vector<TFrameEvent> Frames;
  TLink* Link = nullptr;

  std::vector<uint8_t> OperatorPayload(uint8_t command) const {
    const auto it = Payloads.find(command);
    if (it != Payloads.end()) return it->second;
    return std::vector<uint8_t>(static_cast<size_t>(Command(command).RequestPayload), 0);
  }
  void ParametersAsked() override { Events.push_back("ParametersAsked"); }
  void IdentityReceived(const TSensorIdentity&) override { Events.push_back("Identity"); }
  void ParametersDecoded(const TSensorParameters&) override { Events.push_back("Parameters"); }
  void FirstContact(uint8_t number) override {
    Events.push_back("FirstContact " + std::to_string(number));
    if (Link) Link->SetAddress(number);
  }
  void StreamUp() override { Events.push_back("StreamUp"); }
  void ReadingReceived(const TSensorReading&, bool streamed) override {
    Events.push_back(streamed ? "Reading streamed" : "Reading");
  }
  void AddressSet(uint8_t number) override {
    Events.push_back("AddressSet " + std::to_string(number));
  }
  void RequestEnded(const TTransaction& t) override { Ended.push_back(t); }
  std::vector<TTransaction> Ended;
  void FrequenciesWritten() override { Events.push_back("FrequenciesWritten"); }
  void TableWritten() override { Events.push_back("TableWritten"); }
  void TableWriteCut(size_t written, size_t total) override {
    Events.push_back("TableWriteCut " + std::to_string(written) + " " + std::to_string(total));
  }
  void LinkMessage(const std::string& text) override { Events.push_back("Message " + text); }
  void MessageCleared() override { Events.push_back("MessageCleared"); }
  void LinkLost(const std::string& message) override { Events.push_back("LinkLost " + message); }
  void NotFound() override { Events.push_back("NotFound"); }
  void SearchStep() override { Events.push_back("SearchStep"); }
  void ReadyToClose() override { Events.push_back("ReadyToClose"); }
  void Frame(const TFrameEvent& e) override { Frames.push_back(e); }

  bool Saw(const std::string& event) const {
    for (const std::string& e : Events) {
      if (e == event) return true;
    }
    return false;
  }
};

struct LinkRig {
  LinkRig() {
    Events.Link = &Link;
    Clock.SetTimerHandler([this](TimerId id) { Link.OnTimer(id); });
    Port.Open(1, {});
  }
  // Delivers an answer frame from the sensor at `address` as one data event.
  void Answer(uint8_t command, const std::vector<uint8_t>& payload, uint8_t address = 1) {
    const auto frame = Harness::Answer(address, command, payload);
    Link.Receive(frame.data(), frame.size());
  }
  // Answers every request 5 ms after it went out, as a sensor would: the parameters for 5, one
  // reading for 7, an acknowledgement for the rest with the next of Statuses (0 when none).
  void AnswerLikeASensor() {
    Port.OnWrite = [this](const std::vector<uint8_t>& request) {
      if (Silent) return;
      const uint8_t address = request[1], command = request[2];
      std::vector<uint8_t> payload;
      if (command == 5) {
        payload = Params.Payload();
      } else if (command == 7) {
        payload = ReadingPayload(20, 100, 15000);
      } else {
        std::deque<uint8_t>& q = Statuses[command];
        payload = {q.empty() ? uint8_t{0} : q.front()};
        if (!q.empty()) q.pop_front();
      }
      Clock.Post(Clock.Now() + 5,
                 [this, address, command, payload] { Answer(command, payload, address); });
    };
  }
  // An operator's request whose payload (and, for F1, the following F2's) is read from
  // Events.Payloads when the scheduler builds it.
  void Ask(uint8_t command) {
    TPayloadSource payload, follow;
    if (Command(command).PayloadFrom == TPayloadFrom::Operator) {
      payload = [this, command] { return Events.OperatorPayload(command); };
    }
    if (command == cmd::WriteEmptyFrequency) {
      follow = [this] { return Events.OperatorPayload(cmd::WriteFullFrequency); };
    }
    Link.Ask(command, payload, follow);
  }
  // Reads the parameters and runs until the reading stream is up.
  bool StartStream() {
    AnswerLikeASensor();
    Link.ReadParametersNow();
    return Clock.RunUntilCondition([this] { return Link.State() == TLinkState::lsPolling; }, 1000);
  }
  size_t CountSent(int command, size_t from = 0) const {
    size_t n = 0;
    for (size_t i = from; i < Port.Sent.size(); ++i) n += Port.Sent[i].Bytes[2] == command;
    return n;
  }
  // Commands of the frames sent from `from` on.
  std::vector<int> SentCommands(size_t from = 0) const {
    std::vector<int> out;
    for (size_t i = from; i < Port.Sent.size(); ++i) out.push_back(Port.Sent[i].Bytes[2]);
    return out;
  }

  SensorParams Params;
  std::map<uint8_t, std::deque<uint8_t>> Statuses;
  bool Silent = false;

  TVirtualClock Clock;
  FakeSerialPort Port{Clock};
  RecordingLinkEvents Events;
  TLink Link{Port, Clock, Events};
};

}  // namespace lot5::test
