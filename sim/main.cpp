// lot5-sim: a simulated level sensor on a pseudo-terminal, for end-to-end tests, the demo and
// a fitter's practice. Commands on standard input change the tank, the sensor and the faults.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console.h"
#include "console_words.h"
#include "platform/work_folders.h"
#include "program_settings.h"
#include "pty_host.h"
#include "sensor_sim.h"
#include "sim_bus.h"

namespace fs = std::filesystem;
using namespace lot5::sim;

namespace {

// Carries signal numbers from OnSignal to the main loop: [1] is written, [0] is watched. The pipe
// is made before the handlers are installed, so the handler never sees the -1.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int sig) {
  // The handler can interrupt any code, so it does no more than write one byte, which is allowed
  // in a signal handler, and puts errno back for the code it interrupted. The pipe is
  // non-blocking, so a full one cannot hang it.
  const int saved = errno;
  const char c = static_cast<char>(sig);
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
  errno = saved;
}

// Printed as it stands by --help. The defaults named in it are plain text and must be changed
// together with the values they describe.
const char* kUsage = R"(Usage: lot5-sim [options]
A simulated level sensor on a pseudo-terminal. Prints the terminal's device path on the first
line, then reads commands on standard input (type "help").

Port:
  --link PATH            make PATH a symbolic link to the terminal (removed at exit)
  --program-folder DIR   the folder of the program: link ports/COMn in the folder where
                         that program keeps its settings (DIR itself, or for a program
                         installed there the user's ~/.config/lot5); n from --com, else
                         from the settings file there (which may also name the access code)
  --config-folder DIR    as --program-folder, with the settings and ports/ in DIR itself
  --com N                the port number n
  --run PROGRAM [ARG...] start PROGRAM once the port is ready; end when it ends. Without
                         --link or a folder, the folder is that of PROGRAM (found in PATH)
Sensor:
  --address N            RS-485 number (default 1, or the one the settings file names)
  --version V            version, 0..127 (default 0; 21 reads 2.1)
  --poll-mode M          poll mode at power-on (default 1)
  --ids A,B,C            identity numbers (default 5,12,345)
  --f-limits MIN,MAX     frequency limits (default 1200,32767)
  --calibration E,F      stored empty and full frequencies (default 28000,8000)
  --range I              code range 0 1024, 1 2048, 2 4096 (default 2)
  --form I               output form 0 code, 1 litres (default 0)
  --temperature T        degrees (default 20)
  --period MS            reading stream period (default 125)
  --latency MS[..MAX]    answer latency (default 1.5); a range draws each answer's
                         latency from it (see --seed)
Faults (also switchable on the terminal, see "help"):
  --late CMD,MS[..MAX]   answers to command CMD after MS, or a latency drawn from MS..MAX
  --damage PERCENT[,CMD] damage the checksum of each frame (of CMD only) with this
                         probability
  --seed N               the seed of the drawn latencies, damage and noise (default 1)
Sensors on one line (the options above apply to the sensor named last):
  --sensor               one more sensor on the line (number 1, identity 5,12,345+k)
  --bus N1,N2,...        the sensor's number is N1, and one more sensor for each further
                         number; a number given twice is a collision
Tank:
  --tank SHAPE           box:L,W,H  hcyl:D,L  vcyl:D,H in mm (default box:1000,500,1000)
  --probe LEN[,OFFSET]   working length of the sensor and its height above the bottom, mm
  --frequencies DRY,WET  raw frequency with the probe dry and fully covered (28000,8000)
  --volume L             litres in the tank at start (default 0)
  --noise HZ             noise on the frequency, -HZ..+HZ drawn for each reading
                         (default 2)
  --flow LPS             litres a second a pour runs in at (default 1; 0: at once)
  --slosh MM[,PERIOD[,DECAY]]
                         the surface's swing while a pour runs and after it: amplitude
                         in mm, period and decay time constant in s (default 8,1.5,4;
                         0: none)
  --still                a calm tank: pours at once, no swing, no noise (for this sensor
                         and those added after it)
Other:
  --trace                print every request and answer
  --help                 this text
)";

// Both numbers must be there with nothing after them: "1200,32767" is taken, "1200" and "1,2,3"
// are not. On failure a and b may already have been overwritten.
bool ParsePair(const std::string& s, double& a, double& b) {
  char comma = 0;
  std::istringstream in(s);
  return static_cast<bool>(in >> a >> comma >> b) && comma == ',' && in.eof();
}

// "MM[,PERIOD[,DECAY]]": the swing's amplitude, period and decay; the rest keep their values.
bool ParseSlosh(const std::string& s, TTankMotion& m) {
  std::istringstream in(s);
  // Starts from the present values, so parts left out keep them: "10,2" changes amplitude and
  // period but not the decay.
  double v[3] = {m.SloshMm, m.SloshPeriodS, m.SloshDecayS};
  int k = 0;
  for (std::string part; k < 3 && std::getline(in, part, ','); ++k) {
    char* end = nullptr;
    v[k] = std::strtod(part.c_str(), &end);
    // An amplitude of 0 is allowed and means no swing; period and decay must be above 0.
    if (part.empty() || *end || v[k] < 0 || (k > 0 && v[k] <= 0)) return false;
  }
  // After three parts the loop stops without reading on, so input still left means a fourth part,
  // and "1,2,3,4" is refused.
  if (k == 0 || !in.eof()) return false;
  // Written only after all parts passed, with the flow carried over unchanged.
  m = {m.FlowLps, v[0], v[1], v[2]};
  return true;
}

// The folder of the program that execvp would start; empty when it is not found.
std::optional<fs::path> ProgramFolderOf(const std::string& program) {
  std::error_code ec;
  // As with execvp, a name holding a slash is a path and PATH is not searched.
  if (program.find('/') != std::string::npos) {
    return fs::absolute(fs::path(program), ec).parent_path();
  }
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty element of PATH means the current directory, which is how execvp reads it too.
    const fs::path candidate = fs::absolute(fs::path(dir.empty() ? "." : dir) / program, ec);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.parent_path();
  }
  return std::nullopt;
}

// Links `link` to the terminal; refuses to replace a link to a real device or a file.
std::optional<std::string> MakeLink(const fs::path& link, const std::string& target) {
  // Returns nothing on success and the error text otherwise. A failure to create the folder is not
  // reported here; it shows when the link cannot be created in it.
  std::error_code ec;
  fs::create_directories(link.parent_path(), ec);
  // symlink_status looks at the link itself. A link left behind points to a terminal that may be
  // gone, and a check that followed it would take it for missing.
  if (fs::is_symlink(fs::symlink_status(link, ec))) {
    const std::string old = fs::read_symlink(link, ec).string();
    // Only a simulator's link (live or left behind) is replaced, never one to a real device.
    if (old.rfind("/dev/pts/", 0) != 0) {
      return link.string() + " already links to " + old + "; not replaced";
    }
  } else if (fs::exists(fs::symlink_status(link, ec))) {
    return link.string() + " exists and is not a link; not replaced";
  }
  // Made under another name and renamed, so a watcher never sees a half-made link.
  const fs::path temp = link.string() + ".tmp" + std::to_string(::getpid());
  // create_symlink fails if the name exists, so a leftover under the same temporary name is
  // cleared first. That there is usually nothing to remove does not matter, as ec is set anew by
  // the next call.
  fs::remove(temp, ec);
  fs::create_symlink(target, temp, ec);
  if (ec) return "cannot create " + temp.string() + ": " + ec.message();
  // The temporary link lies in the same folder, so the rename stays on one file system and
  // replaces an old link in a single step.
  fs::rename(temp, link, ec);
  if (ec) return "cannot create " + link.string() + ": " + ec.message();
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<fs::path> linkPath, programFolder, settingsFolder;
  std::optional<int> com;
  std::vector<std::string> runArgs;
  bool trace = false;
  bool addressGiven = false;

  // Each of these three is built on the one before, so they are declared in this order and
  // destroyed in reverse.
  TPty pty;
  TRealTimeHost host(pty);
  TSimBus bus(host);
  // A tank moves as a real one does unless --still asks for a calm one.
  bool still = false;
  // Reads `still` when it is called, so sensors added after --still come out calm while earlier
  // ones keep their motion.
  const auto setMotion = [&](TSensorSimulator& sim) {
    sim.Tank.Motion = still ? TTankMotion{} : kRealisticMotion;
    sim.Tank.NoiseHz = still ? 0 : kRealisticNoiseHz;
  };
  // The sensor that the options apply to: the first one until --sensor or --bus adds another.
  TSensorSimulator* cur = &bus.Add();
  setMotion(*cur);
  // Each sensor added gets an identity of its own.
  auto addSensor = [&] {
    cur = &bus.Add();
    // The bus already counts the new sensor here, so the second gets its default plus 1 and the
    // third plus 2: 345 becomes 346, then 347.
    cur->State.Id3 = static_cast<uint16_t>(cur->State.Id3 + bus.Size() - 1);
    setMotion(*cur);
  };

  // Prints the reason and hands back the exit status 2 for main to return.
  auto fail = [](const std::string& text) {
    std::cerr << "lot5-sim: " << text << "\n";
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument and moves i past it. In the chain below the option's name is
    // therefore compared first, so && keeps value() from eating an argument that belongs to
    // another option.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    // Base 0 also accepts hexadecimal and octal. A missing, malformed or out-of-range number gives
    // nothing, the branch is not taken, and "--com 0" ends in the final "bad argument".
    auto intValue = [&](long lo, long hi) -> std::optional<long> {
      auto v = value();
      if (!v) return std::nullopt;
      char* end = nullptr;
      const long n = std::strtol(v->c_str(), &end, 0);
      if (!end || *end || n < lo || n > hi) return std::nullopt;
      return n;
    };
    auto numValue = [&]() -> std::optional<double> {
      auto v = value();
      if (!v) return std::nullopt;
      char* end = nullptr;
      const double x = std::strtod(v->c_str(), &end);
      if (!end || *end) return std::nullopt;
      return x;
    };
    std::optional<long> n;
    std::optional<double> x;
    std::optional<std::string> s;
    double p, q;
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--link" && (s = value())) {
      linkPath = *s;
    } else if (a == "--program-folder" && (s = value())) {
      programFolder = *s;
    } else if (a == "--config-folder" && (s = value())) {
      settingsFolder = *s;
    } else if (a == "--com" && (n = intValue(1, 65535))) {
      com = static_cast<int>(*n);
    } else if (a == "--run" && i + 1 < argc) {
      // Everything after --run belongs to the program, so the loop has to stop here, and the
      // simulator's own options must come before it.
      runArgs.assign(argv + i + 1, argv + argc);
      break;
    } else if (a == "--address" && (n = intValue(0, 255))) {
      cur->State.Address = static_cast<uint8_t>(*n);
      addressGiven = true;
    } else if (a == "--version" && (n = intValue(0, 127))) {
      cur->State.Version = static_cast<uint8_t>(*n);
    } else if (a == "--poll-mode" && (n = intValue(0, 255))) {
      cur->State.PollMode = static_cast<uint8_t>(*n);
    } else if (a == "--ids" && (s = value())) {
      // Read into wider variables and checked before the casts, so 300 is refused and not cut down
      // to fit a byte.
      unsigned i1, i2, i3;
      char c1, c2;
      std::istringstream in(*s);
      if (!(in >> i1 >> c1 >> i2 >> c2 >> i3) || c1 != ',' || c2 != ',' || i1 > 255 || i2 > 255 ||
          i3 > 65535) {
        return fail("bad --ids " + *s);
      }
      cur->State.Id1 = static_cast<uint8_t>(i1);
      cur->State.Id2 = static_cast<uint8_t>(i2);
      cur->State.Id3 = static_cast<uint16_t>(i3);
    } else if (a == "--f-limits" && (s = value()) && ParsePair(*s, p, q)) {
      cur->State.FMin = static_cast<uint16_t>(p);
      cur->State.FMax = static_cast<uint16_t>(q);
    } else if (a == "--calibration" && (s = value()) && ParsePair(*s, p, q)) {
      cur->State.FEmpty = static_cast<uint16_t>(p);
      cur->State.FFull = static_cast<uint16_t>(q);
    } else if (a == "--range" && (n = intValue(0, 3))) {
      cur->State.CodeRange = static_cast<uint8_t>(*n);
    } else if (a == "--form" && (n = intValue(0, 1))) {
      cur->State.OutputForm = static_cast<uint8_t>(*n);
    } else if (a == "--temperature" && (n = intValue(-128, 127))) {
      cur->State.Temperature = static_cast<int8_t>(*n);
    } else if (a == "--period" && (x = numValue()) && *x >= 1) {
      cur->Timing.StreamPeriodUs = static_cast<int64_t>(*x * 1000);
    } else if (a == "--latency" && (s = value())) {
      int64_t lo, hi;
      if (!ToLatencyRange(*s, lo, hi)) return fail("bad --latency " + *s);
      // A single value is the sensor's ordinary latency. A range goes into Faults.Late for any
      // command, the same place --late uses, so whichever of the two comes last wins, and the
      // console's "late off" or "clear" removes it.
      if (lo == hi) {
        cur->Timing.AnswerLatencyUs = lo;
      } else {
        cur->Faults.Late = {-1, lo, hi};
      }
    } else if (a == "--late" && (s = value())) {
      // Both parts are required: "7,2..5" means command 7 after 2000 to 5000 microseconds.
      const size_t comma = s->find(',');
      TLateAnswers late;
      if (comma == std::string::npos || !ToCommand(s->substr(0, comma), late.Command) ||
          !ToLatencyRange(s->substr(comma + 1), late.MinUs, late.MaxUs)) {
        return fail("bad --late " + *s);
      }
      cur->Faults.Late = late;
    } else if (a == "--damage" && (s = value())) {
      const size_t comma = s->find(',');
      int code = -1;
      double share;
      // Without a comma the whole word is the percentage and the code stays -1, any command.
      if (!ToShare(s->substr(0, comma), share) ||
          (comma != std::string::npos && !ToCommand(s->substr(comma + 1), code))) {
        return fail("bad --damage " + *s);
      }
      cur->Faults.DamagedShare = share;
      cur->Faults.DamagedCommand = code;
    } else if (a == "--seed" && (n = intValue(0, LONG_MAX))) {
      // One seed starts two separate sequences, the draws of the faults and the noise of the tank.
      // The second is computed in 32 bits and wraps on overflow; seed 0 gives 12345 there, not
      // zero.
      cur->Faults.Random = static_cast<uint64_t>(*n);
      cur->Tank.NoiseState = static_cast<uint32_t>(*n) * 2654435761u + 12345u;
    } else if (a == "--tank" && (s = value()) && ParseTankShape(*s, cur->Tank)) {
    } else if (a == "--probe" && (s = value())) {
      // A single number is tried only when the pair does not parse. It sets the length and leaves
      // the height above the bottom as it was.
      if (ParsePair(*s, p, q)) {
        cur->Tank.SensorLengthMm = p;
        cur->Tank.SensorOffsetMm = q;
      } else {
        char* end = nullptr;
        p = std::strtod(s->c_str(), &end);
        if (!end || *end || p <= 0) return fail("bad --probe " + *s);
        cur->Tank.SensorLengthMm = p;
      }
    } else if (a == "--frequencies" && (s = value()) && ParsePair(*s, p, q)) {
      cur->Tank.FDry = p;
      cur->Tank.FWet = q;
    } else if (a == "--volume" && (x = numValue())) {
      cur->Tank.SetVolume(*x);
    } else if (a == "--noise" && (x = numValue()) && *x >= 0) {
      cur->Tank.NoiseHz = *x;
    } else if (a == "--flow" && (x = numValue()) && *x >= 0) {
      cur->Tank.Motion.FlowLps = *x;
    } else if (a == "--slosh" && (s = value())) {
      if (!ParseSlosh(*s, cur->Tank.Motion)) return fail("bad --slosh " + *s);
    } else if (a == "--still") {
      still = true;
      // Overwrites flow, swing and noise of the current sensor, so --flow, --slosh or --noise
      // count only when they come after --still.
      setMotion(*cur);
    } else if (a == "--sensor") {
      addSensor();
    } else if (a == "--bus" && (s = value())) {
      std::istringstream in(*s);
      bool first = true;
      for (std::string part; std::getline(in, part, ',');) {
        char* end = nullptr;
        const long number = std::strtol(part.c_str(), &end, 0);
        if (part.empty() || *end || number < 0 || number > 255) return fail("bad --bus " + *s);
        // The first number goes to the current sensor and each further one to a new sensor.
        // "1,2,2" makes three sensors, two of them answering to number 2.
        if (!first) addSensor();
        first = false;
        cur->State.Address = static_cast<uint8_t>(number);
      }
      // Keeps the number in the settings file from replacing the first sensor's below.
      addressGiven = true;
    } else if (a == "--trace") {
      trace = true;
    } else {
      // Reached by unknown names, and also by known ones whose value was missing or refused in the
      // condition.
      return fail("bad argument " + a + " (see --help)");
    }
  }
  // Falls back on the folder of the started program only when neither a link nor a folder was
  // given. If the program is not found in PATH, no folder is set and no link is made.
  if (!linkPath && !programFolder && !settingsFolder && !runArgs.empty()) {
    programFolder = ProgramFolderOf(runArgs[0]);
  }
  // The program's own rule: an installed one keeps its settings and ports/ per user.
  if (programFolder && !settingsFolder) {
    settingsFolder =
        lot5::RunsInstalled(*programFolder) ? fs::path(lot5::UserSettingsFolder()) : *programFolder;
  }
  if (settingsFolder) {
    // Read even when --link has fixed the path, because the sensor's number and the access code
    // come from here as well.
    const TProgramSettings settings = ReadProgramSettings(*settingsFolder);
    // The port the program will look for, as its settings file names it (1 by default).
    if (!linkPath) {
      // --com goes before the settings file, and 1 is used when neither names a port. For 3 the
      // link is ports/COM3 in the settings folder.
      const int n = com ? *com : settings.ComPort.value_or(1);
      linkPath = *settingsFolder / "ports" / ("COM" + std::to_string(n));
    }
    // So is the sensor's number, unless another one is asked for (to practise the search).
    if (!addressGiven && settings.SensorNumber) {
      // One number in the file can serve one sensor, so only the first takes it; the access code
      // below goes to all of them.
      bus.Sensor(0).State.Address = *settings.SensorNumber;
    }
    // An access code named there is the one the program sends; outside 0..255 the program
    // keeps the built-in code, and so does the sensor.
    if (settings.AccessCode) {
      for (TSensorSimulator* each : bus.Sensors()) each->State.AccessCode = *settings.AccessCode;
    }
  }

  // Non-blocking so that the loop reading it can drain it and stop when it is empty. Close-on-exec
  // keeps it out of the program started by --run.
  if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return fail("pipe failed");
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // System calls that support it resume after a signal, so they need not be retried by hand.
  sa.sa_flags = SA_RESTART;
  // Installed before the fork, so the end of a program that exits at once is noticed too.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaction(sig, &sa, nullptr);
  // Writing to a closed output then fails with an error and does not kill the process, which would
  // leave the link behind.
  signal(SIGPIPE, SIG_IGN);

  if (auto err = pty.Open()) return fail(*err);
  // Comes first and is flushed at once, so a script reading through a pipe can take the path from
  // the first line without waiting.
  std::cout << pty.SlavePath() << std::endl;
  if (linkPath) {
    // Has to follow Open, since the terminal's path is not known earlier.
    if (auto err = MakeLink(*linkPath, pty.SlavePath())) return fail(*err);
    std::cout << "port " << linkPath->string() << " -> " << pty.SlavePath() << std::endl;
  }
  auto removeLink = [&] {
    std::error_code ec;
    // Removes the link only while it still leads to this terminal, as another simulator may have
    // replaced it since. If it cannot be read, the empty path does not match and nothing is
    // removed.
    if (linkPath && fs::read_symlink(*linkPath, ec).string() == pty.SlavePath()) {
      fs::remove(*linkPath, ec);
    }
  };

  if (trace) {
    for (size_t k = 0; k < bus.Size(); ++k) {
      const std::string who = bus.Size() > 1 ? "sensor " + std::to_string(k + 1) + ": " : "";
      // The prefix is captured by copy because the callback outlives this pass of the loop. The
      // time is in milliseconds and starts over every 100 seconds: 123456 prints as 23456.
      bus.Sensor(k).OnTrace = [who](const std::string& t) {
        std::cout << "[" << (MonotonicUs() / 1000) % 100000 << "] " << who << t << std::endl;
      };
    }
  }
  host.OnInput = [&](const uint8_t* data, size_t count, int64_t now) {
    bus.Input(data, count, now);
  };

  // -1 means that no program is running; it is set back to that once the program has been waited
  // for.
  pid_t child = -1;
  int exitCode = 0;
  if (!runArgs.empty()) {
    child = ::fork();
    if (child < 0) {
      removeLink();
      return fail("fork failed");
    }
    if (child == 0) {
      // The program gets an empty input, so it cannot swallow commands meant for the simulator's
      // console.
      const int devnull = ::open("/dev/null", O_RDONLY);
      if (devnull >= 0) ::dup2(devnull, 0);
      // execvp wants writable strings and a null pointer at the end. The pointers lead into
      // runArgs, which does not change before the call.
      std::vector<char*> args;
      for (auto& r : runArgs) args.push_back(r.data());
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      std::perror(args[0]);
      // Reached only when execvp failed. _Exit skips destructors and buffered output, which belong
      // to the parent as well; 127 is the shell's status for a command not found.
      std::_Exit(127);
    }
  }

  // Created after all options were read, when the set of sensors is final.
  TConsole console(bus.Sensors(), std::cout);
  if (bus.Size() == 1) {
    std::cout << "sensor number " << int(bus.Sensor(0).State.Address) << " ready; type help"
              << std::endl;
  } else {
    std::cout << bus.Size() << " sensors, numbers";
    for (TSensorSimulator* each : bus.Sensors()) std::cout << " " << int(each->State.Address);
    std::cout << ", ready; type help" << std::endl;
  }
  bool running = true;
  // Keeps an unfinished line between reads: after "pour 5\nsta" the first command runs and "sta"
  // waits for the rest.
  std::string pending;
  host.Watch(STDIN_FILENO, [&] {
    char buf[1024];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      // No more commands (input closed): go on serving the port until told to stop.
      host.Unwatch(STDIN_FILENO);
      return;
    }
    pending.append(buf, static_cast<size_t>(n));
    // One read may bring several lines. Testing `running` drops those that follow a quit.
    for (size_t nl; running && (nl = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      // A pour typed now begins now, and "state" tells how far it has run.
      for (TSensorSimulator* sensor : bus.Sensors()) sensor->Tank.Advance(MonotonicUs());
      running = console.Execute(line);
      // The console ends its lines without flushing, so a reader at the other end of a pipe would
      // wait for the answer.
      std::cout.flush();
    }
  });
  host.Watch(g_signalPipe[0], [&] {
    char sig;
    // Several signals may be waiting by the time this runs; the loop ends when the non-blocking
    // read finds the pipe empty.
    while (::read(g_signalPipe[0], &sig, 1) == 1) {
      if (sig == SIGCHLD) {
        int status = 0;
        // SIGCHLD also arrives when the program is merely stopped. WNOHANG then returns 0 at once
        // and the simulator goes on.
        if (child > 0 && ::waitpid(child, &status, WNOHANG) == child) {
          child = -1;
          // Follows the shell's rule: the program's own exit code, or 128 plus the signal that
          // ended it, so 143 for SIGTERM, which is 15.
          exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          running = false;
        }
      } else {
        running = false;
      }
    }
  });

  while (running) host.RunOnce(-1);

  // Still running means the loop was ended by quit or by a signal. The program is asked to stop
  // and waited for, and its status becomes the simulator's.
  if (child > 0) {
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Comes after the wait, so the link stays in place as long as the program is alive.
  removeLink();
  return exitCode;
}
