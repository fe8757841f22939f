// The tank calibration's assistant beside the tank tab: the level's trend over the last two
// minutes, the steady sign, the points taken by themselves ("Автоприем точек") and the
// suspicious steps of the table on screen. It hears the link's readings for itself and takes a
// point only through the tank procedure's own "Принять".
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/link.h"
#include "platform/platform.h"
#include "sensor/sensor_status.h"
#include "tank/procedure.h"
#include "tank/steady_level.h"
#include "tank/suspicious_steps.h"
#include "tank/table_model.h"
#include "view/views.h"

namespace lot5 {

inline constexpr int kTrendSpanMs = 120000;
inline constexpr int kRiseCodesMin = 2, kRiseCodesMax = 2000;

// R: the rise above the last point's code that counts as a pour, for a code range of that many
// codes (about 1 % of it; a portion of 1/20 of the tank is about 5 %).
int DefaultRiseCodes(int codeRange);

// The assistant's remembered choices; a value never set is not written and its default holds.
struct TAssistantSettings {
  std::optional<bool> AutoAccept, Sound, Speech;
  std::optional<int> WindowS, Band, RiseCodes;
  bool operator==(const TAssistantSettings&) const = default;
};

struct TTrendSample {
  int64_t Ms;
  int Code;
  int Frequency;
};

struct TTakenPoint {
  int64_t Ms;
  int Code;
  size_t Row;
  int Number;
  int Volume;
  bool Automatic;
};

// What the exchange log says of a point taken by itself.
std::string AutoPointLogText(const TTakenPoint& p, int frequency);

class TTankAssistant : private ILinkEvents {
 public:
  struct TDeps {
    TLink& Link;
    IClock& Clock;
    const TSensorValues& Sensor;
    TTankTableModel& Model;
    TTankTab& Tab;
    TTankProcedure& Procedure;
    // A box or dialog of the program is open.
    std::function<bool()> BoxOpen;
    // An event for the exchange log.
    std::function<void(const std::string&)> Log;
    // Keeps the choices for the next run.
    std::function<void(const TAssistantSettings&)> Remember;
  };
  explicit TTankAssistant(TDeps deps);
  ~TTankAssistant();
  TTankAssistant(const TTankAssistant&) = delete;
  TTankAssistant& operator=(const TTankAssistant&) = delete;

  // The choices read from the settings file, without writing them back.
  void Restore(const TAssistantSettings& s);
  const TAssistantSettings& Settings() const { return settings_; }

  // Readings of the last 120 s.
  const std::deque<TTrendSample>& Trend() const { return trend_; }
  // Points taken in this calibration, by hand or by itself, in table order.
  const std::vector<TTakenPoint>& Taken() const { return taken_; }
  TSteadyVerdict Steady() const;
  std::string SteadyText() const { return lot5::SteadyText(Steady()); }
  // What the assistant waits for: "Ожидание налива", "Ожидание успокоения", ...
  std::string StateText() const;

  int Band() const;
  int WindowS() const;
  int RiseCodes() const;
  void SetBand(int codes);
  void SetWindowS(int seconds);
  void SetRiseCodes(int codes);
  bool AutoAccept() const { return settings_.AutoAccept.value_or(false); }
  void SetAutoAccept(bool on);
  bool Sound() const { return settings_.Sound.value_or(true); }
  void SetSound(bool on);
  bool Speech() const { return settings_.Speech.value_or(true); }
  void SetSpeech(bool on);

  // The point "Принять" would take now: its number and volume.
  int NextPointNumber() const;
  int NextVolume() const;
  // The suspicious steps of the table on screen.
  const std::vector<TSuspiciousStep>& Suspicious() const { return suspicious_; }
  // Every point taken, by hand or by itself; the window sounds and speaks it.
  std::function<void(const TTakenPoint&)> OnPointTaken;
  // Grows whenever anything above changes, so views refresh.
  uint64_t Changes() const { return changes_; }

 private:
  void ReadingReceived(const TSensorReading& r, bool streamed) override;
  void ParametersDecoded(const TSensorParameters&) override;
  void LinkLost(const std::string&) override { Interrupted(); }
  void NotFound() override { Interrupted(); }
  void Interrupted();
  void TableChanged();
  void TryTake();
  // Why no point may be taken now; empty when one may (the steady sign aside).
  std::string Hold() const;
  int CodeRange() const;
  void Store();

  TDeps d_;
  int watch_ = 0;
  TAssistantSettings settings_;
  TSteadyDetector detector_;
  std::deque<TTrendSample> trend_;
  std::vector<TTakenPoint> taken_;
  std::vector<TSuspiciousStep> suspicious_;
  uint64_t changes_ = 0;
  // The rows as last seen, to tell a point taken from a deletion, an edit or a new table.
  std::vector<TTankPoint> rows_;
  // A pour is a rise of R above this code: the last point's, or the level at a deletion or a
  // load, so that only a new pour makes a new point.
  int reference_ = 0;
  bool pourSeen_ = false;
  // The steady band must hold since after the table's last change.
  int64_t changedMs_ = 0;
  // "Принять" refused the point it was asked for: no more tries until the table changes.
  bool refused_ = false;
  bool taking_ = false;
};

}  // namespace lot5
