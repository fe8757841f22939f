/*
 * Splits a console line into words, looks the first one up in a table of commands and runs that
 * entry's function on a simulator; the help text is built from the same table. Execute first deals
 * with the choice of sensor when several share the line, and points sim_ at the one addressed.
 * ExecuteOne and StateText work on sim_, so it has to be set before they run. A command function
 * only reports an outcome; ExecuteOne turns it into "ok", a "?" line or the false that ends the
 * program.
 */
#include "console.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

#include "console_keys.h"
#include "console_words.h"

namespace lot5::sim {

namespace {

// A negative Count stands for no limit and a negative Command for any command. Zero is tested
// first, so a fault that is off reads "off" whatever command it still names. {3, 12} gives "3
// more, command 12".
std::string CountText(const TCountedFault& f) {
  if (f.Count == 0) return "off";
  std::string s = f.Count < 0 ? "always" : std::to_string(f.Count) + " more";
  s += f.Command < 0 ? ", any command" : ", command " + std::to_string(f.Command);
  return s;
}

// One command line being run.
struct TCall {
  // Holds references only, to the arguments and members ExecuteOne works with, so it must not
  // outlive that call.
  const TConsole& Console;
  TSensorSimulator& Sim;
  const std::vector<std::string>& Words;
  std::ostream& Out;
  // Words[0] is the command itself, so arguments start at 1. A missing word reads as empty, which
  // spares the handlers a bounds check: ToNumber, ToInt and ToCommand refuse it, ToCount puts its
  // default there.
  std::string Arg(size_t i) const { return i < Words.size() ? Words[i] : std::string(); }
};

// What a command did: changed something (answered "ok"), printed its own answer, met an
// argument it cannot take, or asks to end the simulator.
enum class TOutcome { Ok, Shown, Bad, Quit };

enum class TGroup { Tank, Sensor, Faults, Other };

struct TGroupTitle {
  TGroup Group;
  const char* Title;
};

// The help follows this order. A group without a row here would have its commands run but never
// listed.
constexpr TGroupTitle kGroups[] = {
    {TGroup::Tank, "Tank:"},
    {TGroup::Sensor, "Sensor:"},
    {TGroup::Faults, "Faults (N: a count or \"always\"; CMD: a command code or \"any\"):"},
    {TGroup::Other, "Other:"},
};

struct TCommand {
  const char* Name;
  const char* Alias;  // another name it answers to, left out of the help; nullptr: none
  TGroup Group;
  // Must not be nullptr: MakeHelp reads its first character, and an empty string means no
  // arguments.
  const char* Args;  // what follows the name, as the help shows it
  const char* Help;  // lines after the first are indented under the first
  // A plain function pointer, so the lambdas in the table cannot capture anything and reach their
  // data through TCall.
  TOutcome (*Run)(TCall&);
};

// Answers the tank commands with the state after the change, and returns Shown so that no "ok"
// follows.
TOutcome TankNow(TCall& c) {
  const TReadingRecord r = c.Sim.CurrentReading();
  c.Out << "volume " << c.Sim.Tank.VolumeL << " l, level " << c.Sim.Tank.LevelMm() << " mm, F "
        << r.Frequency << ", level code " << r.LevelCode << "\n";
  return TOutcome::Shown;
}

// A tank command taking a number: pour, drain, volume, level.
template <void (TTankModel::*Change)(double)>
TOutcome ChangeTank(TCall& c) {
  // The method to call is a template argument, which makes each of the four commands a separate
  // plain function that fits TCommand::Run. The tank is left alone unless the whole word is a
  // number.
  double x;
  if (!ToNumber(c.Arg(1), x)) return TOutcome::Bad;
  (c.Sim.Tank.*Change)(x);
  return TankNow(c);
}

TOutcome ShowTable(TCall& c) {
  int i = 0;
  for (const auto& p : c.Sim.State.Table) {
    c.Out << ++i << ": F " << p.Frequency << ", volume " << p.Volume << ", slope " << p.Slope
          << "\n";
  }
  // The row counter doubles as the test for an empty table.
  if (i == 0) c.Out << "no table stored\n";
  return TOutcome::Shown;
}

// SetKey judges the key and the value together, so an unknown key and a bad value get the same "?"
// answer.
TOutcome Set(TCall& c) {
  return SetKey(c.Sim, c.Arg(1), c.Arg(2)) ? TOutcome::Ok : TOutcome::Bad;
}

// ignore and refuse: a command code, then a count defaulting to `fallback`.
template <TCountedFault TFaults::*Fault, int Fallback>
TOutcome CommandFault(TCall& c) {
  // The command code is required here, unlike in CountFault. "ignore 12" stores {-1, 12}, without
  // limit, while "refuse 12" stores {1, 12}, one time.
  int code, count;
  if (!ToCommand(c.Arg(1), code) || !ToCount(c.Arg(2), Fallback, count)) return TOutcome::Bad;
  // Assigned only after both words were read, so a rejected line leaves the earlier fault in
  // force.
  c.Sim.Faults.*Fault = {count, code};
  return TOutcome::Ok;
}

// bad-crc and misstore: a count defaulting to 1, then a command code defaulting to any.
template <TCountedFault TFaults::*Fault>
TOutcome CountFault(TCall& c) {
  // The code stays -1, any command, unless a third word is there; it is tested for first because
  // ToCommand refuses a missing word. "bad-crc" stores {1, -1} and "bad-crc 2 12" stores {2, 12}.
  int count, code = -1;
  if (!ToCount(c.Arg(1), 1, count) || (c.Words.size() > 2 && !ToCommand(c.Arg(2), code))) {
    return TOutcome::Bad;
  }
  c.Sim.Faults.*Fault = {count, code};
  return TOutcome::Ok;
}

// ExecuteOne takes the first entry whose name or alias matches, and MakeHelp lists the entries of
// a group in this order. A new command needs nothing but an entry here.
const TCommand kCommands[] = {
    {"pour", nullptr, TGroup::Tank, "L", "pour L litres in (at the flow rate)",
     ChangeTank<&TTankModel::Pour>},
    {"drain", nullptr, TGroup::Tank, "L", "take L litres out", ChangeTank<&TTankModel::Drain>},
    {"volume", nullptr, TGroup::Tank, "L", "set the volume in litres",
     ChangeTank<&TTankModel::SetVolume>},
    {"level", nullptr, TGroup::Tank, "MM", "set the level in millimetres",
     ChangeTank<&TTankModel::SetLevel>},

    {"set", nullptr, TGroup::Sensor, "KEY VALUE",
     "address, version, pollmode, poll19 (on/off), id1, id2, id3, fmin, fmax,\n"
     "fempty, ffull, temp, range (0 1024, 1 2048, 2 4096), form (0 code,\n"
     "1 litres), averaging (12/25), uout (on/off), access-code,\n"
     "need-access (on/off), period MS, latency MS, noise HZ, fdry, fwet,\n"
     "probe MM, offset MM",
     Set},
    {"table", nullptr, TGroup::Sensor, "", "show the tank table stored in the sensor", ShowTable},

    {"silent", nullptr, TGroup::Faults, "on|off", "send nothing (requests are still heard)",
     [](TCall& c) {
       bool on;
       if (!OnOff(c.Arg(1), on)) return TOutcome::Bad;
       c.Sim.Faults.Silent = on;
       // Both "on" and "off" cancel a countdown begun by silent-after; otherwise it could still
       // run out after "silent off".
       c.Sim.Faults.SilentAfterFrames = -1;
       return TOutcome::Ok;
     }},
    {"silent-after", nullptr, TGroup::Faults, "N", "send N more frames, then fall silent",
     [](TCall& c) {
       long n;
       if (!ToInt(c.Arg(1), n) || n < 0) return TOutcome::Bad;
       c.Sim.Faults.SilentAfterFrames = static_cast<int>(n);
       return TOutcome::Ok;
     }},
    {"ignore", nullptr, TGroup::Faults, "CMD [N]", "leave requests unanswered (default always)",
     CommandFault<&TFaults::IgnoreRequests, -1>},
    {"refuse", nullptr, TGroup::Faults, "CMD [N]", "refuse with status 1 (default 1 time)",
     CommandFault<&TFaults::Refuse, 1>},
    {"bad-crc", nullptr, TGroup::Faults, "[N] [CMD]",
     "damage the checksum of answers (default 1, any)", CountFault<&TFaults::BadChecksum>},
    {"bad-level", nullptr, TGroup::Faults, "[N]",
     "readings with a level code of 16384 or more (default 1)",
     [](TCall& c) {
       int count;
       if (!ToCount(c.Arg(1), 1, count)) return TOutcome::Bad;
       // The command is fixed at 7, so only a count is read from the line.
       c.Sim.Faults.BadLevel = {count, 7};
       return TOutcome::Ok;
     }},
    {"misstore", nullptr, TGroup::Faults, "[N] [CMD]",
     "acknowledge F1/F2 writes (12, 11) but store the value plus 1\n(default 1, any)",
     CountFault<&TFaults::MisStore>},
    {"garbage", nullptr, TGroup::Faults, "N", "N noise bytes before every frame (0: off)",
     [](TCall& c) {
       long n;
       if (!ToInt(c.Arg(1), n) || n < 0 || n > 64) return TOutcome::Bad;
       c.Sim.Faults.GarbageBytes = static_cast<int>(n);
       return TOutcome::Ok;
     }},
    {"split", nullptr, TGroup::Faults, "N [GAPMS]", "every frame in N pieces, GAPMS apart (1: off)",
     [](TCall& c) {
       long n;
       // Without a third word the gap goes back to 0, even if an earlier split had set one. "split
       // 3 1.5" stores 3 pieces and 1500 microseconds.
       double gapMs = 0;
       if (!ToInt(c.Arg(1), n) || n < 1) return TOutcome::Bad;
       if (c.Words.size() > 2 && (!ToNumber(c.Arg(2), gapMs) || gapMs < 0)) return TOutcome::Bad;
       c.Sim.Faults.SplitPieces = static_cast<int>(n);
       c.Sim.Faults.SplitGapUs = static_cast<int64_t>(gapMs * 1000);
       return TOutcome::Ok;
     }},
    {"from", nullptr, TGroup::Faults, "ADDR|off", "answer from another address",
     [](TCall& c) {
       long n;
       if (c.Arg(1) == "off") {
         // The whole range 0..255 is taken by addresses, so -1 marks the sensor's own address.
         c.Sim.Faults.ForeignAddress = -1;
       } else if (ToInt(c.Arg(1), n) && n >= 0 && n <= 255) {
         c.Sim.Faults.ForeignAddress = static_cast<int>(n);
       } else {
         return TOutcome::Bad;
       }
       return TOutcome::Ok;
     }},
    {"late", nullptr, TGroup::Faults, "CMD MS[..MAX]|off",
     "answer CMD after MS, or after a random latency in MS..MAX\n(off: the line's own latency)",
     [](TCall& c) {
       // Only the exact two-word form switches it off. "late off 5" goes on to the parsing below
       // and is refused there, as "off" is no command code.
       if (c.Arg(1) == "off" && c.Words.size() == 2) {
         c.Sim.Faults.Late = {};
         return TOutcome::Ok;
       }
       // Filled as a local first, so a good command followed by a bad latency does not leave the
       // fault half changed. "late 7 2..5" gives command 7 with 2000..5000 microseconds.
       TLateAnswers late;
       if (c.Words.size() != 3 || !ToCommand(c.Arg(1), late.Command) ||
           !ToLatencyRange(c.Arg(2), late.MinUs, late.MaxUs)) {
         return TOutcome::Bad;
       }
       c.Sim.Faults.Late = late;
       return TOutcome::Ok;
     }},
    {"damage", nullptr, TGroup::Faults, "PERCENT [CMD]",
     "damage the checksum of each frame with this probability\n(default any, 0: off)",
     [](TCall& c) {
       double share;
       int code = -1;
       if (!ToShare(c.Arg(1), share) || (c.Words.size() > 2 && !ToCommand(c.Arg(2), code))) {
         return TOutcome::Bad;
       }
       // Kept as a share, not a percentage: "damage 25" stores 0.25 and command -1, any.
       c.Sim.Faults.DamagedShare = share;
       c.Sim.Faults.DamagedCommand = code;
       return TOutcome::Ok;
     }},
    {"seed", nullptr, TGroup::Faults, "N", "start the draws of late and damage afresh from N",
     [](TCall& c) {
       long n;
       if (!ToInt(c.Arg(1), n) || n < 0) return TOutcome::Bad;
       c.Sim.Faults.Random = static_cast<uint64_t>(n);
       return TOutcome::Ok;
     }},
    {"clear", nullptr, TGroup::Faults, "", "all faults off",
     [](TCall& c) {
       // Replaces the whole structure, so the state set by "seed" returns to its default too, and
       // a latency range given by the --latency option, which is kept in Faults.Late, is dropped.
       c.Sim.Faults = TFaults{};
       return TOutcome::Ok;
     }},

    {"state", "show", TGroup::Other, "", "show the sensor, the tank and the faults",
     [](TCall& c) {
       // Execute has pointed the console's sim_ at the same simulator as c.Sim, so this text
       // describes the sensor the line is addressed to.
       c.Out << c.Console.StateText();
       return TOutcome::Shown;
     }},
    {"help", "?", TGroup::Other, "", "this text",
     [](TCall& c) {
       c.Out << TConsole::HelpText();
       return TOutcome::Shown;
     }},
    {"quit", "exit", TGroup::Other, "", "end the simulator", [](TCall&) { return TOutcome::Quit; }},
};

// The help: each group's title, then its commands' usage in a column of 20 and their help.
std::string MakeHelp() {
  constexpr size_t kUsageWidth = 20;
  // The margin of 2 and the column of 20, so continuation lines start at column 22 under the first
  // line of help.
  const std::string indent(2 + kUsageWidth, ' ');
  std::string out;
  for (const TGroupTitle& g : kGroups) {
    out += g.Title;
    out += '\n';
    for (const TCommand& c : kCommands) {
      if (c.Group != g.Group) continue;
      std::string usage = *c.Args ? std::string(c.Name) + " " + c.Args : c.Name;
      // Pads the usage to the column but keeps at least one space after a longer one. "late CMD
      // MS[..MAX]|off" has 22 characters and becomes 23, so its help begins 3 columns further
      // right.
      usage.resize(std::max(kUsageWidth, usage.size() + 1), ' ');
      out += "  " + usage;
      // Copies the help piece by piece: each line break is followed by the indent, and the piece
      // without a break ends the entry.
      for (const char* h = c.Help;;) {
        const char* nl = std::strchr(h, '\n');
        if (!nl) {
          out.append(h).append("\n");
          break;
        }
        out.append(h, nl).append("\n").append(indent);
        h = nl + 1;
      }
    }
  }
  return out;
}

}  // namespace

const char* TConsole::HelpText() {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid.
  static const std::string text = MakeHelp();
  return text.c_str();
}

std::string TConsole::StateText() const {
  const TSensorState& s = sim_->State;
  const TFaults& f = sim_->Faults;
  const TReadingRecord r = sim_->CurrentReading();
  std::ostringstream o;
  // One-byte fields are cast to int because the stream would print them as characters: number 65
  // would show as "A". The range is 1024 shifted by its index, 0 to 1024 and 2 to 4096; the index
  // is capped at 2 for the shift, so 3 prints "4096 (invalid)".
  o << "sensor: number " << int(s.Address) << ", id " << int(s.Id1) << " " << int(s.Id2) << " "
    << s.Id3 << ", version " << int(s.Version) << ", poll mode " << int(s.PollMode) << ", form "
    << (s.OutputForm ? "litres" : "code") << ", range " << (1024 << std::min<int>(s.CodeRange, 2))
    << (s.CodeRange > 2 ? " (invalid)" : "") << ", averaging " << (s.LongAveraging ? 25 : 12)
    << " s, Uout " << (s.UoutOff ? "off" : "on") << ", access code " << int(s.AccessCode)
    << (s.WritesNeedAccess ? "" : " (not needed)") << "\n"
    << "        F min " << s.FMin << ", F max " << s.FMax << ", F empty " << s.FEmpty << ", F full "
    << s.FFull << ", temperature " << int(s.Temperature) << ", table " << s.Table.size() << " rows"
    << (s.TableWriteOpen ? " (being written)" : "") << "\n"
    << "        streaming " << (sim_->Streaming() ? "yes" : "no") << ", period "
    << sim_->Timing.StreamPeriodUs / 1000 << " ms; reading now: F " << r.Frequency << ", level "
    << r.LevelCode << "\n"
    << "tank:   " << sim_->Tank.Describe() << "\n"
    << "faults: silent " << (f.Silent ? "on" : "off");
  // A negative value means no countdown is running, while 0 is a real one and is shown.
  if (f.SilentAfterFrames >= 0) o << " (after " << f.SilentAfterFrames << " frames)";
  o << "; ignore " << CountText(f.IgnoreRequests) << "; refuse " << CountText(f.Refuse)
    << "; bad crc " << CountText(f.BadChecksum) << "; bad level " << CountText(f.BadLevel)
    << "; misstore " << CountText(f.MisStore) << "; garbage " << f.GarbageBytes << "; split "
    << f.SplitPieces << " / " << f.SplitGapUs / 1000 << " ms; from "
    << (f.ForeignAddress < 0 ? std::string("own address") : std::to_string(f.ForeignAddress))
    << "; late ";
  // A negative minimum marks the fault as off, since 0 is a latency that can be asked for.
  if (f.Late.MinUs < 0) {
    o << "off";
  } else {
    // Divided by 1000.0 to keep fractions: 1500 microseconds print as 1.5. The maximum appears
    // only when it differs, so "late 7 2" reads "2 ms, command 7".
    o << f.Late.MinUs / 1000.0;
    if (f.Late.MaxUs > f.Late.MinUs) o << ".." << f.Late.MaxUs / 1000.0;
    o << " ms, " << (f.Late.Command < 0 ? "any command" : "command " + std::to_string(f.Late.Command));
  }
  o << "; damage " << f.DamagedShare * 100 << " %";
  if (f.DamagedShare > 0) {
    o << (f.DamagedCommand < 0 ? ", any command" : ", command " + std::to_string(f.DamagedCommand));
  }
  o << "\n";
  return o.str();
}

const char* TConsole::BusHelpText() {
  return "Sensors on the line:\n"
         "  sensors             list the sensors\n"
         "  sensor K|all        the commands that follow go to the K-th sensor, or to all\n";
}

// The choice holds for the lines that follow until the next "sensor" command. Sensors count from 1
// for the user and from 0 in selected_, so "sensor 3" stores 2. A refused word keeps the earlier
// choice.
bool TConsole::SelectSensor(const std::vector<std::string>& w) {
  if (w.size() != 2) return false;
  if (w[1] == "all") {
    selected_ = -1;
    return true;
  }
  long k;
  if (!ToInt(w[1], k) || k < 1 || k > static_cast<long>(sensors_.size())) return false;
  selected_ = static_cast<int>(k - 1);
  return true;
}

bool TConsole::Execute(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string word; in >> word;) w.push_back(word);
  // Blank lines and lines starting with # are passed over without an answer. They return true,
  // because false is kept for quitting.
  if (w.empty() || w[0][0] == '#') return true;
  // With a single sensor the words "sensor" and "sensors" are not known here, so they fall to
  // ExecuteOne and get its "?" answer.
  if (sensors_.size() > 1) {
    if (w[0] == "sensor") {
      if (SelectSensor(w)) {
        out_ << "ok\n";
      } else {
        out_ << "? " << line << "   (sensor 1.." << sensors_.size() << " or all)\n";
      }
      return true;
    }
    if (w[0] == "sensors") {
      for (size_t i = 0; i < sensors_.size(); ++i) {
        const TSensorState& s = sensors_[i]->State;
        out_ << "sensor " << i + 1 << ": number " << int(s.Address) << ", id " << int(s.Id1) << " "
             << int(s.Id2) << " " << s.Id3 << (selected_ < 0 || selected_ == int(i) ? " *" : "")
             << "\n";
      }
      return true;
    }
    // Does not return: the general help follows from the table.
    if (w[0] == "help" || w[0] == "?") out_ << BusHelpText();
    if (selected_ < 0) {
      bool goOn = true;
      for (size_t i = 0; i < sensors_.size(); ++i) {
        sim_ = sensors_[i];
        out_ << "sensor " << i + 1 << ": ";
        // ExecuteOne stands before && so that it runs for each sensor even after one has returned
        // false. Swapped, a quit at the first sensor would skip the others.
        goOn = ExecuteOne(w, line) && goOn;
        // The help is the same for every sensor, so one printing is enough.
        if (w[0] == "help" || w[0] == "?") break;
      }
      return goOn;
    }
    // Set again for each line, because a line sent to all leaves sim_ at the last sensor reached.
    sim_ = sensors_[static_cast<size_t>(selected_)];
  }
  return ExecuteOne(w, line);
}

// Needs sim_ to point at the target already. The original line is passed along only to be echoed
// in the "?" answer.
bool TConsole::ExecuteOne(const std::vector<std::string>& w, const std::string& line) {
  const TCommand* command = nullptr;
  for (const TCommand& c : kCommands) {
    if (w[0] == c.Name || (c.Alias && w[0] == c.Alias)) {
      command = &c;
      break;
    }
  }
  TCall call{*this, *sim_, w, out_};
  // An unknown name is treated as a bad argument, so both end in the same answer and the console
  // goes on.
  switch (command ? command->Run(call) : TOutcome::Bad) {
    case TOutcome::Ok:
      out_ << "ok\n";
      return true;
    case TOutcome::Shown:
      return true;
    case TOutcome::Bad:
      out_ << "? " << line << "   (type help)\n";
      return true;
    case TOutcome::Quit:
      return false;
  }
  return true;
}

// The number of dimensions must fit the kind: three for a box, two for a cylinder, all above zero.
// "hcyl:600,1200" sets a diameter of 600 and a length of 1200. The tank is not touched until kind
// and count agree.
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
  // The tank keeps its litres, but they are set again now that the new shape is in place; done
  // earlier, SetVolume would still see the old dimensions.
  tank.SetVolume(tank.VolumeL);
  return true;
}

}  // namespace lot5::sim
