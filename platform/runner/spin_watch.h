// Whether the program spins on input: a host that shows the program in real
// time sleeps only then, so a look never stretches the program's own pacing.
//
// The program spins when it looks at its input again and again with next to
// no work between two looks, nothing new coming or being taken, and no pause
// of its own: a key-reading loop that waits for a key, a chooser that polls
// the mouse. A loop that draws between its looks, or pauses in every pass
// (the palette editor's 80 ms), does its own pacing and is left alone.
//
// Knows nothing of any host: it is told the program clock of each look.
#pragma once

namespace pc::runner {

class SpinWatch {
public:
    // Two looks closer than this (the program's work between them) count as
    // one spin: a small part of a display frame.
    static constexpr double kCloseMs = 2;
    // Close looks in a row before the program counts as spinning.
    static constexpr int kCloseLooks = 16;

    // A look begins at program time now_ms. True when the program spins:
    // the look follows the end of the previous one by less than kCloseMs,
    // and so did the kCloseLooks looks before it.
    bool look_begins(double now_ms);
    // The host has done with the look (after any sleep): the program's own
    // work until its next look is counted from here.
    void look_ends(double now_ms) { last_end_ms_ = now_ms; }
    // The program paused, or something new came in or was taken: whatever
    // it does next is no spin.
    void interrupt() {
        close_looks_ = 0;
        interrupted_ = true;
    }

    bool spinning() const { return close_looks_ >= kCloseLooks; }

private:
    double last_end_ms_ = 0;
    int close_looks_ = 0;
    bool interrupted_ = true;  // the first look follows nothing
};

}  // namespace pc::runner
