/*
 * Turns the link's frames and events into log entries, words each as a line, and gives it to two
 * keepers: a bounded queue in memory and, once started, the day's file. Frame and Event build an
 * entry and pass it to Add, which stamps it, files it first and then queues it unless paused.
 * Hidden readings are only counted, separately for the window and for the file, and the file's
 * count is written ahead of its next line. Text joins the queue into what SaveClick writes.
 */
#include "tools/exchange_log.h"

#include <cstdio>
#include <filesystem>

#include "platform/date_time_stamp.h"
#include "text/file_write.h"
#include "text/work_file_name.h"
#include "tools/daily_log.h"

namespace lot5 {

namespace fs = std::filesystem;

std::string VerdictText(TFrameVerdict v, uint8_t status) {
  switch (v) {
    case TFrameVerdict::Request:
      return "запрос";
    case TFrameVerdict::Repeat:
      return "повтор";
    case TFrameVerdict::Answer:
      return "ответ";
    case TFrameVerdict::Refusal:
      return "отказ, статус " + std::to_string(status);
    case TFrameVerdict::BadChecksum:
      return "неверная КС";
    case TFrameVerdict::TimeOut:
      return "нет ответа (тайм-аут)";
    case TFrameVerdict::Unsolicited:
      return "без запроса, не принят";
    case TFrameVerdict::Ignored:
      return "показание во время другого запроса, пропущено";
    case TFrameVerdict::WrongLength:
      return "неверная длина";
    case TFrameVerdict::NoFrame:
      return "байты вне кадра";
  }
  // A value outside the enumerators gets here and gives an empty text.
  return {};
}

std::string HexBytes(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  // Room for two digits and a space per byte: 4 bytes reserve 12 characters and use 11.
  s.reserve(bytes.size() * 3);
  for (uint8_t b : bytes) {
    if (!s.empty()) s += ' ';
    // The high half goes first: 0x9C gives digits[9] and digits[12], "9C".
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

std::string DroppedMarker(uint64_t dropped) {
  return "… удалено более ранних записей: " + std::to_string(dropped) + " …";
}

std::string LogLine(const TLogEntry& e) {
  const int64_t t = e.TimeOfDayMs;
  char head[64];
  // A time of day of 45296007 ms comes out as 12:34:56.007.
  std::snprintf(head, sizeof head, "%9lld мс  %02d:%02d:%02d.%03d  ", static_cast<long long>(e.Ms),
                static_cast<int>(t / 3600000 % 24), static_cast<int>(t / 60000 % 60),
                static_cast<int>(t / 1000 % 60), static_cast<int>(t % 1000));
  std::string line = head;
  switch (e.Direction) {
    case TLogDirection::Sent:
      line += "ПК→ДУ  ";
      break;
    case TLogDirection::Received:
      line += "ДУ→ПК  ";
      break;
    case TLogDirection::Event:
      // An event has no bytes, command or verdict to show, so its words end the line.
      return line + "связь  " + e.Text();
  }
  line += e.Data.empty() ? "—" : HexBytes(e.Bytes());
  line += "  ";
  if (e.Command >= 0) {
    const TCommandInfo* info = FindCommand(static_cast<uint8_t>(e.Command));
    line += info ? info->Name : "код " + std::to_string(e.Command);
    line += "  ";
  }
  line += VerdictText(e.Verdict, e.Status);
  return line;
}

TExchangeLog::TExchangeLog(TDeps deps, size_t capacity)
    : d_(deps), capacity_(capacity), startMs_(deps.Clock.SteadyMs()) {
  if (d_.Link) d_.Link->Subscribe(*this);
}

TExchangeLog::~TExchangeLog() {
  // Readings hidden since the file's last line are counted only here, so the count must be filed
  // before daily_ is destroyed.
  FlushDailyFile();
}

void TExchangeLog::FirstContact(uint8_t number) {
  Event("первый ответ датчика № " + std::to_string(number));
}

void TExchangeLog::StreamUp() {
  Event("поток показаний начат");
}

void TExchangeLog::AddressSet(uint8_t number) {
  Event("№ ДУ изменён на " + std::to_string(number));
}

void TExchangeLog::FrequenciesWritten() {
  Event("частоты записаны");
}

void TExchangeLog::TableWritten() {
  Event("таблица записана");
}

void TExchangeLog::LinkMessage(const std::string& text) {
  Event("сообщение: " + text);
}

void TExchangeLog::LinkLost(const std::string& message) {
  Event(message.empty() ? "поток прерван, снова чтение параметров" : "связь потеряна: " + message);
}

void TExchangeLog::NotFound() {
  Event("датчик не найден");
}

void TExchangeLog::Frame(const TFrameEvent& e) {
  // A refusal or a bad checksum for the same command is no reading and gets its own entry even
  // while readings are hidden.
  const bool reading =
      !e.Sent && e.Command == cmd::StartPolling && e.Verdict == TFrameVerdict::Answer;
  if (hideStreamed_ && reading) {
    // The two counts end at different times: hidden_ at Clear, hiddenUnfiled_ once its line is
    // filed. A pause stops only the first.
    if (!paused_) ++hidden_;
    if (daily_) ++hiddenUnfiled_;
    return;
  }
  // With a day's file the entry is built even during a pause, since Add files it before looking at
  // paused_.
  if (paused_ && !daily_) return;
  TLogEntry entry;
  entry.Direction = e.Sent ? TLogDirection::Sent : TLogDirection::Received;
  entry.Data.assign(e.Bytes.begin(), e.Bytes.end());
  // Bytes that made no frame belong to no command.
  if (e.Verdict != TFrameVerdict::NoFrame) entry.Command = e.Command;
  entry.Verdict = e.Verdict;
  entry.Status = e.Status;
  Add(std::move(entry), reading);
}

void TExchangeLog::Event(const std::string& text) {
  if (paused_ && !daily_) return;
  TLogEntry entry;
  entry.Data = text;
  Add(std::move(entry));
}

void TExchangeLog::Stamp(TLogEntry& e) const {
  e.Ms = d_.Clock.SteadyMs() - startMs_;
  e.TimeOfDayMs = static_cast<int32_t>(d_.Clock.TimeOfDayMs());
}

void TExchangeLog::Add(TLogEntry e, bool streamed) {
  Stamp(e);
  // The day's file keeps everything, whatever the window pauses or clears.
  if (daily_) {
    // The count goes in before the new line, so the file keeps the order in which things happened.
    FileHiddenCount();
    daily_->Add(LogLine(e), streamed);
  }
  if (paused_) return;
  // Making room before the push keeps the queue within its capacity. recorded_ still grows: with a
  // capacity of 3, five entries leave Dropped() at 2.
  if (entries_.size() >= capacity_) entries_.pop_front();
  entries_.push_back(std::move(e));
  ++recorded_;
}

void TExchangeLog::ChooseHideStreamed(bool hide) {
  // SetHideStreamed alone does not report to HideChosen; only this path does.
  SetHideStreamed(hide);
  if (d_.HideChosen) d_.HideChosen(hide);
}

void TExchangeLog::StartDailyFile(const std::string& folder, int keepDays) {
  // A file already in use gets its hidden count and waiting lines before it is replaced. On the
  // first start there is none and this does nothing.
  FlushDailyFile();
  daily_ = std::make_unique<TDailyLogFile>(d_.Clock, d_.Boxes, folder, keepDays);
}

void TExchangeLog::FlushDailyFile() {
  if (!daily_) return;
  FileHiddenCount();
  daily_->Flush();
}

void TExchangeLog::FileHiddenCount() {
  if (!daily_ || hiddenUnfiled_ == 0) return;
  // Where the readings ran, without a line for each.
  TLogEntry count;
  // The line bears the time of its filing, not that of the readings it counts.
  Stamp(count);
  count.Data = "скрыто показаний потока: " + std::to_string(hiddenUnfiled_);
  hiddenUnfiled_ = 0;
  // Passed as streamed, so it may wait and go out in one write with the line that follows it.
  daily_->Add(LogLine(count), true);
}

void TExchangeLog::Clear() {
  // The queue and recorded_ must be emptied together, or Dropped() would count the cleared
  // entries. hiddenUnfiled_ stays, as the day's file is still owed that count.
  entries_.clear();
  hidden_ = 0;
  recorded_ = 0;
  ++clearings_;
}

std::string TExchangeLog::Text() const {
  std::string text;
  if (Dropped() > 0) text += DroppedMarker(Dropped()) + "\n";
  for (const TLogEntry& e : entries_) {
    text += LogLine(e);
    text += '\n';
  }
  if (hidden_ > 0) text += "Скрыто показаний потока: " + std::to_string(hidden_) + "\n";
  return text;
}

std::string TExchangeLog::ProposedFileName() const {
  return "L_" + DateTimeStamp(d_.Clock.Today(), d_.Clock.TimeOfDay()) + ".txt";
}

void TExchangeLog::SaveClick() {
  const TSaveFolder folder = SaveDialogFolder(d_.Folders.ProtocolFolder);
  if (folder.Moved) {
    d_.Boxes.Show(MsgWorkFolderUnavailable(d_.Folders.ProtocolFolder, folder.Folder));
  }
  const auto path = d_.Dialogs.ChooseSaveFile(kLogFilter, folder.Folder, ProposedFileName());
  if (!path) return;
  // The text is made after the dialog closes, so entries that came while it was open are saved
  // too.
  if (!WriteFileReplacing(fs::path(*path), Text())) {
    d_.Boxes.Show(MsgCannotOpenFile(fs::path(*path).filename().string()));
  }
}

}  // namespace lot5
