// Windows that only show how a piece of work goes (the "Saving..." box, and the progress
// gauge where KeyForwarding hands it its keys) and must not take the keyboard from the window
// the user types into, nor from another program.
#pragma once

class QWidget;

// Made before the window is first shown: showing it does not make it the active window, and
// a window manager does not give it the keyboard focus, also when it is clicked (its
// buttons still take clicks). Keys typed meanwhile go on to the window that had them.
void MakePassiveWindow(QWidget* window);
