#include "sensor/sensor_status.h"

#include <cmath>
#include <string>

#include "sensor/parameter_texts.h"

namespace lot5 {

void TSensorStatus::Start() {
  panel_.VrUserLed1.SetActive(true);
  panel_.VrGauge1.SetPosition(0);
}

void TSensorStatus::ShowStale(bool stale) {
  if (stale == stale_) return;
  stale_ = stale;
  for (TControl* field :
       {&panel_.StaticText12, &panel_.StaticText13, &panel_.StaticText14, &panel_.StaticText15,
        &panel_.StaticText18, &panel_.StaticText26, &panel_.StaticText19, &panel_.StaticText20,
        &panel_.StaticText27, &panel_.StaticText28, &panel_.StaticText17, &panel_.StaticText21,
        &panel_.StaticText25, &panel_.StaticText22}) {
    TFont font = field->Font();
    font.Color = stale ? clGray : clWindowText;
    field->SetFont(font);
  }
}

void TSensorStatus::ShowIdentity(const TSensorIdentity& id) {
  // The protocol names the sensor of the latest identity, whichever answer brought it.
  values_.Id1 = id.Id1;
  values_.Id2 = id.Id2;
  values_.Id3 = id.Id3;
  panel_.StaticText12.SetCaption(std::to_string(id.Id1));
  panel_.StaticText13.SetCaption(std::to_string(id.Id2));
  panel_.StaticText14.SetCaption(std::to_string(id.Id3));
}

void TSensorStatus::ShowParameters(const TSensorParameters& p) {
  const TParameterTexts t = ParameterTexts(p);
  TSensorValues& v = values_;
  v.Id1 = p.Id1;
  v.Id2 = p.Id2;
  v.Id3 = p.Id3;
  panel_.StaticText12.SetCaption(t.Id1);
  panel_.StaticText13.SetCaption(t.Id2);
  panel_.StaticText14.SetCaption(t.Id3);

  v.FMax = p.FMax;
  v.FMin = p.FMin;
  panel_.StaticText20.SetCaption(t.FMax);
  panel_.StaticText19.SetCaption(t.FMin);

  panel_.StaticText17.SetCaption(t.Uout);

  v.Temperature = p.Temperature;
  panel_.StaticText25.SetCaption(t.Temperature);

  v.CodeRange = p.CodeRange;
  static const char* const kScale[3][2] = {{"500", "1000"}, {"1000", "2000"}, {"2000", "4000"}};
  if (v.CodeRange < 3) {
    calibration_.Label13.SetCaption(kScale[v.CodeRange][0]);
    calibration_.Label14.SetCaption(kScale[v.CodeRange][1]);
  }
  panel_.StaticText18.SetCaption(t.CodeRange);
  panel_.StaticText26.SetCaption(t.Averaging);

  v.FEmpty = p.FEmpty;
  v.FFull = p.FFull;
  panel_.StaticText28.SetCaption(t.FEmpty);
  panel_.StaticText27.SetCaption(t.FFull);

  v.Version = p.Version;
  if (p.OutputForm != v.OutputForm) {
    v.OutputForm = p.OutputForm;
    if (p.OutputForm == 0) {
      panel_.StaticText15.SetCaption(t.OutputForm);
      calibration_.ComboBox3.SetEnabled(true);
    } else {
      panel_.StaticText15.SetCaption(t.OutputForm);
      calibration_.ComboBox3.SetItemIndex(0);
      calibration_.Panel4.SetVisible(true);
      calibration_.Panel2.SetVisible(false);
      calibration_.ComboBox3.SetEnabled(false);
    }
  }
}

void TSensorStatus::ShowReading(const TSensorReading& r) {
  if (r.LevelCode >= kLevelCodeLimit) return;
  TSensorValues& v = values_;
  v.LevelCode = r.LevelCode;
  panel_.StaticText22.SetCaption(std::to_string(v.LevelCode));
  tank_.StaticText6.SetCaption(std::to_string(v.LevelCode));

  v.Frequency = r.Frequency;
  v.GaugeFrequency = v.Frequency;
  UpdateLevelGauge();
  panel_.StaticText21.SetCaption(std::to_string(v.Frequency));
  tank_.StaticText1.SetCaption(std::to_string(v.Frequency));

  v.Temperature = r.Temperature;
  panel_.StaticText25.SetCaption(std::to_string(v.Temperature));

  const int next = panel_.VrGauge1.Position() + 5;
  panel_.VrGauge1.SetPosition(next > 100 ? 0 : next);
}

void TSensorStatus::UpdateLevelGauge() {
  TSensorValues& v = values_;
  if (v.OutputForm != 0 || calibration_.ComboBox3.ItemIndex() != 1) {
    if (v.GaugeFrequency > 35000) v.GaugeFrequency = 35000;
    // Single-precision rounding as the gauge always did; the divisor 34000 is deliberate.
    const float scaled = static_cast<float>((35000 - v.GaugeFrequency) * 100 * (1.0 / 34000));
    calibration_.VrGauge2.SetPosition(
        static_cast<int64_t>(std::trunc(static_cast<double>(scaled) + 0.5)));
    return;
  }
  static const long double kRange[3] = {1024, 2048, 4096};
  if (v.CodeRange > 2) return;
  calibration_.VrGauge2.SetPosition(
      static_cast<int64_t>(v.LevelCode * 100.1L / kRange[v.CodeRange]));
}

}  // namespace lot5
