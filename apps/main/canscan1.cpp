/*
 * Builds the event scanner on the thread itself, then hands it to follow.
 */
#include "apps/main/canscan1.h"

CANscan1::CANscan1(TZVFE& link, BlockHandler handlemessage)
    : ScanThread("CANscan1"), m_link(link), m_handlemessage(std::move(handlemessage)) {}

void CANscan1::Execute() {
    EventScanner scanner(m_link, m_handlemessage);
    follow(scanner);
}
