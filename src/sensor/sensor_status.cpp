#include "sensor/sensor_status.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/form.h"

namespace lot5 {

namespace {
int32_t U16(const uint8_t* p) {
  return p[0] | p[1] << 8;
}

std::string ZeroPadded(int32_t v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*d", digits, v);
  return buf;
}
}  // namespace

void TSensorStatus::DecodeParameters(const uint8_t* frame) {
  Id1 = frame[3];
  Id2 = frame[4];
  Id3 = U16(frame + 5);
  Id3Low = frame[5];
  F.StaticText12.SetCaption(ZeroPadded(Id1, 2));
  F.StaticText13.SetCaption(ZeroPadded(Id2, 2));
  F.StaticText14.SetCaption(ZeroPadded(Id3, 5));

  FMax = U16(frame + 7);
  FMin = U16(frame + 9);
  F.StaticText20.SetCaption(std::to_string(FMax));
  F.StaticText19.SetCaption(std::to_string(FMin));

  PollMode = frame[11];
  ModeFlags = frame[12];
  F.StaticText17.SetCaption((ModeFlags & 1) ? "OFF" : "ON");

  Temperature = static_cast<int8_t>(frame[13]);
  F.StaticText25.SetCaption(std::to_string(Temperature));

  CodeRange = (ModeFlags >> 2) & 3;
  static const char* const kScale[3][3] = {
      {"500", "1000", "1024"}, {"1000", "2000", "2048"}, {"2000", "4000", "4096"}};
  if (CodeRange < 3) {
    F.Label13.SetCaption(kScale[CodeRange][0]);
    F.Label14.SetCaption(kScale[CodeRange][1]);
    F.StaticText18.SetCaption(kScale[CodeRange][2]);
  } else {
    F.StaticText18.SetCaption("ERROR");
  }
  F.StaticText26.SetCaption((ModeFlags & 2) ? "25" : "12");

  FEmpty = U16(frame + 14);
  FFull = U16(frame + 16);
  F.StaticText28.SetCaption(std::to_string(FEmpty));
  F.StaticText27.SetCaption(std::to_string(FFull));

  if (WriteVerifyPending) {
    WriteVerifyPending = false;
    if (FEmpty != F.Calibration.F1 || FFull != F.Calibration.F2) {
      F.ShowStatusError("Запись калибровки ошибка");
    }
  }

  Version = frame[19] >> 1;
  const int32_t form = frame[19] & 1;
  if (form != OutputForm) {
    OutputForm = form;
    if (form == 0) {
      F.StaticText15.SetCaption("Code");
      F.ComboBox3.SetEnabled(true);
    } else {
      F.StaticText15.SetCaption("Litre");
      F.ComboBox3.SetItemIndex(0);
      F.Panel4.SetVisible(true);
      F.Panel2.SetVisible(false);
      F.ComboBox3.SetEnabled(false);
    }
  }
}

void TSensorStatus::ShowReading(const uint8_t* frame) {
  const int32_t level = U16(frame + 4);
  if (level >= 16384) return;
  LevelCode = level;
  F.StaticText22.SetCaption(std::to_string(LevelCode));
  F.StaticText6.SetCaption(std::to_string(LevelCode));

  Frequency = U16(frame + 6);
  GaugeFrequency = Frequency;
  UpdateLevelGauge();
  F.StaticText21.SetCaption(std::to_string(Frequency));
  F.StaticText1.SetCaption(std::to_string(Frequency));

  Temperature = static_cast<int8_t>(frame[3]);
  F.StaticText25.SetCaption(std::to_string(Temperature));

  const int next = F.VrGauge1.Position() + 5;
  F.VrGauge1.SetPosition(next > 100 ? 0 : next);
}

void TSensorStatus::UpdateLevelGauge() {
  if (OutputForm != 0 || F.ComboBox3.ItemIndex() != 1) {
    if (GaugeFrequency > 35000) GaugeFrequency = 35000;
    // Single-precision rounding as the gauge always did; the divisor 34000 is deliberate.
    const float scaled = static_cast<float>((35000 - GaugeFrequency) * 100 * (1.0 / 34000));
    F.VrGauge2.SetPosition(static_cast<int64_t>(std::trunc(static_cast<double>(scaled) + 0.5)));
    return;
  }
  static const long double kRange[3] = {1024, 2048, 4096};
  if (CodeRange > 2) return;
  F.VrGauge2.SetPosition(static_cast<int64_t>(LevelCode * 100.1L / kRange[CodeRange]));
}

}  // namespace lot5
