/*
 * Plays a sound file through one QSoundEffect that is kept and reused. Failure shows in two ways:
 * play returns false when it is known at once, while a later load error arrives through
 * statusChanged and beeps.
 */
#include "apps/panel/ui/dravikplayer.h"

#include <QApplication>
#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

DravikPlayer::DravikPlayer(QObject* parent) : QObject(parent) {}

bool DravikPlayer::play(const QString& path) {
    if (!QFileInfo(path).isFile() || QMediaDevices::audioOutputs().isEmpty())
        return false;
    // Made at the first sound only, so that a panel without a reader never touches the audio
    // system.
    if (!m_effect) {
        m_effect = new QSoundEffect(this);
        connect(m_effect, &QSoundEffect::statusChanged, this, [this] {
            if (m_effect->status() == QSoundEffect::Error)
                beep();
        });
    }
    // An unchanged source is not loaded again, so its earlier error is answered here.
    const QUrl source = QUrl::fromLocalFile(path);
    if (m_effect->source() != source)
        m_effect->setSource(source);
    else if (m_effect->status() == QSoundEffect::Error)
        return false;
    m_effect->play();
    return true;
}

void DravikPlayer::beep() { QApplication::beep(); }
