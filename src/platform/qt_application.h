// The program's application object.
#pragma once

#include <QApplication>

// A QApplication that keeps the C library's numeric locale at "C". QApplication sets every
// locale category from the user's environment; under a locale with a decimal comma the C
// library would then write "1234,50" where catalog, dBase and report files and expressions
// need "1234.50". Texts for the user's eyes take their separators from QLocale instead.
class ZelApplication final : public QApplication {
public:
    ZelApplication(int& argc, char** argv);
};
