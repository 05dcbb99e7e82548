#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>
#include <optional>

// Puts the process into a time zone for one test and back afterwards.
class ZoneSetting {
  public:
    explicit ZoneSetting(const char* zone) {
        if (qEnvironmentVariableIsSet("TZ"))
            m_old = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneSetting() {
        if (m_old)
            qputenv("TZ", *m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneSetting(const ZoneSetting&) = delete;
    ZoneSetting& operator=(const ZoneSetting&) = delete;

  private:
    std::optional<QByteArray> m_old;
};
