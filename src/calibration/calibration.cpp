#include "calibration/calibration.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "app/form.h"
#include "calibration/calibration_record.h"
#include "text/work_file_name.h"

namespace lot5 {

int32_t RangeSizeForSpan(int32_t f1, int32_t f2) {
  const int64_t span = static_cast<int64_t>(f1) - f2;
  if (span > 4097) return 4096;
  if (span > 2049) return 2048;
  return 1024;
}

void TCalibration::HideReadouts() {
  for (TControl* c : {&F.StaticText7, &F.StaticText8, &F.StaticText9, &F.StaticText10,
                      &F.StaticText11, &F.StaticText23}) {
    c->SetVisible(false);
  }
}

void TCalibration::BitBtn4Click() {
  F.Link.PendingReadParameters = true;  // fresh FMin/FMax before the first press
  F.BitBtn2.SetEnabled(true);
  F.BitBtn5.SetEnabled(true);
  F.BitBtn3.SetEnabled(false);
  F.BitBtn4.SetEnabled(false);
  F.BitBtn12.SetEnabled(false);
  HideReadouts();
  F.ClearStatusLine();
  F.StaticText29.SetCaption("");
}

void TCalibration::BitBtn2Click() {
  const int32_t f = F.Sensor.GaugeFrequency;
  const TSensorStatus& s = F.Sensor;
  if (f < s.FMin || f > s.FMax) {
    F.StaticText7.SetVisible(false);
    F.StaticText8.SetVisible(false);
    F.StaticText11.SetVisible(true);
    F.LockPageControl();
    // The limits in the long texts are fixed; the test uses the sensor's own.
    if (f < s.FMin) {
      F.StaticText11.SetCaption("Ошибка F1<Fmin");
      F.ShowStatusError("Ошибка! Частота F1 меньше  F Min=1200");
    } else {
      F.StaticText11.SetCaption("Ошибка F1>Fmax");
      F.ShowStatusError("Ошибка! Частота F1 больше  F Max=32767");
    }
    return;
  }
  F.BitBtn2.SetEnabled(false);
  F.BitBtn3.SetEnabled(true);
  F.StaticText7.SetVisible(true);
  F.StaticText8.SetVisible(true);
  F.StaticText11.SetVisible(false);
  F.StaticText8.SetCaption(std::to_string(f));
  F1 = f;
}

void TCalibration::BitBtn3Click() {
  const int32_t f = F.Sensor.GaugeFrequency;
  const TSensorStatus& s = F.Sensor;
  if (f < s.FMin || f > s.FMax) {
    F.StaticText9.SetVisible(false);
    F.StaticText10.SetVisible(false);
    F.StaticText23.SetVisible(true);
    F.LockPageControl();
    if (f < s.FMin) {
      F.StaticText23.SetCaption("Ошибка F2<Fmin");
      F.ShowStatusError("Ошибка! Частота F2 меньше  F Min=1200");
    } else {
      F.StaticText23.SetCaption("Ошибка F2>Fmax");
      F.ShowStatusError("Ошибка! Частота F2 больше  F Max=32767");
    }
    return;
  }
  F2 = f;  // kept even when the span is refused
  const int64_t span = static_cast<int64_t>(F1) - F2;
  if (span <= 1025) {
    F.ShowStatusError("Ошибка (F1-F2)=" + std::to_string(span) + " <= 1025");
    return;
  }
  F.BitBtn3.SetEnabled(false);
  F.BitBtn12.SetEnabled(true);
  F.StaticText11.SetVisible(false);
  F.StaticText23.SetVisible(false);
  F.StaticText9.SetVisible(true);
  F.StaticText10.SetVisible(true);
  F.StaticText10.SetCaption(std::to_string(f));
  F.ClearStatusLine();
}

void TCalibration::BitBtn12Click() {
  F.BitBtn3.SetEnabled(false);
  F.BitBtn5.SetEnabled(false);
  F.BitBtn4.SetEnabled(true);
  HideReadouts();
  F.Panel3.SetVisible(true);
}

void TCalibration::BitBtn5Click() {
  for (TControl* b : {&F.BitBtn2, &F.BitBtn3, &F.BitBtn5, &F.BitBtn12}) b->SetEnabled(false);
  F.BitBtn4.SetEnabled(true);
  HideReadouts();
  F.StaticText29.SetCaption("");
}

void TCalibration::ComboBox3Click() {
  if (F.Sensor.OutputForm != 0) {
    // Litres: only the frequency scale.
    F.ComboBox3.SetItemIndex(0);
    F.Panel4.SetVisible(true);
    F.Panel2.SetVisible(false);
  } else {
    F.Panel4.SetVisible(F.ComboBox3.ItemIndex() == 0);
    F.Panel2.SetVisible(F.ComboBox3.ItemIndex() == 1);
  }
  F.Sensor.UpdateLevelGauge();
}

void TCalibration::TabSheet3Show() {
  F.StaticText29.SetCaption("");
}

void TCalibration::StaticText29Click() {
  F.StaticText29.SetCaption("");
}

void TCalibration::SaveCalibrationRecord() {
  const int64_t v = F.RxSpinEdit4.Value();
  if (v < F.RxSpinEdit4.MinValue() || v > F.RxSpinEdit4.MaxValue()) {
    F.ShowStatusError(kMsgBadWorkingLength);
    return;
  }
  F.ClearStatusLine();
  TCalibrationRecord record;
  record.WorkingLength = static_cast<int32_t>(v);

  const auto path = WorkFileName(F.App.CalibrationFolder, kCalibrationFilePrefix, F.Edit6.Text(),
                                 kCalibrationFileExtension);
  if (!path) {
    F.ShowStatusError(kMsgBadRegistrationNumber);
    return;
  }
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::path(*path), ec) &&
      !F.P.Dialogs.AskYesNo("ВНИМАНИЕ!", kQuestionOverwriteRecord)) {
    return;
  }

  record.F1 = F1;
  record.F2 = F2;
  record.RangeSize = RangeSizeForSpan(F1, F2);
  if (!WriteCalibrationRecord(*path, record)) {
    // Nothing goes to the sensor without its record; the panel stays open for another try.
    F.ShowMessageBox(MsgCannotOpenFile(std::filesystem::path(*path).filename().string()));
    return;
  }
  F.Link.PendingWriteEmptyFrequency = true;

  for (TControl* b : {&F.BitBtn2, &F.BitBtn3, &F.BitBtn5, &F.BitBtn12}) b->SetEnabled(false);
  F.BitBtn4.SetEnabled(true);
  HideReadouts();
  F.Panel3.SetVisible(false);
}

void TCalibration::BitBtn14Click() {
  F.Panel3.SetVisible(false);
  F.BitBtn12.SetEnabled(true);
  F.BitBtn5.SetEnabled(false);
}

void TCalibration::FrequenciesWritten() {
  F.StaticText2.SetColor(clBtnFace);  // the text stays
  F.StaticText29.SetCaption("Откалибровано для диапазона " +
                            std::to_string(RangeSizeForSpan(F1, F2)));
}

}  // namespace lot5
