#include "shared/serial/commnoticerelay.h"

#include "shared/serial/zcomm.h"

CommNoticeRelay::CommNoticeRelay(QObject* parent) : QObject(parent) {}

void CommNoticeRelay::post(TZComm* port, uint64_t connection) {
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.push_back({port, connection});
        if (m_wakeUpPosted)
            return; // the owner has not taken the last batch yet: this notice goes with it
        m_wakeUpPosted = true;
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
        // From here on a new notice wakes the owner again. A handler that runs a nested event
        // loop delivers the rest of this batch from there, in order.
        m_wakeUpPosted = false;
        m_delivering.insert(m_delivering.end(), m_waiting.begin(), m_waiting.end());
        m_waiting.clear();
    }
    // A handler may close or destroy another port of this batch, which forget()s it here.
    for (;;) {
        Notice next{};
        {
            const std::lock_guard lock(m_mutex);
            if (m_delivering.empty())
                return;
            next = m_delivering.front();
            m_delivering.erase(m_delivering.begin());
        }
        next.port->MessageCOMM(next.connection);
    }
}
