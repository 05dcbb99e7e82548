#include "shared/serial/commnoticerelay.h"

#include "shared/serial/zcomm.h"

#include <algorithm>

CommNoticeRelay::CommNoticeRelay(QObject* parent) : QObject(parent) {
    m_hold.setSingleShot(true);
    m_hold.setInterval(holdTime);
    connect(&m_hold, &QTimer::timeout, this, &CommNoticeRelay::deliver);
}

void CommNoticeRelay::post(TZComm* port, uint64_t connection) {
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.push_back({port, connection});
        if (m_state != State::Idle)
            return; // a delivery is on its way already
        m_state = State::Posted;
    }
    QMetaObject::invokeMethod(this, &CommNoticeRelay::deliver, Qt::QueuedConnection);
}

void CommNoticeRelay::forget(const TZComm* port) {
    const std::lock_guard lock(m_mutex);
    auto of = [port](const Notice& n) { return n.port == port; };
    std::erase_if(m_waiting, of);
    std::erase_if(m_delivering, of);
}

void CommNoticeRelay::deliver() {
    {
        const std::lock_guard lock(m_mutex);
        if (m_waiting.empty()) {
            // Quiet for a whole hold: the next notice goes out at once again.
            m_state = State::Idle;
            return;
        }
        m_state = State::Holding;
        m_delivering.swap(m_waiting);
    }
    // A handler may close or destroy another port of this batch, which forget()s it here.
    for (;;) {
        Notice next{};
        {
            const std::lock_guard lock(m_mutex);
            if (m_delivering.empty())
                break;
            next = m_delivering.front();
            m_delivering.erase(m_delivering.begin());
        }
        next.port->MessageCOMM(next.connection);
    }
    m_hold.start();
}
