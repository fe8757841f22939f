#include "report/protocol.h"

#include <filesystem>
#include <string>

#include "app/form.h"
#include "calibration/calibration_record.h"
#include "text/file_write.h"
#include "text/format.h"
#include "text/work_file_name.h"

namespace fs = std::filesystem;

namespace lot5 {
namespace {

// One table cell on each side, or one on the left with an empty right half whose last cell is
// 10 or 11 spaces wide.
std::string BothCells(const TTankTable& t, int left, int right) {
  return FormatText("| %05d |  %04d   |  %05d    |  | %05d |  %04d   |  %05d    |\n",
                    t.Volume[left], t.LevelCode[left], t.Frequency[left], t.Volume[right],
                    t.LevelCode[right], t.Frequency[right]);
}
std::string LeftCellNarrow(const TTankTable& t, int row) {
  return FormatText("| %05d |  %04d   |  %05d    |  |       |         |          |\n",
                    t.Volume[row], t.LevelCode[row], t.Frequency[row]);
}
std::string LeftCellWide(const TTankTable& t, int row) {
  return FormatText("| %05d |  %04d   |  %05d    |  |       |         |           |\n",
                    t.Volume[row], t.LevelCode[row], t.Frequency[row]);
}

// The left column runs down the first half, the right column down the second; an odd count
// leaves the middle row for a closing line.
std::string TableLines(const TTankTable& t) {
  const int n = t.PointCount;
  const int h = n / 2;
  if (n == 0) return {};
  if (n == 1) return LeftCellNarrow(t, 0);
  if (n == 2) return BothCells(t, 0, 1);
  std::string out;
  const int rightStart = n % 2 == 0 ? h : h + 1;
  for (int i = 0; i < h; ++i) out += BothCells(t, i, rightStart + i);
  if (n % 2 != 0) out += LeftCellWide(t, h);
  return out;
}

}  // namespace

void TProtocol::WriteProtocolReport() {
  const std::string& number = F.Edit3.Text();
  const auto path =
      WorkFileName(F.App.ProtocolFolder, kProtocolFilePrefix, number, kProtocolFileExtension);
  const auto record = WorkFileName(F.App.CalibrationFolder, kCalibrationFilePrefix, number,
                                   kCalibrationFileExtension);
  if (!path || !record) {
    F.ShowStatusError(kMsgBadRegistrationNumber);
    return;
  }
  const int32_t step = F.Tank.Discreteness();
  const LocalDate today = F.P.Clock.Today();
  const int32_t length = ReadCalibrationLength(*record);

  const std::string separator =
      FormatText("-------------------------------  -------------------------------\n");
  std::string text;
  text += FormatText("                          ПРОТОКОЛ\n");
  text += FormatText("                тарировки датчика уровня\n");
  text += FormatText("Дата %02d.%02d.%02dг.\n", today.Day, today.Month, today.Year - 2000);
  text +=
      FormatText("Номер датчика (ID)  %02d %02d %05d\n", F.Sensor.Id1, F.Sensor.Id2, F.Sensor.Id3);
  text += FormatText("Номер пломбы   %s\n", F.Edit7.Text());
  text += FormatText("Предприятие         %s\n", F.Edit2.Text());
  text += FormatText("Автомобиль   %s       Гос. номер   %s\n", F.Edit1.Text(), number);
  text += length != 0 ? FormatText("Длина датчика уровня %4d мм.\n", length)
                      : FormatText("Длина датчика уровня      НЕ ВВЕДЕНА\n");
  text += FormatText("Дискретность тарировки:  %3d литров\n\n\n", step);
  text += FormatText("Данные тарировки:\n");
  text += separator;
  text += FormatText("| Объем | Число N | Частота F |  | Объем | Число N | Частота F |\n");
  text += separator;
  text += TableLines(F.Tank.Table);
  text += FormatText("-------------------------------  --------------------------------\n");
  text += FormatText("\n\n");
  text += FormatText("Тарировку выполнил        _______________%s\n", F.Edit4.Text());
  text += FormatText("При тарировке присутствовал_______________%s\n", F.Edit5.Text());

  if (!WriteFileReplacing(fs::path(*path), text)) {
    F.ShowMessageBox(MsgCannotOpenFile(fs::path(*path).filename().string()));
  }
}

void TProtocol::BitBtn11Click() {
  WriteProtocolReport();
}

}  // namespace lot5
