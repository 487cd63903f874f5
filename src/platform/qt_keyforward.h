// Typed keys under a window manager, on an X server. The X server sends each key to the
// window that has the keyboard when the key is typed; which window that is, is the window
// manager's to decide, and the program never takes the keyboard itself. A key can still
// reach a window of the program that cannot take it at that moment:
// - a window that has just closed (a dialog closed by Alt+O or Enter, a menu left by its
//   access key): the keys typed right after the closing one are addressed to it;
// - a window that a modal window blocks before the window manager has given that modal
//   window the keyboard (the memo editor that a menu has just opened);
// - any window while the progress gauge is up: the gauge does not take the keyboard, and the
//   windows under it take no keys while the long command runs.
// KeyForwarding holds such keys back and sends them on in the order they were typed, one at
// a time whenever the program waits for input, to the window of the program that has the
// keyboard by then: a long command thus takes them when it is done. While another program
// has the keyboard they wait for the user to come back; they never go to another program.
// Nor does a window the program opens meanwhile take the keyboard from that program (the
// quick view at the end of a long search): it asks the window manager for it only once the
// user comes back, by a click into it or to any window of the program.
// Keys typed after held ones wait behind them. While a window that does not take the
// keyboard blocks the others (the gauge), each typed key is first offered to it as a key
// event sent to it: the keys it accepts (Escape presses the gauge's Cancel) are its own.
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
