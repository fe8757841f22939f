/*
 * Leads the operator through a sensor calibration: BitBtn4Click opens a run, BitBtn2Click and
 * BitBtn3Click store the current frequency in Pair, and SaveCalibrationRecord writes the record
 * file before it hands the pair to the link. The enabled states of the buttons carry the order of
 * these steps, so changing one changes the sequence. FrequenciesWritten then arms a check that
 * ParametersDecoded makes against Pair. The level gauge is redrawn from the sensor values apart
 * from that sequence.
 */
#include "calibration/calibration.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "calibration/calibration_record.h"
#include "text/work_file_name.h"
#include "view/registration_number.h"

namespace lot5 {

int32_t RangeSizeForSpan(int32_t f1, int32_t f2) {
  // Widened to 64 bits before subtracting, so two extreme frequencies cannot overflow.
  const int64_t span = static_cast<int64_t>(f1) - f2;
  // Both tests are strict: a span of 4098 gives 4096, 4097 gives 2048, and 2049 gives 1024. Small
  // and negative spans also end at 1024, so callers have to refuse those first with SpanTooSmall.
  if (span > 4097) return 4096;
  if (span > 2049) return 2048;
  return 1024;
}

void TCalibration::HideReadouts() {
  for (TControl* c : {&tab_.StaticText7, &tab_.StaticText8, &tab_.StaticText9, &tab_.StaticText10,
                      &tab_.StaticText11, &tab_.StaticText23}) {
    c->SetVisible(false);
  }
}

void TCalibration::Start() {
  tab_.ComboBox3.SetItemIndex(0);
  tab_.Panel4.SetVisible(true);
  tab_.Panel2.SetVisible(false);
  tab_.VrGauge2.SetPosition(0);
  tab_.BitBtn2.SetEnabled(false);
  tab_.BitBtn3.SetEnabled(false);
  // InProgress() reads this button: enabled, with Panel3 hidden, means that no calibration is
  // running.
  tab_.BitBtn4.SetEnabled(true);
  tab_.BitBtn5.SetEnabled(false);
  HideReadouts();
  tab_.Panel3.SetVisible(false);
  tab_.Panel3.SetPosition(144, 177);
}

void TCalibration::BitBtn4Click() {
  link_.Ask(cmd::ReadParameters);  // fresh FMin/FMax before the first press
  tab_.BitBtn2.SetEnabled(true);
  tab_.BitBtn5.SetEnabled(true);
  tab_.BitBtn3.SetEnabled(false);
  tab_.BitBtn4.SetEnabled(false);
  tab_.BitBtn12.SetEnabled(false);
  HideReadouts();
  line_.Clear();
  tab_.StaticText29.SetCaption("");
}

// A refused frequency leaves Pair.F1 and the buttons as they were, so the operator can press again
// once the frequency is within the limits.
void TCalibration::BitBtn2Click() {
  // Copied once, so the number tested, shown and stored is the same one.
  const int32_t f = sensor_.GaugeFrequency;
  const TSensorValues& s = sensor_;
  if (!FrequencyWithinLimits(f, s.FMin, s.FMax)) {
    tab_.StaticText7.SetVisible(false);
    tab_.StaticText8.SetVisible(false);
    tab_.StaticText11.SetVisible(true);
    line_.Lock();
    // The limits in the long texts are fixed; the test uses the sensor's own.
    if (f < s.FMin) {
      tab_.StaticText11.SetCaption("Ошибка F1<Fmin");
      line_.ShowError("Ошибка! Частота F1 меньше  F Min=1200");
    } else {
      tab_.StaticText11.SetCaption("Ошибка F1>Fmax");
      line_.ShowError("Ошибка! Частота F1 больше  F Max=32767");
    }
    return;
  }
  tab_.BitBtn2.SetEnabled(false);
  tab_.BitBtn3.SetEnabled(true);
  tab_.StaticText7.SetVisible(true);
  tab_.StaticText8.SetVisible(true);
  tab_.StaticText11.SetVisible(false);
  tab_.StaticText8.SetCaption(std::to_string(f));
  Pair.F1 = f;
}

// Tests the limits first and then the span; either refusal returns before the buttons change, so
// F2 can be taken again without repeating F1.
void TCalibration::BitBtn3Click() {
  const int32_t f = sensor_.GaugeFrequency;
  const TSensorValues& s = sensor_;
  if (!FrequencyWithinLimits(f, s.FMin, s.FMax)) {
    tab_.StaticText9.SetVisible(false);
    tab_.StaticText10.SetVisible(false);
    tab_.StaticText23.SetVisible(true);
    line_.Lock();
    if (f < s.FMin) {
      tab_.StaticText23.SetCaption("Ошибка F2<Fmin");
      line_.ShowError("Ошибка! Частота F2 меньше  F Min=1200");
    } else {
      tab_.StaticText23.SetCaption("Ошибка F2>Fmax");
      line_.ShowError("Ошибка! Частота F2 больше  F Max=32767");
    }
    return;
  }
  Pair.F2 = f;  // kept even when the span is refused
  // Signed, so a pair taken the wrong way round shows as a negative number: F1=5000 and F2=6000
  // report -1000. A span of 1025 is still refused and 1026 is the smallest accepted.
  const int64_t span = static_cast<int64_t>(Pair.F1) - Pair.F2;
  if (SpanTooSmall(Pair.F1, Pair.F2)) {
    line_.ShowError("Ошибка (F1-F2)=" + std::to_string(span) +
                    " <= " + std::to_string(kMinSpanExclusive));
    return;
  }
  tab_.BitBtn3.SetEnabled(false);
  tab_.BitBtn12.SetEnabled(true);
  tab_.StaticText11.SetVisible(false);
  tab_.StaticText23.SetVisible(false);
  tab_.StaticText9.SetVisible(true);
  tab_.StaticText10.SetVisible(true);
  tab_.StaticText10.SetCaption(std::to_string(f));
  line_.Clear();
}

// Saves nothing yet. BitBtn4 is enabled again here, so from now on InProgress() stays true through
// the visible Panel3.
void TCalibration::BitBtn12Click() {
  tab_.BitBtn3.SetEnabled(false);
  tab_.BitBtn5.SetEnabled(false);
  tab_.BitBtn4.SetEnabled(true);
  HideReadouts();
  tab_.Panel3.SetVisible(true);
}

// Pair keeps its old numbers; with these buttons disabled, the way back to saving leads through
// BitBtn4Click and two new readings.
void TCalibration::BitBtn5Click() {
  for (TControl* b : {&tab_.BitBtn2, &tab_.BitBtn3, &tab_.BitBtn5, &tab_.BitBtn12})
    b->SetEnabled(false);
  tab_.BitBtn4.SetEnabled(true);
  HideReadouts();
  tab_.StaticText29.SetCaption("");
}

void TCalibration::ComboBox3Click() {
  if (sensor_.OutputForm != 0) {
    ShowFrequencyScale();
  } else {
    tab_.Panel4.SetVisible(tab_.ComboBox3.ItemIndex() == 0);
    tab_.Panel2.SetVisible(tab_.ComboBox3.ItemIndex() == 1);
  }
  status_.SetCodeScale(OnCodeScale());
  status_.HoldGaugeFrequency();
  UpdateLevelGauge();
}

// Both conditions are needed: the selected item counts only while the sensor's output form is 0.
bool TCalibration::OnCodeScale() const {
  return sensor_.OutputForm == 0 && tab_.ComboBox3.ItemIndex() == 1;
}

// SetItemIndex does not raise OnSelect, so the panels and the status have to be brought into line
// here.
void TCalibration::ShowFrequencyScale() {
  // Litres: only the frequency scale.
  tab_.ComboBox3.SetItemIndex(0);
  tab_.Panel4.SetVisible(true);
  tab_.Panel2.SetVisible(false);
  status_.SetCodeScale(false);
}

// On the frequency scale a lower frequency means a higher level: 35000 gives 0, 18000 gives 17000
// * 100 / 34000 = 50, and 1000 gives 100. Results outside 0..100 are clamped by SetPosition.
void TCalibration::UpdateLevelGauge() {
  const TSensorValues& v = sensor_;
  if (!OnCodeScale()) {
    // Single-precision rounding as the gauge always did; the divisor 34000 is deliberate.
    const float scaled = static_cast<float>((35000 - v.GaugeFrequency) * 100 * (1.0 / 34000));
    tab_.VrGauge2.SetPosition(static_cast<int64_t>(std::trunc(static_cast<double>(scaled) + 0.5)));
    return;
  }
  static const long double kRange[3] = {1024, 2048, 4096};
  // A range code beyond the table leaves the gauge where it was.
  if (v.CodeRange > 2) return;
  // The cast truncates, and the extra 0.1 lets the top code reach full scale: 1023 * 100.1 / 1024
  // is 100.002, shown as 100, where a factor of 100 would show 99.
  tab_.VrGauge2.SetPosition(static_cast<int64_t>(v.LevelCode * 100.1L / kRange[v.CodeRange]));
}

// The reading itself only decides whether to redraw; the position comes from sensor_.
void TCalibration::ReadingReceived(const TSensorReading& r, bool) {
  if (r.LevelCode >= kLevelCodeLimit) return;
  UpdateLevelGauge();
}

void TCalibration::TabSheet3Show() {
  tab_.StaticText29.SetCaption("");
}

void TCalibration::StaticText29Click() {
  tab_.StaticText29.SetCaption("");
}

// The checks run from the working length to the file name to the overwrite question, and each
// early return leaves Panel3 open with Pair untouched.
void TCalibration::SaveCalibrationRecord() {
  const auto v = tab_.RxSpinEdit4.ValidValue();
  if (!v) {
    line_.ShowError(kMsgBadWorkingLength);
    return;
  }
  line_.Clear();
  TCalibrationRecord record;
  record.WorkingLength = static_cast<int32_t>(*v);

  // The settled number goes back into the box and the path is built from the box, so the file name
  // matches what the operator sees, including the cut to 30 characters.
  tab_.Edit6.SetText(SettledRegistrationNumber(tab_.Edit6.Text(), dialogs_));
  const auto path = WorkFileName(folders_.CalibrationFolder, kCalibrationFilePrefix,
                                 tab_.Edit6.Text(), kCalibrationFileExtension);
  if (!path) {
    line_.ShowError(kMsgBadRegistrationNumber);
    return;
  }
  std::error_code ec;
  // The question is asked only for an existing file. With the error code overload a failed lookup
  // counts as not existing, and the write below then decides.
  if (std::filesystem::exists(std::filesystem::path(*path), ec) &&
      !dialogs_.AskYesNo("ВНИМАНИЕ!", kQuestionOverwriteRecord)) {
    return;
  }

  record.F1 = Pair.F1;
  record.F2 = Pair.F2;
  record.RangeSize = RangeSizeForSpan(Pair.F1, Pair.F2);
  if (!WriteCalibrationRecord(*path, record)) {
    // Nothing goes to the sensor without its record; the panel stays open for another try.
    boxes_.Show(MsgCannotOpenFile(std::filesystem::path(*path).filename().string()));
    return;
  }
  outcomes_.Tell(kOutcomeFileSaved + *path);
  // F1 and then F2 as they are when each request is built.
  link_.Ask(
      cmd::WriteEmptyFrequency,
      [this] { return std::vector<uint8_t>{LowByte(Pair.F1), HighByte(Pair.F1)}; },
      [this] { return std::vector<uint8_t>{LowByte(Pair.F2), HighByte(Pair.F2)}; });

  for (TControl* b : {&tab_.BitBtn2, &tab_.BitBtn3, &tab_.BitBtn5, &tab_.BitBtn12})
    b->SetEnabled(false);
  tab_.BitBtn4.SetEnabled(true);
  HideReadouts();
  tab_.Panel3.SetVisible(false);
}

// Pair is kept and BitBtn12 enabled, so the panel can be opened again for the same two
// frequencies.
void TCalibration::BitBtn14Click() {
  tab_.Panel3.SetVisible(false);
  tab_.BitBtn12.SetEnabled(true);
  tab_.BitBtn5.SetEnabled(false);
}

void TCalibration::FrequenciesWritten() {
  line_.Calm();
  tab_.StaticText29.SetCaption("Откалибровано для диапазона " +
                               std::to_string(RangeSizeForSpan(Pair.F1, Pair.F2)));
  // Requests nothing itself; the next parameters to arrive, whatever asked for them, are the ones
  // compared.
  verifyPending_ = true;
}

void TCalibration::ParametersDecoded(const TSensorParameters& p) {
  // The code scale's labels follow the code range.
  static const char* const kScale[3][2] = {{"500", "1000"}, {"1000", "2000"}, {"2000", "4000"}};
  // A code outside 0..2 keeps the previous labels.
  if (p.CodeRange >= 0 && p.CodeRange < 3) {
    tab_.Label13.SetCaption(kScale[p.CodeRange][0]);
    tab_.Label14.SetCaption(kScale[p.CodeRange][1]);
  }
  // Acts on a change of form only, so repeated parameters do not undo the operator's choice of
  // scale. The starting value of -1 lets a first form of 0 through.
  if (p.OutputForm != outputForm_) {
    outputForm_ = p.OutputForm;
    if (p.OutputForm == 0) {
      tab_.ComboBox3.SetEnabled(true);
    } else {
      ShowFrequencyScale();
      tab_.ComboBox3.SetEnabled(false);
    }
  }
  if (!verifyPending_) return;
  // Cleared before the comparison, so one write gets one verdict and later parameters do not
  // repeat it.
  verifyPending_ = false;
  if (p.FEmpty != Pair.F1 || p.FFull != Pair.F2) {
    // The sensor holds other frequencies: the tab must not go on saying it is calibrated.
    tab_.StaticText29.SetCaption("");
    line_.ShowError(kMsgCalibrationWriteError);
    outcomes_.Tell(kMsgCalibrationWriteError);
    return;
  }
  outcomes_.Tell(kOutcomeCalibrationWritten);
}

}  // namespace lot5
