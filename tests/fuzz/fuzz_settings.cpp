// Fuzz target: arbitrary bytes as the settings file, read by the program's start-up (the INI
// reader alone has its own, faster target). Besides crashes and memory errors it stops on:
// - a start-up that rewrites the file it read;
// - a start-up that neither sends the first request nor reports the missing port, or whose
//   request does not carry the low byte of the sensor number the window shows.
//
// Every input goes to the settings reader and on to what the settings reach, without the
// folders and files of the start-up: ReadSettings, then the program's TApp with a fresh link on
// fresh fakes (ApplySettings, Connect), showing on the controls of one built form, which are
// put back after each input. A settings file that appears beside the program file counts as
// rewritten. Every n-th input (LOT5_FUZZ_VERIFY) also goes through the whole program's start-up
// from the file, on two freshly built programs: both must pass the same checks, agree with each
// other, and show and send what the reader's path showed and sent.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "control_snapshot.h"
#include "fuzz_program.h"
#include "link/link.h"
#include "view/message_boxes.h"

using namespace lot5;
using lot5::fuzz::Fail;
using lot5::test::Harness;

namespace {

// What tells a file rewritten or replaced from one left alone, in one system call.
struct FileStamp {
  ino_t Inode = 0;
  off_t Size = -1;
  timespec Modified{};
  bool operator==(const FileStamp& o) const {
    return Inode == o.Inode && Size == o.Size && Modified.tv_sec == o.Modified.tv_sec &&
           Modified.tv_nsec == o.Modified.tv_nsec;
  }
};

FileStamp Stamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, st.st_size, st.st_mtim};
}

// The number after the prefix of a caption such as " № ДУ по RS485 = 17".
bool NumberAfter(const std::string& caption, const std::string& prefix, long long& n) {
  if (caption.compare(0, prefix.size(), prefix) != 0) return false;
  try {
    size_t used = 0;
    n = std::stoll(caption.substr(prefix.size()), &used);
    return used == caption.size() - prefix.size();
  } catch (...) {
    return false;
  }
}

// What a start-up showed and sent.
struct Outcome {
  bool Rewrote = false;
  std::string MessageLine, PortField, NumberField;  // StaticText2, StaticText3, StaticText16
  std::string PortBox, NumberBox;                   // RxSpinEdit1, RxSpinEdit2
  std::vector<std::string> HeaderFields;            // Edit2, Edit4, Edit5 of the tank tab
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> Sent;
  std::vector<std::string> MessageBoxes, Errors;
  bool operator==(const Outcome&) const = default;
};

Outcome Observe(const TForm1& f, bool rewrote, const test::FakeSerialPort& port,
                const test::FakeDialogs& dialogs) {
  Outcome o;
  o.Rewrote = rewrote;
  o.MessageLine = f.StatusLine.StaticText2.Caption();
  o.PortField = f.StatusLine.StaticText3.Caption();
  o.NumberField = f.StatusLine.StaticText16.Caption();
  o.PortBox = f.SettingsTab.RxSpinEdit1.Text();
  o.NumberBox = f.SettingsTab.RxSpinEdit2.Text();
  o.HeaderFields = {f.TankTab.Edit2.Text(), f.TankTab.Edit4.Text(), f.TankTab.Edit5.Text()};
  for (const test::SentFrame& s : port.Sent) o.Sent.emplace_back(s.Time, s.Bytes);
  o.MessageBoxes = dialogs.MessageBoxes;
  o.Errors = dialogs.Errors;
  return o;
}

void Check(const Outcome& o) {
  if (o.Rewrote) Fail("start-up rewrote the settings file");
  // The port list of the fakes holds COM1 alone.
  const bool portPresent = o.PortField == " COM1";
  if (portPresent) {
    long long number = 0;
    if (!NumberAfter(o.NumberField, " № ДУ по RS485 = ", number)) {
      Fail("the sensor number shows as \"" + o.NumberField + "\"");
    }
    if (o.Sent.size() != 1 || o.Sent[0].second.size() != 4 || o.Sent[0].second[2] != 5 ||
        o.Sent[0].second[1] != static_cast<uint8_t>(number)) {
      Fail("start-up on a present port sent no read-parameters request to the number shown");
    }
  } else if (!o.Sent.empty() || o.MessageLine != kMsgPortMissing) {
    Fail("start-up on a missing port sent a request or did not say the port is missing");
  }
}

// The link's events during the start-up: only the request being asked is heard (by the app).
class StartUpEvents : public ILinkEvents {
 public:
  void IdentityReceived(const TSensorIdentity&) override { Unexpected("IdentityReceived"); }
  void ParametersDecoded(const TSensorParameters&) override { Unexpected("ParametersDecoded"); }
  void FirstContact(uint8_t) override { Unexpected("FirstContact"); }
  void StreamUp() override { Unexpected("StreamUp"); }
  void ReadingReceived(const TSensorReading&, bool) override { Unexpected("ReadingReceived"); }
  void AddressSet(uint8_t) override { Unexpected("AddressSet"); }
  void FrequenciesWritten() override { Unexpected("FrequenciesWritten"); }
  void TableWritten() override { Unexpected("TableWritten"); }
  void LinkMessage(const std::string&) override { Unexpected("LinkMessage"); }
  void MessageCleared() override { Unexpected("MessageCleared"); }
  void LinkLost(const std::string&) override { Unexpected("LinkLost"); }
  void NotFound() override { Unexpected("NotFound"); }
  void SearchStep() override { Unexpected("SearchStep"); }
  void ReadyToClose() override { Unexpected("ReadyToClose"); }

 private:
  // Nothing answers and no time passes but the port's settling: an event the start-up alone
  // does not pass on means it no longer runs as the program does.
  [[noreturn]] static void Unexpected(const char* event) {
    Fail(std::string("the link reported ") + event + " during the start-up");
  }
};

// The start-up from the settings' bytes on, on fresh fakes and showing on `form`'s controls,
// as TApp::Start and TForm1::FormCreate run it for what the settings reach: the settings read,
// applied, the tank tab's proposed header fields, the connection.
struct StartUp {
  StartUp(TForm1& form, const std::string& programFile)
      : P{Clock, Port, Dialogs, PortList, Process, programFile},
        Sensor{form.StatusPanel, Link},
        App{{P, form.SettingsTab, form.StatusLine, form.SensorTabs, Link, Boxes, Sensor,
             Outcomes}} {
    Clock.SetTimerHandler([this](TimerId id) { Link.OnTimer(id); });
  }

  void Run(TForm1& form, std::string_view bytes) {
    ReadSettings(bytes, App.Settings);
    App.ApplySettings();
    form.TankFile.ProposeHeader(App.Settings.Company, App.Settings.CalibratedBy,
                                App.Settings.Witness);
    App.Connect();
  }

  TVirtualClock Clock;
  test::FakeSerialPort Port{Clock};
  test::FakeDialogs Dialogs;
  test::FakePortList PortList;
  test::FakeProcess Process{Clock};
  TPlatform P;
  StartUpEvents Events;
  TMessageBoxes Boxes{Dialogs};
  TOutcomes Outcomes{Clock};
  TLink Link{Port, Clock, Events};
  TSensorStatus Sensor;
  TApp App;
};

// The outcome of the whole program's start-up for the input verified last.
Outcome wholeProgram;

void WholeStartUp(Harness& h, const uint8_t* data, size_t size) {
  const std::string path = h.SettingsFile().string();
  lot5::fuzz::WriteInputFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  const FileStamp written = Stamp(path);
  h.Form().FormCreate();
  wholeProgram = Observe(h.Form(), !(Stamp(path) == written), h.Port, h.Dialogs);
  Check(wholeProgram);
}

class Rig {
 public:
  Rig()
      : views_(form_.Build().AllControls()),
        programFile_((form_.ProgramFolder() / "lot5").string()),
        settingsFile_(form_.SettingsFile().string()) {}

  void Run(const uint8_t* data, size_t size) {
    StartUp s(form_.Form(), programFile_);
    s.Run(form_.Form(), std::string_view(reinterpret_cast<const char*>(data), size));
    // No file was read and none is there, so a save is the only way one can appear.
    const bool rewrote = Stamp(settingsFile_).Size != -1;
    const Outcome alone = Observe(form_.Form(), rewrote, s.Port, s.Dialogs);
    views_.PutBack();
    Check(alone);

    const uint64_t every = lot5::fuzz::FuzzProgram::VerifyEvery();
    if (every != 0 && runs_++ % every == 0) {
      whole_.RunVerified(data, size);
      if (!(alone == wholeProgram)) {
        Fail("the start-up alone and the whole program's showed or sent different things");
      }
    }
  }

 private:
  // The form lends its controls; its own owners stay as built.
  Harness form_;
  lot5::fuzz::ControlSnapshot views_;
  const std::string programFile_, settingsFile_;
  lot5::fuzz::FuzzProgram whole_{lot5::fuzz::FuzzProgram::Stage::Built, WholeStartUp};
  uint64_t runs_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  rig.Run(data, size);
  return 0;
}
