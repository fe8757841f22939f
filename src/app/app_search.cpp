// The number search as the status bar shows it: the number under test, the time left and
// "Стоп".
#include "app/app.h"
#include "sensor/sensor_number.h"

namespace lot5 {

std::string SensorFoundText(int number) {
  return "Датчик № " + std::to_string(number) + " найден";
}

std::string SearchProgressText(int number, int64_t leftMs) {
  return "Поиск № ДУ: проверяется № " + std::to_string(number) + ", осталось " +
         TimeLeftText(leftMs);
}

std::string SearchStoppedText(int number) {
  return "Поиск № ДУ остановлен на № " + std::to_string(number);
}

void TApp::ShowSearchProgress() {
  if (!searching_ || !d_.Link.Searching()) return;
  const TTransaction& t = d_.Link.InHand();
  // Every number after this one gets the pause before its request and the whole time-out.
  const int64_t perNumber = kPauseBeforeRequestMs + Command(cmd::ReadParameters).TimeoutMs;
  const int64_t left = (t.Deadline - d_.P.Clock.SteadyMs()) +
                       (kLastSensorNumber - static_cast<int64_t>(t.Address)) * perNumber;
  d_.Outcomes.ShowStoppable(SearchProgressText(t.Address, left), [this] { StopSearch(); });
}

void TApp::StopSearch() {
  if (!searching_) return;
  const int at = d_.Link.InHand().Address;
  EndSearchAtSettingsNumber();
  d_.Outcomes.Tell(SearchStoppedText(at));
}

void TApp::EndSearchAtSettingsNumber() {
  searching_ = false;
  d_.Link.EndSearch();
  d_.SensorTabs.Disable();
  d_.Tab.VrShadowButton1.SetVisible(true);
  d_.Tab.VrShadowButton2.SetVisible(true);
  d_.Tab.RxSpinEdit2.SetValue(Settings.SensorNumber);
  d_.Tab.VrMediaButton1.SetEnabled(true);
  d_.Tab.VrMediaButton2.SetEnabled(true);
}

}  // namespace lot5
