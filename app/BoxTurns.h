#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Ui.h"

class QDialog;

namespace nimbrel {

// What tells one message box from another.
struct BoxText {
    std::string Caption;
    std::string Text;
    MsgIcon Icon = MsgIcon::None;
    bool operator==(const BoxText&) const = default;
};

// Message boxes one at a time. An open box runs an event loop in which
// timers, downloads and the tray go on, and any of them may ask for a box of
// its own: that one waits, in an event loop of its own, until the open box
// is closed instead of opening on top of it. A box with nothing to answer
// but OK that is open or waiting already is not asked for again, so an
// error that comes back at every tick stands once until the user closes it.
//
// Of several waiting boxes the latest comes first: an earlier one waits
// deeper in the nested event loops and goes on only once the later ones
// have returned.
class BoxTurns {
  public:
    // The right to show one box. It ends when the box is closed or the turn
    // goes away, whichever comes first.
    class Turn {
      public:
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

        // False: no box is to be shown, as a repeat or as the program quits.
        explicit operator bool() const { return m_turns != nullptr; }
        // Ends the turn the moment `box` is closed, before its exec()
        // returns: a box waiting in a loop above that exec() can only open
        // then, and that exec() only returns once the waiting box has.
        void EndWith(QDialog& box);

      private:
        friend class BoxTurns;
        explicit Turn(BoxTurns* turns) : m_turns(turns) {}
        void End();

        BoxTurns* m_turns;
    };

    // Waits until no box is open, then takes the turn. `okOnly`: the box
    // has only OK, so one of the same text open or waiting stands for it.
    Turn Take(const BoxText& box, bool okOnly);

  private:
    struct Waiter;

    bool StandsOrWaits(const BoxText& box) const;
    void EndTurn();

    bool m_open = false;
    std::optional<BoxText> m_openOkOnly;
    std::vector<Waiter*> m_waiters;
};

} // namespace nimbrel
