#include "console.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace lot5::sim {

namespace {

bool ToNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

bool ToInt(const std::string& s, long& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 0);
  return end && *end == '\0';
}

// "always" or a number; a missing word gives `fallback`.
bool ToCount(const std::string& s, int fallback, int& v) {
  if (s.empty()) {
    v = fallback;
    return true;
  }
  if (s == "always") {
    v = -1;
    return true;
  }
  long n;
  if (!ToInt(s, n) || n < -1) return false;
  v = static_cast<int>(n);
  return true;
}

bool ToCommand(const std::string& s, int& v) {
  if (s == "any") {
    v = -1;
    return true;
  }
  long n;
  if (!ToInt(s, n) || n < 0 || n > 255) return false;
  v = static_cast<int>(n);
  return true;
}

bool OnOff(const std::string& s, bool& v) {
  if (s == "on" || s == "1" || s == "yes") {
    v = true;
    return true;
  }
  if (s == "off" || s == "0" || s == "no") {
    v = false;
    return true;
  }
  return false;
}

std::string CountText(const TCountedFault& f) {
  if (f.Count == 0) return "off";
  std::string s = f.Count < 0 ? "always" : std::to_string(f.Count) + " more";
  s += f.Command < 0 ? ", any command" : ", command " + std::to_string(f.Command);
  return s;
}

}  // namespace

const char* TConsole::HelpText() {
  return R"(Tank:
  pour L              add L litres
  drain L             take L litres out
  volume L            set the volume in litres
  level MM            set the level in millimetres
Sensor:
  set KEY VALUE       address, version, pollmode, poll19 (on/off), id1, id2, id3, fmin, fmax,
                      fempty, ffull, temp, range (0 1024, 1 2048, 2 4096), form (0 code,
                      1 litres), averaging (12/25), uout (on/off), access-code,
                      need-access (on/off), period MS, latency MS, noise HZ, fdry, fwet,
                      probe MM, offset MM
  table               show the tank table stored in the sensor
Faults (N: a count or "always"; CMD: a command code or "any"):
  silent on|off       send nothing (requests are still heard)
  silent-after N      send N more frames, then fall silent
  ignore CMD [N]      leave requests unanswered (default always)
  refuse CMD [N]      refuse with status 1 (default 1 time)
  bad-crc [N] [CMD]   damage the checksum of answers (default 1, any)
  bad-level [N]       readings with a level code of 16384 or more (default 1)
  misstore [N] [CMD]  acknowledge F1/F2 writes (12, 11) but store the value plus 1
                      (default 1, any)
  garbage N           N noise bytes before every frame (0: off)
  split N [GAPMS]     every frame in N pieces, GAPMS apart (1: off)
  from ADDR|off       answer from another address
  clear               all faults off
Other:
  state               show the sensor, the tank and the faults
  help                this text
  quit                end the simulator
)";
}

std::string TConsole::StateText() const {
  const TSensorState& s = sim_.State;
  const TFaults& f = sim_.Faults;
  const TReadingRecord r = sim_.CurrentReading();
  std::ostringstream o;
  o << "sensor: number " << int(s.Address) << ", id " << int(s.Id1) << " " << int(s.Id2) << " "
    << s.Id3 << ", version " << int(s.Version) << ", poll mode " << int(s.PollMode) << ", form "
    << (s.OutputForm ? "litres" : "code") << ", range " << (1024 << std::min<int>(s.CodeRange, 2))
    << (s.CodeRange > 2 ? " (invalid)" : "") << ", averaging " << (s.LongAveraging ? 25 : 12)
    << " s, Uout " << (s.UoutOff ? "off" : "on") << ", access code " << int(s.AccessCode)
    << (s.WritesNeedAccess ? "" : " (not needed)") << "\n"
    << "        F min " << s.FMin << ", F max " << s.FMax << ", F empty " << s.FEmpty << ", F full "
    << s.FFull << ", temperature " << int(s.Temperature) << ", table " << s.Table.size() << " rows"
    << (s.TableWriteOpen ? " (being written)" : "") << "\n"
    << "        streaming " << (sim_.Streaming() ? "yes" : "no") << ", period "
    << sim_.Timing.StreamPeriodUs / 1000 << " ms; reading now: F " << r.Frequency << ", level "
    << r.LevelCode << "\n"
    << "tank:   " << sim_.Tank.Describe() << "\n"
    << "faults: silent " << (f.Silent ? "on" : "off");
  if (f.SilentAfterFrames >= 0) o << " (after " << f.SilentAfterFrames << " frames)";
  o << "; ignore " << CountText(f.IgnoreRequests) << "; refuse " << CountText(f.Refuse)
    << "; bad crc " << CountText(f.BadChecksum) << "; bad level " << CountText(f.BadLevel)
    << "; misstore " << CountText(f.MisStore) << "; garbage " << f.GarbageBytes << "; split "
    << f.SplitPieces << " / " << f.SplitGapUs / 1000 << " ms; from "
    << (f.ForeignAddress < 0 ? std::string("own address") : std::to_string(f.ForeignAddress))
    << "\n";
  return o.str();
}

bool TConsole::Execute(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string word; in >> word;) w.push_back(word);
  if (w.empty() || w[0][0] == '#') return true;
  auto arg = [&](size_t i) { return i < w.size() ? w[i] : std::string(); };
  const std::string& cmd = w[0];
  TTankModel& tank = sim_.Tank;
  TFaults& f = sim_.Faults;
  double x;
  long n;
  int count, code;
  bool flag;
  auto bad = [&] {
    out_ << "? " << line << "   (type help)\n";
    return true;
  };
  auto tankNow = [&] {
    out_ << "volume " << tank.VolumeL << " l, level " << tank.LevelMm() << " mm, F "
         << sim_.CurrentReading().Frequency << ", level code " << sim_.CurrentReading().LevelCode
         << "\n";
    return true;
  };

  if (cmd == "quit" || cmd == "exit") return false;
  if (cmd == "help" || cmd == "?") {
    out_ << HelpText();
    return true;
  }
  if (cmd == "state" || cmd == "show") {
    out_ << StateText();
    return true;
  }
  if (cmd == "pour" || cmd == "drain" || cmd == "volume" || cmd == "level") {
    if (!ToNumber(arg(1), x)) return bad();
    if (cmd == "pour") tank.Pour(x);
    if (cmd == "drain") tank.Drain(x);
    if (cmd == "volume") tank.SetVolume(x);
    if (cmd == "level") tank.SetLevel(x);
    return tankNow();
  }
  if (cmd == "table") {
    int i = 0;
    for (const auto& p : sim_.State.Table) {
      out_ << ++i << ": F " << p.Frequency << ", volume " << p.Volume << ", slope " << p.Slope
           << "\n";
    }
    if (i == 0) out_ << "no table stored\n";
    return true;
  }
  if (cmd == "silent") {
    if (!OnOff(arg(1), flag)) return bad();
    f.Silent = flag;
    f.SilentAfterFrames = -1;
  } else if (cmd == "silent-after") {
    if (!ToInt(arg(1), n) || n < 0) return bad();
    f.SilentAfterFrames = static_cast<int>(n);
  } else if (cmd == "ignore" || cmd == "refuse") {
    if (!ToCommand(arg(1), code) || !ToCount(arg(2), cmd == "ignore" ? -1 : 1, count)) {
      return bad();
    }
    (cmd == "ignore" ? f.IgnoreRequests : f.Refuse) = {count, code};
  } else if (cmd == "bad-crc") {
    code = -1;
    if (!ToCount(arg(1), 1, count) || (w.size() > 2 && !ToCommand(arg(2), code))) return bad();
    f.BadChecksum = {count, code};
  } else if (cmd == "misstore") {
    code = -1;
    if (!ToCount(arg(1), 1, count) || (w.size() > 2 && !ToCommand(arg(2), code))) return bad();
    f.MisStore = {count, code};
  } else if (cmd == "bad-level") {
    if (!ToCount(arg(1), 1, count)) return bad();
    f.BadLevel = {count, 7};
  } else if (cmd == "garbage") {
    if (!ToInt(arg(1), n) || n < 0 || n > 64) return bad();
    f.GarbageBytes = static_cast<int>(n);
  } else if (cmd == "split") {
    if (!ToInt(arg(1), n) || n < 1) return bad();
    x = 0;
    if (w.size() > 2 && (!ToNumber(arg(2), x) || x < 0)) return bad();
    f.SplitPieces = static_cast<int>(n);
    f.SplitGapUs = static_cast<int64_t>(x * 1000);
  } else if (cmd == "from") {
    if (arg(1) == "off") {
      f.ForeignAddress = -1;
    } else if (ToInt(arg(1), n) && n >= 0 && n <= 255) {
      f.ForeignAddress = static_cast<int>(n);
    } else {
      return bad();
    }
  } else if (cmd == "clear") {
    f = TFaults{};
  } else if (cmd == "set") {
    TSensorState& s = sim_.State;
    const std::string key = arg(1), value = arg(2);
    const bool isInt = ToInt(value, n);
    const bool isNum = ToNumber(value, x) || isInt;
    if (isInt) x = static_cast<double>(n);
    auto u8 = [&](auto& field, long lo, long hi) {
      if (!isInt || n < lo || n > hi) return false;
      field = static_cast<std::remove_reference_t<decltype(field)>>(n);
      return true;
    };
    bool ok = true;
    if (key == "address")
      ok = u8(s.Address, 0, 255);
    else if (key == "version")
      ok = u8(s.Version, 0, 127);
    else if (key == "pollmode")
      ok = u8(s.PollMode, 0, 255);
    else if (key == "poll19")
      ok = OnOff(value, s.Command19SetsPollMode);
    else if (key == "id1")
      ok = u8(s.Id1, 0, 255);
    else if (key == "id2")
      ok = u8(s.Id2, 0, 255);
    else if (key == "id3")
      ok = u8(s.Id3, 0, 65535);
    else if (key == "fmin")
      ok = u8(s.FMin, 0, 65535);
    else if (key == "fmax")
      ok = u8(s.FMax, 0, 65535);
    else if (key == "fempty")
      ok = u8(s.FEmpty, 0, 65535);
    else if (key == "ffull")
      ok = u8(s.FFull, 0, 65535);
    else if (key == "temp")
      ok = u8(s.Temperature, -128, 127);
    else if (key == "range")
      ok = u8(s.CodeRange, 0, 3);
    else if (key == "form")
      ok = u8(s.OutputForm, 0, 1);
    else if (key == "averaging") {
      ok = isInt && (n == 12 || n == 25);
      if (ok) s.LongAveraging = n == 25;
    } else if (key == "uout") {
      ok = OnOff(value, flag);
      if (ok) s.UoutOff = !flag;
    } else if (key == "access-code")
      ok = u8(s.AccessCode, 0, 255);
    else if (key == "need-access")
      ok = OnOff(value, s.WritesNeedAccess);
    else if (key == "period" && isNum && x >= 1)
      sim_.Timing.StreamPeriodUs = static_cast<int64_t>(x * 1000);
    else if (key == "latency" && isNum && x >= 0)
      sim_.Timing.AnswerLatencyUs = static_cast<int64_t>(x * 1000);
    else if (key == "noise" && isNum && x >= 0)
      tank.NoiseHz = x;
    else if (key == "fdry" && isNum)
      tank.FDry = x;
    else if (key == "fwet" && isNum)
      tank.FWet = x;
    else if (key == "probe" && isNum && x > 0)
      tank.SensorLengthMm = x;
    else if (key == "offset" && isNum && x >= 0)
      tank.SensorOffsetMm = x;
    else
      ok = false;
    if (!ok) return bad();
  } else {
    return bad();
  }
  out_ << "ok\n";
  return true;
}

bool ParseTankShape(const std::string& text, TTankModel& tank) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::string kind = text.substr(0, colon);
  std::vector<double> dims;
  std::istringstream in(text.substr(colon + 1));
  for (std::string part; std::getline(in, part, ',');) {
    double v;
    if (!ToNumber(part, v) || v <= 0) return false;
    dims.push_back(v);
  }
  if (kind == "box" && dims.size() == 3) {
    tank.Shape = TTankShape::Box;
    tank.LengthMm = dims[0];
    tank.WidthMm = dims[1];
    tank.HeightMm = dims[2];
  } else if (kind == "hcyl" && dims.size() == 2) {
    tank.Shape = TTankShape::HorizontalCylinder;
    tank.DiameterMm = dims[0];
    tank.LengthMm = dims[1];
  } else if (kind == "vcyl" && dims.size() == 2) {
    tank.Shape = TTankShape::VerticalCylinder;
    tank.DiameterMm = dims[0];
    tank.HeightMm = dims[1];
  } else {
    return false;
  }
  tank.SetVolume(tank.VolumeL);
  return true;
}

}  // namespace lot5::sim
