// The bus scan: every number of a range asked in turn with the read-parameters request, to
// list each sensor on the line and the numbers where more than one answered at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/link.h"
#include "sensor/sensor_number.h"

namespace lot5 {

inline constexpr const char* kScanCollision = "возможно, несколько датчиков с этим номером";
inline constexpr const char* kScanPortClosed = "Порт не открыт";
inline constexpr const char* kScanSearchRunning = "Идёт поиск № ДУ";
inline constexpr const char* kScanTableWrite = "Идёт запись таблицы в датчик";
inline constexpr const char* kScanBadRange = "Начальный номер больше конечного";
inline constexpr const char* kScanBusy = "Подождите окончания обмена";
inline constexpr const char* kScanPortFailed = "Поиск прерван: порт закрыт";

struct TScanRow {
  uint8_t Number = 0;
  bool Collision = false;        // the answer came back damaged
  TSensorParameters Parameters;  // when not a collision
};

class TBusScan : private ILinkEvents {
 public:
  struct TDeps {
    TLink& Link;
    ISerialPort& Port;
    // Makes the number the sensor number, saved as a number change saves it.
    std::function<void(uint8_t)> UseNumber;
    // A sensor or tank calibration is under way: the sensor must not change.
    std::function<bool()> CalibrationUnderWay;
  };
  explicit TBusScan(TDeps deps) : d_(std::move(deps)) { d_.Link.Subscribe(*this); }

  // Each number's share of the scan: the pause before the request and its time-out, as in
  // the number search.
  static int64_t ProbeMs();

  // Scans from..to; empty when it started, otherwise why it cannot.
  std::string Start(int from, int to);
  // Ends the scan once the number under test has had its time to answer.
  void Stop();
  // The port failed: the scan ends at once with what it really probed.
  void PortFailed();
  // The last scan ended because the port failed.
  bool CutByPort() const { return cutByPort_; }
  // The last number that had its whole time to answer; -1 when none did.
  int LastProbed() const { return lastProbed_; }
  bool Running() const { return phase_ == TPhase::Quieting || phase_ == TPhase::Scanning; }
  bool Stopping() const { return Running() && stopAsked_; }
  // Busy: scanning, or changing over to a chosen sensor.
  bool Busy() const { return phase_ != TPhase::Idle; }
  int First() const { return first_; }
  int Last() const { return last_; }
  // The number under test; -1 while the dialogue is being stopped.
  int Current() const { return phase_ == TPhase::Scanning ? current_ : -1; }
  int Percent() const;
  int64_t RemainingMs() const;
  const std::vector<TScanRow>& Rows() const { return rows_; }

  // The sensor of the row becomes the one the program works with; false when that cannot be
  // (a scan is running, or more than one sensor answers to the number).
  bool Choose(size_t row);

  // Called after every change of the state above.
  std::function<void()> OnChange;

 private:
  void ProbeDone(const TProbeResult& r) override;
  enum class TPhase { Idle, Quieting, Scanning, Switching };
  // The link's dialogue is under way (a request may be answered, readings may stream).
  bool DialogueUnderWay() const;
  void Finish();
  void Changed();

  TDeps d_;
  TPhase phase_ = TPhase::Idle;
  bool stopAsked_ = false;
  bool cutByPort_ = false;
  int lastProbed_ = -1;
  int first_ = kFirstSensorNumber, last_ = kLastSensorNumber, current_ = kFirstSensorNumber;
  uint8_t chosen_ = 0;
  std::vector<TScanRow> rows_;
};

}  // namespace lot5
