/*
 * Carries out "set KEY VALUE": SetKey reads the value once in each form into a TValue, finds the
 * key in kSetKeys and lets that entry's setter check and store it. A setter picks the form it
 * needs and writes to the simulator only when the value passes, so a refused value changes
 * nothing.
 */
#include "console_keys.h"

#include "console_words.h"

namespace lot5::sim {

namespace {

// The value of "set KEY VALUE", read every way a key may want it.
struct TValue {
  std::string Text;
  bool IsInt = false;
  long N = 0;
  bool IsNum = false;
  double X = 0;
};

template <typename T>
bool SetInt(T& field, const TValue& v, long lo, long hi) {
  // The range is tested on the long before the cast, so 256 for a field limited to 255 is refused,
  // not cut down to fit.
  if (!v.IsInt || v.N < lo || v.N > hi) return false;
  field = static_cast<T>(v.N);
  return true;
}

// A key of the sensor's state taking an integer in lo..hi.
template <auto Field, long Lo, long Hi>
bool StateInt(TSensorSimulator& s, const TValue& v) {
  // The member pointer is an auto parameter, so fields of different integer types share this one
  // setter.
  return SetInt(s.State.*Field, v, Lo, Hi);
}

// A key of the sensor's state taking on or off.
template <bool TSensorState::*Field>
bool StateFlag(TSensorSimulator& s, const TValue& v) {
  // OnOff writes straight into the state, and does so only for a word it knows.
  return OnOff(v.Text, s.State.*Field);
}

struct TSetKey {
  const char* Name;
  bool (*Set)(TSensorSimulator&, const TValue&);
};

// Integer keys carry their range as template arguments; keys with a rule or unit of their own have
// a lambda. The range key goes up to 3, one above the codes in the help, and StateText marks that
// one invalid.
const TSetKey kSetKeys[] = {
    {"address", StateInt<&TSensorState::Address, 0, 255>},
    {"version", StateInt<&TSensorState::Version, 0, 127>},
    {"pollmode", StateInt<&TSensorState::PollMode, 0, 255>},
    {"poll19", StateFlag<&TSensorState::Command19SetsPollMode>},
    {"id1", StateInt<&TSensorState::Id1, 0, 255>},
    {"id2", StateInt<&TSensorState::Id2, 0, 255>},
    {"id3", StateInt<&TSensorState::Id3, 0, 65535>},
    {"fmin", StateInt<&TSensorState::FMin, 0, 65535>},
    {"fmax", StateInt<&TSensorState::FMax, 0, 65535>},
    {"fempty", StateInt<&TSensorState::FEmpty, 0, 65535>},
    {"ffull", StateInt<&TSensorState::FFull, 0, 65535>},
    {"temp", StateInt<&TSensorState::Temperature, -128, 127>},
    {"range", StateInt<&TSensorState::CodeRange, 0, 3>},
    {"form", StateInt<&TSensorState::OutputForm, 0, 1>},
    {"averaging",
     [](TSensorSimulator& s, const TValue& v) {
       if (!v.IsInt || (v.N != 12 && v.N != 25)) return false;
       s.State.LongAveraging = v.N == 25;
       return true;
     }},
    {"uout",
     [](TSensorSimulator& s, const TValue& v) {
       bool on;
       if (!OnOff(v.Text, on)) return false;
       // The state keeps the opposite sense, so the switch is turned round: "uout on" stores
       // false.
       s.State.UoutOff = !on;
       return true;
     }},
    {"access-code", StateInt<&TSensorState::AccessCode, 0, 255>},
    {"need-access", StateFlag<&TSensorState::WritesNeedAccess>},
    {"period",
     [](TSensorSimulator& s, const TValue& v) {
       if (!v.IsNum || v.X < 1) return false;
       // Given in milliseconds and kept in microseconds: 125 becomes 125000.
       s.Timing.StreamPeriodUs = static_cast<int64_t>(v.X * 1000);
       return true;
     }},
    {"latency",
     [](TSensorSimulator& s, const TValue& v) {
       if (!v.IsNum || v.X < 0) return false;
       // Fractions survive the change of unit: 1.5 ms is stored as 1500 us. Unlike the period, 0
       // is accepted.
       s.Timing.AnswerLatencyUs = static_cast<int64_t>(v.X * 1000);
       return true;
     }},
    {"noise",
     [](TSensorSimulator& s, const TValue& v) {
       if (!v.IsNum || v.X < 0) return false;
       s.Tank.NoiseHz = v.X;
       return true;
     }},
    {"fdry",
     [](TSensorSimulator& s, const TValue& v) {
       if (!v.IsNum) return false;
       s.Tank.FDry = v.X;
       return true;
     }},
    {"fwet",
     [](TSensorSimulator& s, const TValue& v) {
       if (!v.IsNum) return false;
       s.Tank.FWet = v.X;
       return true;
     }},
    {"probe",
     [](TSensorSimulator& s, const TValue& v) {
       if (!v.IsNum || v.X <= 0) return false;
       s.Tank.SensorLengthMm = v.X;
       return true;
     }},
    {"offset",
     [](TSensorSimulator& s, const TValue& v) {
       if (!v.IsNum || v.X < 0) return false;
       s.Tank.SensorOffsetMm = v.X;
       return true;
     }},
};

}  // namespace

bool SetKey(TSensorSimulator& sim, const std::string& key, const std::string& value) {
  TValue v;
  v.Text = value;
  // A missing value is an empty string: neither reading succeeds, and no setter takes it.
  v.IsInt = ToInt(v.Text, v.N);
  // ToNumber goes first because it fills X; the integer reading then replaces it. "010" is 10 to
  // strtod but 8 to strtol, and ends as 8 in both N and X.
  v.IsNum = ToNumber(v.Text, v.X) || v.IsInt;
  // Octal and hexadecimal integers read as strtol reads them.
  if (v.IsInt) v.X = static_cast<double>(v.N);
  for (const TSetKey& k : kSetKeys) {
    if (key == k.Name) return k.Set(sim, v);
  }
  return false;
}

}  // namespace lot5::sim
