/*
 * Test doubles record what the program asks of them and play back scripted results, while a
 * harness joins them to the form on one virtual clock. Bytes for the form are queued as clock
 * events and reach it only when the clock runs; what is written to the open port is recorded in
 * Sent and offered to OnWrite. The free functions at the end build sensor frames and drive the
 * form through the harness. They need a form from Start or Build, and answers get through only
 * while the port is open.
 */
#include "support/fakes.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "link/frames.h"
#include "support/scripted_sensor.h"

namespace lot5::test {

// Every attempt counts and records its settings, even one refused through OpenError. OpenedCom and
// OpenedAt change only on success.
std::optional<std::string> FakeSerialPort::Open(int comNumber, const SerialLineSettings& line) {
  ++openCount;
  LastSettings = line;
  if (OpenError) return OpenError;
  open_ = true;
  OpenedCom = comNumber;
  OpenedAt = clock_.Now();
  return std::nullopt;
}

void FakeSerialPort::Write(const std::vector<uint8_t>& block) {
  if (!open_) {
    Dropped.push_back({clock_.Now(), block});
    return;
  }
  Sent.push_back({clock_.Now(), block});
  // The block is recorded first, so a callback that looks at Sent already finds it there.
  if (OnWrite) OnWrite(block);
}

void FakeSerialPort::Fail(const std::string& reason) {
  // Failing a closed port neither counts nor reports, so a second Fail without an Open in between
  // has no effect.
  if (!open_) return;
  open_ = false;
  ++failCount;
  if (OnFailure) OnFailure(reason);
}

void FakeDialogs::MessageBox(const std::string& text) {
  MessageBoxes.push_back(text);
  if (WhileOpen) WhileOpen(text);
}

void FakeDialogs::ShowError(const std::string& text) {
  Errors.push_back(text);
  if (WhileOpen) WhileOpen(text);
}

bool FakeDialogs::AskYesNo(const std::string& caption, const std::string& text) {
  Questions.push_back(caption + "|" + text);
  // The callback runs before the answer is looked up, so it can still script the answer to this
  // very question.
  if (WhileOpen) WhileOpen(text);
  // The lookup uses the text without the caption, and a match leaves the Answers queue untouched
  // for later questions.
  if (auto it = AnswerTo.find(text); it != AnswerTo.end()) return it->second;
  if (Answers.empty()) return false;
  const bool a = Answers.front();
  Answers.pop_front();
  return a;
}

std::optional<std::string> FakeDialogs::ChooseFile(const std::string& filter,
                                                   const std::string& initialFolder) {
  FileDialogFolders.push_back(initialFolder);
  if (WhileOpen) WhileOpen(filter);
  if (ChooseFileBy) return ChooseFileBy(filter, initialFolder);
  // An empty queue and a queued nullopt both give the caller nullopt.
  if (Files.empty()) return std::nullopt;
  auto f = Files.front();
  Files.pop_front();
  return f;
}

std::optional<std::string> FakeDialogs::ChooseSaveFile(const std::string& filter,
                                                       const std::string& initialFolder,
                                                       const std::string& fileName) {
  SaveDialogs.push_back({filter, initialFolder, fileName});
  if (WhileOpen) WhileOpen(filter);
  if (SaveFiles.empty()) return std::nullopt;
  auto f = SaveFiles.front();
  SaveFiles.pop_front();
  return f;
}

TempFolder::TempFolder() {
  static std::mt19937_64 rng(std::random_device{}());
  for (;;) {
    path_ = std::filesystem::temp_directory_path() /
            ("lot5-test-" + std::to_string(rng() % 100000000000ULL));
    // create_directory returns false when the folder already exists, so the loop draws another
    // number. The destructor therefore deletes only a folder this object created; other failures
    // throw.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempFolder::~TempFolder() {
  // The error_code overloads keep a failed cleanup from throwing out of the destructor.
  std::error_code ec;
  // Restore permissions a test may have taken away, so the folder can go.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

Harness::Harness(std::optional<std::filesystem::path> folder) {
  if (folder) {
    // A given folder leaves temp_ null, so its files outlive the harness and a later one can start
    // on them.
    folder_ = *folder;
  } else {
    temp_ = std::make_unique<TempFolder>();
    folder_ = temp_->Path();
  }
  platform_ = std::make_unique<TPlatform>(
      TPlatform{Clock, Port, Dialogs, PortList, Process, (folder_ / "lot5").string()});
  // Both handlers check form_ because the clock and port can be used before Build has made a form.
  Clock.SetTimerHandler([this](TimerId id) {
    if (form_) form_->OnTimer(id);
  });
  Port.OnFailure = [this](const std::string& reason) {
    if (form_) form_->PortFailure(reason);
  };
}

// Members are destroyed in reverse order of declaration: the form, then the platform it was built
// on, then the temporary folder, and the clock last.
Harness::~Harness() = default;

TForm1& Harness::Start() {
  Build().FormCreate();
  return *form_;
}

TForm1& Harness::Build() {
  // Building again destroys the previous form, so references returned earlier become invalid.
  form_ = std::make_unique<TForm1>(*platform_);
  return *form_;
}

void Harness::Deliver(const std::vector<uint8_t>& bytes, int64_t at) {
  // The closure owns a copy of the bytes, and the port is checked when the event runs, not when it
  // is posted.
  Clock.Post(at < 0 ? Clock.Now() : at, [this, bytes] {
    // A closed port delivers nothing.
    if (form_ && Port.IsOpen()) form_->ApdComPort1TriggerAvail(bytes.data(), bytes.size());
  });
}

std::vector<uint8_t> Harness::Answer(uint8_t address, uint8_t command,
                                     const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> f{kResponseStart, address, command};
  f.insert(f.end(), payload.begin(), payload.end());
  // The checksum covers the start byte, address, command and payload: with an empty payload it is
  // taken over 3 bytes and the frame has 4.
  f.push_back(Crc8(f.data(), f.size()));
  return f;
}

std::vector<uint8_t> Harness::Request(uint8_t address, uint8_t command,
                                      const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> f{kRequestStart, address, command};
  f.insert(f.end(), payload.begin(), payload.end());
  f.push_back(Crc8(f.data(), f.size()));
  return f;
}

TForm1& Harness::StartStreaming(int64_t limitMs) {
  TForm1& f = Start();
  if (!RunUntilLinkState(TLinkState::lsPolling, limitMs)) {
    throw std::runtime_error("the reading stream did not come up");
  }
  return f;
}

bool Harness::RunUntilLinkState(TLinkState state, int64_t limitMs) {
  return Clock.RunUntilCondition([&] { return form_ && form_->Link.State() == state; }, limitMs);
}

std::vector<int> Harness::SentCommands() const {
  std::vector<int> out;
  // A block too short to hold a command gives -1, so the indexes still match those of Port.Sent.
  for (const auto& s : Port.Sent) out.push_back(s.Bytes.size() > 2 ? s.Bytes[2] : -1);
  return out;
}

std::filesystem::path Harness::SettingsFile() const {
  return folder_ / std::filesystem::path(u8"Установки.ini");
}

void SetTableRows(TTankTable& t, const std::vector<TTankPoint>& rows) {
  // Entries past the new count keep their former values.
  t.PointCount = static_cast<int32_t>(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    t.Volume[i] = rows[i].Volume;
    t.LevelCode[i] = rows[i].LevelCode;
    t.Frequency[i] = rows[i].Frequency;
    t.Slope[i] = rows[i].Slope;
  }
}

std::string CalibrationRecordBytes(const std::string& f1, const std::string& f2,
                                   const std::string& range, const std::string& length) {
  // A hex escape swallows every hex digit after it, so each one here is followed by a backslash or
  // a space.
  return "F1 " + f1 + " F2 " + f2 + " \xC4\xE8\xE0\xEF\xE0\xE7\xEE\xED " + range +
         "\r\n\xC4\xEB\xE8\xED\xE0 \xC4\xD3 " + length + "\r\n ";
}

void FillSampleHeader(Harness& h) {
  h.Clock.SetToday({2013, 3, 5});
  GiveParameters(h, {.Id1 = 1, .Id2 = 2, .Id3 = 345});
  TForm1& f = h.Form();
  f.TankTab.Edit7.SetText("12345");
  f.TankTab.Edit2.SetText("ООО Ромашка");
  f.TankTab.Edit1.SetText("КамАЗ 5320");
  f.TankTab.Edit3.SetText("А123ВС");
  f.TankTab.Edit4.SetText("Иванов");
  f.TankTab.Edit5.SetText("Петров");
}

std::string ReadFileBytes(const std::filesystem::path& p) {
  // Binary mode keeps CR LF as stored. A file that cannot be opened gives an empty string.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<uint8_t> ParametersAnswer(const TSensorParameters& p) {
  SensorParams s;
  s.Id1 = static_cast<uint8_t>(p.Id1);
  s.Id2 = static_cast<uint8_t>(p.Id2);
  s.Id3 = static_cast<uint16_t>(p.Id3);
  s.FMax = static_cast<uint16_t>(p.FMax);
  s.FMin = static_cast<uint16_t>(p.FMin);
  s.PollMode = 1;
  // Bit 0 is OutputOff, bit 1 LongAveraging, bits 2 and 3 the code range: output off with code
  // range 2 gives 1 + 8 = 9.
  s.ModeFlags = static_cast<uint8_t>((p.OutputOff ? 1 : 0) | (p.LongAveraging ? 2 : 0) |
                                     (p.CodeRange & 3) << 2);
  s.Temperature = static_cast<int8_t>(p.Temperature);
  s.FEmpty = static_cast<uint16_t>(p.FEmpty);
  s.FFull = static_cast<uint16_t>(p.FFull);
  // The form takes the lowest bit and the version the bits above it: version 3 with form 1 gives
  // 7.
  s.FormAndVersion = static_cast<uint8_t>(p.Version << 1 | (p.OutputForm & 1));
  return Harness::Answer(1, cmd::ReadParameters, s.Payload());
}

void GiveParameters(Harness& h, const TSensorParameters& p) {
  h.Deliver(ParametersAnswer(p));
  // Deliver only queues the answer; running for 0 ms handles what is due now without moving the
  // time.
  h.Clock.RunFor(0);
}

void GiveLimits(Harness& h, int32_t fMin, int32_t fMax) {
  const TSensorValues& shown = h.Form().Sensor.Values();
  // A shown form other than 1 is sent as 0, since ParametersAnswer keeps just the lowest bit and
  // would turn 3 into 1.
  GiveParameters(h, {.FMax = fMax,
                     .FMin = fMin,
                     .CodeRange = shown.CodeRange,
                     .OutputForm = shown.OutputForm == 1 ? 1 : 0});
}

void GiveReading(Harness& h, int32_t frequency, int32_t levelCode) {
  // The payload takes the level code before the frequency, the reverse of this function's
  // parameters.
  h.Deliver(Harness::Answer(
      1, cmd::StartPolling,
      ReadingPayload(0, static_cast<uint16_t>(levelCode), static_cast<uint16_t>(frequency))));
  h.Clock.RunFor(0);
}

void TakeCalibrationPair(Harness& h, int32_t f1, int32_t f2) {
  TCalibrationTab& tab = h.Form().CalibrationTab;
  tab.BitBtn4.Click();
  GiveReading(h, f1);
  tab.BitBtn2.Click();
  GiveReading(h, f2);
  tab.BitBtn3.Click();
  // Each click uses the reading delivered just before it, so the steps above cannot be reordered.
  // The captions must match exactly, and the second must also be visible, before BitBtn5 is
  // clicked.
  if (tab.StaticText8.Caption() != std::to_string(f1) || !tab.StaticText10.Visible() ||
      tab.StaticText10.Caption() != std::to_string(f2)) {
    throw std::runtime_error("the calibration tab did not take the pair");
  }
  tab.BitBtn5.Click();
}

}  // namespace lot5::test
