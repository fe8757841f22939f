/*
 * Link events arrive here, are copied into values_ for other owners and written to the panel's
 * captions. An identity, a parameter block or a reading also takes the grey off; a lost link or a
 * sensor not found puts it on and leaves values and texts alone.
 */
#include "sensor/sensor_status.h"

#include <string>

#include "sensor/parameter_texts.h"

namespace lot5 {

void TSensorStatus::Start() {
  panel_.VrGauge1.SetPosition(0);
}

void TSensorStatus::ShowStale(bool stale) {
  // Called on each answer, so the fonts are touched only when the state changes.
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

void TSensorStatus::IdentityReceived(const TSensorIdentity& id) {
  ShowStale(false);
  // The protocol names the sensor of the latest identity, whichever answer brought it.
  values_.Id1 = id.Id1;
  values_.Id2 = id.Id2;
  values_.Id3 = id.Id3;
  // Shown without zero padding, unlike in ParametersDecoded: 7 stands as "7" here and as "07"
  // there.
  panel_.StaticText12.SetCaption(std::to_string(id.Id1));
  panel_.StaticText13.SetCaption(std::to_string(id.Id2));
  panel_.StaticText14.SetCaption(std::to_string(id.Id3));
}

void TSensorStatus::ParametersDecoded(const TSensorParameters& p) {
  ShowStale(false);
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

  // Uout and averaging go to the panel only; values_ has no copy of them.
  panel_.StaticText17.SetCaption(t.Uout);

  v.Temperature = p.Temperature;
  panel_.StaticText25.SetCaption(t.Temperature);

  v.CodeRange = p.CodeRange;
  panel_.StaticText18.SetCaption(t.CodeRange);
  panel_.StaticText26.SetCaption(t.Averaging);

  v.FEmpty = p.FEmpty;
  v.FFull = p.FFull;
  panel_.StaticText28.SetCaption(t.FEmpty);
  panel_.StaticText27.SetCaption(t.FFull);

  v.Version = p.Version;
  // The stored form starts at -1, so a first answer of 0 still writes the caption.
  if (p.OutputForm != v.OutputForm) {
    v.OutputForm = p.OutputForm;
    panel_.StaticText15.SetCaption(t.OutputForm);
  }
}

void TSensorStatus::ReadingReceived(const TSensorReading& r, bool) {
  ShowStale(false);
  // A code at or over the limit discards the whole reading: frequency and temperature keep their
  // previous values too.
  if (r.LevelCode >= kLevelCodeLimit) return;
  TSensorValues& v = values_;
  v.LevelCode = r.LevelCode;
  panel_.StaticText22.SetCaption(std::to_string(v.LevelCode));

  v.Frequency = r.Frequency;
  // Frequency keeps the sensor's number while the copy may be held: on the frequency scale 36000
  // is shown as 36000, but GaugeFrequency becomes 35000.
  v.GaugeFrequency = v.Frequency;
  HoldGaugeFrequency();
  panel_.StaticText21.SetCaption(std::to_string(v.Frequency));

  v.Temperature = r.Temperature;
  panel_.StaticText25.SetCaption(std::to_string(v.Temperature));

  // The bar moves 5 per accepted reading and returns to 0 after 100, showing that readings arrive
  // rather than any measured value.
  const int next = panel_.VrGauge1.Position() + 5;
  panel_.VrGauge1.SetPosition(next > 100 ? 0 : next);
}

// It only lowers the stored value; after a switch to the code scale the full frequency returns
// with the next reading.
void TSensorStatus::HoldGaugeFrequency() {
  // The frequency scale ends at 35000.
  if (!codeScale_ && values_.GaugeFrequency > 35000) values_.GaugeFrequency = 35000;
}

}  // namespace lot5
