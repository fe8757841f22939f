// What the fitter hears at the tank when a point is taken: a short tone and the point spoken
// in Russian. Both are optional at run time: without a sound device or a speech engine they
// stay silent and say nothing about it.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QTextToSpeech;

namespace lot5 {
class TTankAssistant;
struct TTakenPoint;
}  // namespace lot5

namespace lot5::gui {

// The two outputs, so the decisions can be checked without a loudspeaker.
class PointVoice {
 public:
  virtual ~PointVoice() = default;
  // A short tone; false when no sound device took it.
  virtual bool Tone() = 0;
  // The text spoken in Russian; false when no engine with a Russian voice is there.
  virtual bool Say(const QString& text) = 0;
};

// The tone on the sound card's default output (ALSA), the words through Qt's text-to-speech.
class DeviceVoice : public QObject, public PointVoice {
 public:
  explicit DeviceVoice(QObject* parent = nullptr);
  ~DeviceVoice() override;
  bool Tone() override;
  bool Say(const QString& text) override;
  // Whether a speech engine with a Russian voice was found (looked for at the first words).
  bool CanSpeak();

 private:
  void CloseTone();
  struct Pcm;
  std::unique_ptr<Pcm> pcm_;
  unsigned toneCount_ = 0;
  bool speechLooked_ = false;
  std::unique_ptr<QTextToSpeech> speech_;
};

// Hears the assistant's taken points and sounds or speaks them as its switches say.
class PointAnnouncer : public QObject {
 public:
  PointAnnouncer(TTankAssistant& assistant, PointVoice* voice, QObject* parent = nullptr);
  ~PointAnnouncer() override;
  void Announce(const TTakenPoint& point);
  void SetVoice(PointVoice* voice) { voice_ = voice; }

 private:
  TTankAssistant& assistant_;
  PointVoice* voice_;
};

}  // namespace lot5::gui
