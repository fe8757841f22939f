#include "gui/point_voice.h"

#include <alsa/asoundlib.h>

#include <QLocale>
#include <QTextToSpeech>
#include <QTimer>
#include <cmath>
#include <cstdarg>
#include <vector>

#include "tank/assistant.h"
#include "text/spoken_number.h"

namespace lot5::gui {

namespace {

constexpr unsigned kRate = 22050;
// Two rising notes, a "taken" sign heard over an engine's idle.
constexpr struct {
  double Hz;
  int Ms;
} kNotes[] = {{880, 140}, {0, 40}, {1320, 180}};
// The device is let go once the notes have surely played out.
constexpr int kCloseAfterMs = 1500;

std::vector<int16_t> ToneSamples() {
  std::vector<int16_t> samples;
  for (const auto& note : kNotes) {
    const int n = static_cast<int>(kRate) * note.Ms / 1000;
    const int fade = static_cast<int>(kRate) / 100;  // 10 ms, so the notes do not click
    for (int i = 0; i < n; ++i) {
      double a = note.Hz > 0 ? std::sin(2 * M_PI * note.Hz * i / kRate) : 0;
      a *= std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(n - i) / fade});
      samples.push_back(static_cast<int16_t>(a * 12000));
    }
  }
  return samples;
}

// ALSA's own complaints (no card, no server) would go to the terminal; a missing device is
// normal here.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

struct DeviceVoice::Pcm {
  snd_pcm_t* Handle = nullptr;
};

DeviceVoice::DeviceVoice(QObject* parent) : QObject(parent), pcm_(std::make_unique<Pcm>()) {}

DeviceVoice::~DeviceVoice() {
  CloseTone();
}

void DeviceVoice::CloseTone() {
  if (pcm_->Handle) snd_pcm_close(pcm_->Handle);
  pcm_->Handle = nullptr;
}

bool DeviceVoice::Tone() {
  CloseTone();
  snd_lib_error_set_handler(&Quiet);
  snd_pcm_t* pcm = nullptr;
  // Non-blocking: the window never waits for the sound card.
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
  static const std::vector<int16_t> samples = ToneSamples();
  // The buffer holds the whole tone, so one write hands it over.
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                         1000000) < 0 ||
      snd_pcm_writei(pcm, samples.data(), samples.size()) < 0) {
    snd_pcm_close(pcm);
    return false;
  }
  pcm_->Handle = pcm;
  const unsigned tone = ++toneCount_;
  QTimer::singleShot(kCloseAfterMs, this, [this, tone] {
    if (tone == toneCount_) CloseTone();
  });
  return true;
}

bool DeviceVoice::CanSpeak() {
  if (!speechLooked_) {
    speechLooked_ = true;
    // No engine installed: no object, no error.
    if (QTextToSpeech::availableEngines().isEmpty()) return false;
    auto speech = std::make_unique<QTextToSpeech>();
    if (speech->state() == QTextToSpeech::Error) return false;
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    bool hasRussian = false;
    for (const QLocale& l : speech->availableLocales()) {
      if (l.language() == QLocale::Russian) hasRussian = true;
    }
    // Russian words in another language's voice would be noise.
    if (!hasRussian) return false;
    speech->setLocale(russian);
    speech_ = std::move(speech);
  }
  return speech_ != nullptr;
}

bool DeviceVoice::Say(const QString& text) {
  if (!CanSpeak() || speech_->state() == QTextToSpeech::Error) return false;
  speech_->say(text);
  return true;
}

PointAnnouncer::PointAnnouncer(TTankAssistant& assistant, PointVoice* voice, QObject* parent)
    : QObject(parent), assistant_(assistant), voice_(voice) {
  assistant_.OnPointTaken = [this](const TTakenPoint& p) { Announce(p); };
}

PointAnnouncer::~PointAnnouncer() {
  assistant_.OnPointTaken = nullptr;
}

void PointAnnouncer::Announce(const TTakenPoint& point) {
  if (!voice_) return;
  if (assistant_.Sound()) voice_->Tone();
  if (assistant_.Speech()) {
    voice_->Say(QString::fromStdString(SpokenPoint(point.Number, point.Volume)));
  }
}

}  // namespace lot5::gui
