#include "app/BoxTurns.h"

#include <QDialog>
#include <QEventLoop>
#include <algorithm>
#include <utility>

namespace nimbrel {

struct BoxTurns::Waiter {
    std::optional<BoxText> OkOnly;
    QEventLoop Loop;
    bool Woken = false;
};

BoxTurns::Turn BoxTurns::Take(const BoxText& box, bool okOnly) {
    if (okOnly && StandsOrWaits(box))
        return Turn(nullptr);
    while (m_open) {
        Waiter waiter;
        if (okOnly)
            waiter.OkOnly = box;
        m_waiters.push_back(&waiter);
        waiter.Loop.exec();
        std::erase(m_waiters, &waiter);
        // Only the program's end stops the wait otherwise: no box then.
        if (!waiter.Woken)
            return Turn(nullptr);
    }
    m_open = true;
    if (okOnly)
        m_openOkOnly = box;
    return Turn(this);
}

bool BoxTurns::StandsOrWaits(const BoxText& box) const {
    return m_openOkOnly == box || std::any_of(m_waiters.begin(), m_waiters.end(),
                                              [&box](const Waiter* waiter) { return waiter->OkOnly == box; });
}

void BoxTurns::EndTurn() {
    m_open = false;
    m_openOkOnly.reset();
    for (Waiter* waiter : m_waiters) {
        waiter->Woken = true;
        waiter->Loop.quit();
    }
}

BoxTurns::Turn::~Turn() {
    End();
}

void BoxTurns::Turn::EndWith(QDialog& box) {
    QObject::connect(&box, &QDialog::finished, &box, [this] { End(); });
}

void BoxTurns::Turn::End() {
    if (BoxTurns* turns = std::exchange(m_turns, nullptr))
        turns->EndTurn();
}

} // namespace nimbrel
