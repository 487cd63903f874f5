/*
 * Restores the "C" numeric locale after the QApplication base constructor has set it.
 */
#include "platform/qt_application.h"

#include <clocale>

ZelApplication::ZelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    std::setlocale(LC_NUMERIC, "C");
}
