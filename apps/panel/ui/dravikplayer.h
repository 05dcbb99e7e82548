#pragma once

#include "apps/panel/dravikpoll.h"

#include <QObject>

class QSoundEffect;

// The reading module's sound through Qt Multimedia. A file that is missing or a PC without an
// audio output gives the beep at once; a file that turns out unplayable beeps once it fails.
class DravikPlayer : public QObject, public DravikSound {
    Q_OBJECT
  public:
    explicit DravikPlayer(QObject* parent = nullptr);

    bool play(const QString& path) override;
    void beep() override;

  private:
    QSoundEffect* m_effect = nullptr;
};
