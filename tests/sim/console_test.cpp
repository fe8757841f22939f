// The simulator's typed commands: what each prints, what it changes, and what it refuses.
#include "console.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace lot5::test {
namespace {

// The console needs no time: nothing scheduled ever runs.
class TIdleHost : public sim::ISimHost {
 public:
  // The callback is dropped, so the tests see just what a command changes or prints at once, not
  // what would follow later in simulated time.
  void At(int64_t, std::function<void()>) override {}
  // Frames are discarded as well: the checks read the console's text and the simulator's fields.
  void Output(const std::vector<uint8_t>&) override {}
};

// Console, simulator and host for one test case. The member order matters, because members are
// initialised as declared: Host must exist before Sim is built on it, and Sim and Out before
// Console takes them.
struct ConsoleBench {
  TIdleHost Host;
  sim::TSensorSimulator Sim{Host};
  std::ostringstream Out;
  sim::TConsole Console{Sim, Out};

  // Runs the line and returns what it printed.
  std::string Run(const std::string& line) {
    // Emptied before each line, so the result holds this line's text alone and not that of the
    // lines run earlier on the same bench.
    Out.str("");
    // Execute returns true for a refused line too; it is false when the simulator is to end. The
    // quit commands therefore cannot go through Run. The check is EXPECT because ASSERT does not
    // compile in a function that returns a value.
    EXPECT_TRUE(Console.Execute(line)) << line;
    return Out.str();
  }
};

// The answer to a line the console does not take: the line exactly as typed, with its spaces, then
// three spaces and the hint. "pour" gives "? pour   (type help)".
std::string Refused(const std::string& line) {
  return "? " + line + "   (type help)\n";
}

// Every field of the faults, so a command that touches the wrong one shows.
void ExpectSameFaults(const sim::TFaults& got, const sim::TFaults& want) {
  // Turns a counted fault into a pair, which has a ready comparison, so count and command are
  // checked together. In both places -1 is the open value: always for the count, any for the
  // command.
  auto counted = [](const sim::TCountedFault& f) { return std::pair{f.Count, f.Command}; };
  EXPECT_EQ(got.Silent, want.Silent);
  EXPECT_EQ(got.SilentAfterFrames, want.SilentAfterFrames);
  EXPECT_EQ(counted(got.IgnoreRequests), counted(want.IgnoreRequests));
  EXPECT_EQ(counted(got.Refuse), counted(want.Refuse));
  EXPECT_EQ(counted(got.BadChecksum), counted(want.BadChecksum));
  EXPECT_EQ(counted(got.BadLevel), counted(want.BadLevel));
  EXPECT_EQ(counted(got.MisStore), counted(want.MisStore));
  EXPECT_EQ(got.GarbageBytes, want.GarbageBytes);
  EXPECT_EQ(got.SplitPieces, want.SplitPieces);
  EXPECT_EQ(got.SplitGapUs, want.SplitGapUs);
  EXPECT_EQ(got.ForeignAddress, want.ForeignAddress);
  EXPECT_EQ(got.Late.Command, want.Late.Command);
  EXPECT_EQ(got.Late.MinUs, want.Late.MinUs);
  EXPECT_EQ(got.Late.MaxUs, want.Late.MaxUs);
  // Compared exactly, not within a tolerance, so the typed percentage has to come to the very
  // value the case writes.
  EXPECT_EQ(got.DamagedShare, want.DamagedShare);
  EXPECT_EQ(got.DamagedCommand, want.DamagedCommand);
  // The state of the random draws counts as well: a command that drew a number while being typed,
  // or reseeded unasked, would show here.
  EXPECT_EQ(got.Random, want.Random);
}

TEST(SimConsole, HelpListsEveryCommandUnderItsGroup) {
  const std::string help =
      "Tank:\n"
      "  pour L              pour L litres in (at the flow rate)\n"
      "  drain L             take L litres out\n"
      "  volume L            set the volume in litres\n"
      "  level MM            set the level in millimetres\n"
      "Sensor:\n"
      "  set KEY VALUE       address, version, pollmode, poll19 (on/off), id1, id2, id3, fmin, "
      "fmax,\n"
      "                      fempty, ffull, temp, range (0 1024, 1 2048, 2 4096), form (0 code,\n"
      "                      1 litres), averaging (12/25), uout (on/off), access-code,\n"
      "                      need-access (on/off), period MS, latency MS, noise HZ, fdry, fwet,\n"
      "                      probe MM, offset MM\n"
      "  table               show the tank table stored in the sensor\n"
      "Faults (N: a count or \"always\"; CMD: a command code or \"any\"):\n"
      "  silent on|off       send nothing (requests are still heard)\n"
      "  silent-after N      send N more frames, then fall silent\n"
      "  ignore CMD [N]      leave requests unanswered (default always)\n"
      "  refuse CMD [N]      refuse with status 1 (default 1 time)\n"
      "  bad-crc [N] [CMD]   damage the checksum of answers (default 1, any)\n"
      "  bad-level [N]       readings with a level code of 16384 or more (default 1)\n"
      "  misstore [N] [CMD]  acknowledge F1/F2 writes (12, 11) but store the value plus 1\n"
      "                      (default 1, any)\n"
      "  garbage N           N noise bytes before every frame (0: off)\n"
      "  split N [GAPMS]     every frame in N pieces, GAPMS apart (1: off)\n"
      "  from ADDR|off       answer from another address\n"
      "  late CMD MS[..MAX]|off answer CMD after MS, or after a random latency in MS..MAX\n"
      "                      (off: the line's own latency)\n"
      "  damage PERCENT [CMD] damage the checksum of each frame with this probability\n"
      "                      (default any, 0: off)\n"
      "  seed N              start the draws of late and damage afresh from N\n"
      "  clear               all faults off\n"
      "Other:\n"
      "  state               show the sensor, the tank and the faults\n"
      "  help                this text\n"
      "  quit                end the simulator\n";
  // The text is compared as a whole, so any change to a command, a default or the column spacing
  // in the help has to be made in the expected text too.
  EXPECT_EQ(sim::TConsole::HelpText(), help);
  ConsoleBench b;
  EXPECT_EQ(b.Run("help"), help);
  EXPECT_EQ(b.Run("?"), help);
}

// Blank lines and lines starting with # are accepted silently, while an unknown name, a missing
// argument or a number with trailing letters is refused with the line echoed.
TEST(SimConsole, OtherLinesAnswerAsBefore) {
  struct Case {
    const char* Line;
    std::string Printed;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"# pour 10", ""},
      {"#", ""},
      {"bogus 1", Refused("bogus 1")},
      {"Pour 10", Refused("Pour 10")},  // names are case-sensitive
      {"pour", Refused("pour")},
      {"  pour   ten  ", Refused("  pour   ten  ")},  // the line as typed
      {"drain 1x", Refused("drain 1x")},
      {"table", "no table stored\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    // A new bench for each line, so the cases do not depend on their order.
    ConsoleBench b;
    EXPECT_EQ(b.Run(c.Line), c.Printed);
  }

  // From here one bench is shared, and each check builds on the state the earlier lines left.
  ConsoleBench b;
  // 300 l in the 1000 x 500 mm box: 600 mm, 0.6 of the probe, 28000 - 0.6 x 20000 Hz. The
  // level code's rounding belongs to the tank model; the text up to it is checked.
  const std::string tankNow = "volume 300 l, level 600 mm, F 16000, level code ";
  // Cut to the length of the expected text before comparing. The volume is there at once, although
  // the host runs nothing that is scheduled.
  EXPECT_EQ(b.Run("pour 300").substr(0, tankNow.size()), tankNow);
  // Each row is printed in the order of its fields, with numbering from 1.
  b.Sim.State.Table = {{30000, 0, 6554}, {29900, 10, 6554}};
  EXPECT_EQ(b.Run("table"),
            "1: F 30000, volume 0, slope 6554\n2: F 29900, volume 10, slope 6554\n");
  // Compared with the console's own text, so this fixes that both names print the state, not how
  // the state is worded.
  EXPECT_EQ(b.Run("show"), b.Console.StateText());
  EXPECT_EQ(b.Run("state"), b.Console.StateText());
  // Execute is called directly because it must return false here. Words after quit do not stop it
  // from working.
  for (const char* quit : {"quit", "exit", "quit now"}) {
    // Without this the state text printed above would still be in the stream and fail the check
    // for no output.
    b.Out.str("");
    EXPECT_FALSE(b.Console.Execute(quit)) << quit;
    EXPECT_EQ(b.Out.str(), "") << quit;
  }
}

TEST(SimConsole, FaultCommandsSetTheirFaultOrChangeNothing) {
  // One typed line and its effect. For a refused line Want does nothing, so the faults must come
  // out exactly as they went in.
  struct Case {
    const char* Before;  // run first, when not empty
    const char* Line;
    bool Accepted;
    std::function<void(sim::TFaults&)> Want;  // applied to the faults before the line
  };
  using F = sim::TFaults;
  // Some rows need Before to show that a line also undoes something: after "silent-after 4",
  // "silent 0" must put the frame count back to -1, which on a fresh bench it would already be.
  const Case cases[] = {
      {"", "silent on", true, [](F& f) { f.Silent = true; }},
      {"", "silent yes", true, [](F& f) { f.Silent = true; }},
      {"silent-after 4", "silent 0", true, [](F& f) { f.SilentAfterFrames = -1; }},
      {"", "silent maybe", false, [](F&) {}},
      {"", "silent-after 3", true, [](F& f) { f.SilentAfterFrames = 3; }},
      {"", "silent-after -1", false, [](F&) {}},
      {"", "ignore 5", true,
       [](F& f) {
         // The count is stored first, then the command. With no count typed, ignore means always,
         // hence -1.
         f.IgnoreRequests = {-1, 5};
       }},
      {"", "ignore any 2", true,
       [](F& f) {
         // The typed order is the reverse of the stored one: "any 2" becomes count 2, command -1.
         f.IgnoreRequests = {2, -1};
       }},
      {"", "ignore 256", false, [](F&) {}},
      {"", "ignore", false, [](F&) {}},
      {"", "refuse 29", true,
       [](F& f) {
         // Unlike ignore, refuse without a count applies once.
         f.Refuse = {1, 29};
       }},
      {"", "refuse 0x1D always", true,
       [](F& f) {
         // Command codes may be typed in hexadecimal: 0x1D is 29.
         f.Refuse = {-1, 29};
       }},
      {"", "refuse 29 -2", false, [](F&) {}},
      {"", "bad-crc", true,
       [](F& f) {
         f.BadChecksum = {1, -1};
       }},
      {"", "bad-crc 2 7", true,
       [](F& f) {
         // Here the count is typed before the command, the other way round from ignore and refuse.
         f.BadChecksum = {2, 7};
       }},
      {"", "bad-crc always any", true,
       [](F& f) {
         f.BadChecksum = {-1, -1};
       }},
      {"", "bad-crc 2 x", false, [](F&) {}},
      {"", "bad-level", true,
       [](F& f) {
         // The line has no place for a command; 7 is stored whatever the count.
         f.BadLevel = {1, 7};
       }},
      {"", "bad-level 3", true,
       [](F& f) {
         f.BadLevel = {3, 7};
       }},
      {"", "bad-level x", false, [](F&) {}},
      {"", "misstore 1 11", true,
       [](F& f) {
         f.MisStore = {1, 11};
       }},
      {"", "misstore always", true,
       [](F& f) {
         f.MisStore = {-1, -1};
       }},
      {"", "misstore -2", false, [](F&) {}},
      {"", "garbage 64", true, [](F& f) { f.GarbageBytes = 64; }},
      {"", "garbage 65", false, [](F&) {}},
      {"", "split 3 2.5", true,
       [](F& f) {
         f.SplitPieces = 3;
         // The gap is typed in milliseconds, fractions allowed, and kept in microseconds: 2.5
         // becomes 2500.
         f.SplitGapUs = 2500;
       }},
      {"split 3 2.5", "split 2", true,
       [](F& f) {
         f.SplitPieces = 2;
         // A gap left out is set to 0; the 2500 from the earlier split must not survive.
         f.SplitGapUs = 0;
       }},
      {"", "split 0", false, [](F&) {}},
      {"", "split 2 -1", false, [](F&) {}},
      {"", "from 7", true, [](F& f) { f.ForeignAddress = 7; }},
      {"from 7", "from off", true, [](F& f) { f.ForeignAddress = -1; }},
      {"", "from 256", false, [](F&) {}},
      {"", "late 26 295", true, [](F& f) { f.Late = {26, 295'000, 295'000}; }},
      {"", "late any 250..300", true, [](F& f) { f.Late = {-1, 250'000, 300'000}; }},
      {"late any 250..300", "late off", true, [](F& f) { f.Late = {}; }},
      {"", "late 26 300..250", false, [](F&) {}},
      {"", "damage 5", true,
       [](F& f) {
         // The percentage is kept as a share of one, so 5 becomes 0.05.
         f.DamagedShare = 0.05;
         f.DamagedCommand = -1;
       }},
      {"", "damage 100 26", true,
       [](F& f) {
         // 100 is the highest percentage taken and gives a share of exactly 1; 101 is refused.
         f.DamagedShare = 1;
         f.DamagedCommand = 26;
       }},
      {"", "damage 101", false, [](F&) {}},
      {"", "seed 42", true, [](F& f) { f.Random = 42; }},
      {"silent on", "clear", true, [](F& f) { f.Silent = false; }},
      {"late 26 1", "clear", true, [](F& f) { f.Late = {}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Before) + " / " + c.Line);
    ConsoleBench b;
    // Tests the first character: an empty string means there is nothing to run first.
    if (*c.Before) {
      // A failed preparation ends the whole test, since the comparison after it would mean
      // nothing.
      ASSERT_EQ(b.Run(c.Before), "ok\n");
    }
    // Copied after Before and ahead of the line under test, so the expectation is the earlier
    // state plus the one change in Want.
    sim::TFaults want = b.Sim.Faults;
    c.Want(want);
    EXPECT_EQ(b.Run(c.Line), c.Accepted ? "ok\n" : Refused(c.Line));
    ExpectSameFaults(b.Sim.Faults, want);
  }
}

TEST(SimConsole, SetTakesEachKeyWithinItsRange) {
  struct Case {
    const char* Line;
    bool Accepted;
    // Reads the field as a double, so that flags, integers and real numbers fit one table; a flag
    // that is set reads as 1.
    std::function<double(const sim::TSensorSimulator&)> Field;
    double Want;  // the field after the line; its default when refused
  };
  using S = sim::TSensorSimulator;
  // Many keys have a row at or just past a limit: version takes 127 and refuses 128. Some values
  // are converted: "uout off" sets UoutOff to 1, and a period of 2.5 ms is stored as 2500. An
  // unknown key has no field of its own, so the address is looked at instead.
  const Case cases[] = {
      {"set address 0x10", true, [](const S& s) { return s.State.Address; }, 16},
      {"set address 256", false, [](const S& s) { return s.State.Address; }, 1},
      {"set version 127", true, [](const S& s) { return s.State.Version; }, 127},
      {"set version 128", false, [](const S& s) { return s.State.Version; }, 0},
      {"set version 2.5", false, [](const S& s) { return s.State.Version; }, 0},
      {"set pollmode 255", true, [](const S& s) { return s.State.PollMode; }, 255},
      {"set poll19 off", true, [](const S& s) { return s.State.Command19SetsPollMode; }, 0},
      {"set id1 7", true, [](const S& s) { return s.State.Id1; }, 7},
      {"set id2 256", false, [](const S& s) { return s.State.Id2; }, 12},
      {"set id3 65535", true, [](const S& s) { return s.State.Id3; }, 65535},
      {"set fmin 1000", true, [](const S& s) { return s.State.FMin; }, 1000},
      {"set fmax 65536", false, [](const S& s) { return s.State.FMax; }, 32767},
      {"set fempty 27000", true, [](const S& s) { return s.State.FEmpty; }, 27000},
      {"set ffull 9000", true, [](const S& s) { return s.State.FFull; }, 9000},
      {"set temp -128", true, [](const S& s) { return s.State.Temperature; }, -128},
      {"set temp -129", false, [](const S& s) { return s.State.Temperature; }, 20},
      {"set range 3", true, [](const S& s) { return s.State.CodeRange; }, 3},
      {"set range 4", false, [](const S& s) { return s.State.CodeRange; }, 2},
      {"set form 1", true, [](const S& s) { return s.State.OutputForm; }, 1},
      {"set averaging 25", true, [](const S& s) { return s.State.LongAveraging; }, 1},
      {"set averaging 20", false, [](const S& s) { return s.State.LongAveraging; }, 0},
      {"set uout off", true, [](const S& s) { return s.State.UoutOff; }, 1},
      {"set uout maybe", false, [](const S& s) { return s.State.UoutOff; }, 0},
      {"set access-code 0x1F", true, [](const S& s) { return s.State.AccessCode; }, 31},
      {"set need-access on", true, [](const S& s) { return s.State.WritesNeedAccess; }, 1},
      {"set period 2.5", true, [](const S& s) { return s.Timing.StreamPeriodUs; }, 2500},
      {"set period 0.5", false, [](const S& s) { return s.Timing.StreamPeriodUs; }, 125000},
      {"set latency 0", true, [](const S& s) { return s.Timing.AnswerLatencyUs; }, 0},
      {"set latency -1", false, [](const S& s) { return s.Timing.AnswerLatencyUs; }, 1500},
      {"set noise 3", true, [](const S& s) { return s.Tank.NoiseHz; }, 3},
      {"set fdry 27000.5", true, [](const S& s) { return s.Tank.FDry; }, 27000.5},
      {"set fwet x", false, [](const S& s) { return s.Tank.FWet; }, 8000},
      {"set probe 0", false, [](const S& s) { return s.Tank.SensorLengthMm; }, 1000},
      {"set probe 900", true, [](const S& s) { return s.Tank.SensorLengthMm; }, 900},
      {"set offset 5", true, [](const S& s) { return s.Tank.SensorOffsetMm; }, 5},
      {"set colour 3", false, [](const S& s) { return s.State.Address; }, 1},
      {"set address", false, [](const S& s) { return s.State.Address; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    // The refused rows rely on a new bench: after "set address 0x10" on a shared one, the refused
    // 256 would leave 16 and not the default 1.
    ConsoleBench b;
    EXPECT_EQ(b.Run(c.Line), c.Accepted ? "ok\n" : Refused(c.Line));
    // Checked for refused lines too, so a line that prints the refusal but still stores its value
    // fails.
    EXPECT_DOUBLE_EQ(c.Field(b.Sim), c.Want);
  }
}

}  // namespace
}  // namespace lot5::test
