// Typed keys on an X server. A key goes to the window of the program that has the keyboard
// when the program reads it, in the order typed; it is never lost and never goes to another
// program. The X server sends each key to the window that has the keyboard when it is
// typed; the layer adds a few rules of its own:
// - A dialog of the program that closes while it has the keyboard hands the keyboard to the
//   window it returns to, in the same instant (before it is unmapped), with the time of the
//   user's latest key or click: the keys typed next go straight there, with or without a
//   window manager. Once the user has clicked into another program since, the X server
//   refuses that older hand-over. When it refuses it because the dialog itself got the
//   keyboard only after that key (keys typed ahead of it), the dialog still has the keyboard
//   and hands it on with the latest time the program has seen.
// - Qt reads keys in batches and delivers them later, one at a time; by then the window a
//   key was sent to may have closed (the keys typed right after the one that closed a
//   dialog, even once the dialog is deleted), a modal window may block it (the keys typed
//   right after the one that opened it), or Qt may not have made it active yet. Such a key
//   waits, with every key typed after it, and they go in order, one each time the program
//   waits for input, to the window Qt has made active by then.
// - While the progress gauge is up, typed keys wait and go in order once it has gone. Its
//   own Escape and Alt+C act at once when their turn comes (no key typed before them still
//   waits). The gauge never takes the keyboard, nor does the window manager get to make it
//   active.
// - A window opened while another program has the keyboard does not take it, nor asks the
//   window manager for it. It does once the user comes back: the keyboard comes to a window
//   of the program, or the user clicks into one (the click's time hands it the keyboard).
#pragma once

#include <memory>

class KeyForwarding final {
public:
    // Starts when the program runs on an X server and was built with xcb; does nothing
    // otherwise.
    KeyForwarding();
    ~KeyForwarding();
    KeyForwarding(const KeyForwarding&) = delete;
    KeyForwarding& operator=(const KeyForwarding&) = delete;

    // True while a KeyForwarding runs: windows that must not take the keyboard still get
    // their own keys through it.
    static bool Running();

private:
    class Layer;
    std::unique_ptr<Layer> layer_;
};
