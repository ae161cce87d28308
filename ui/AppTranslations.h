// The program's Russian (or other) texts and Qt's own dialog texts for a locale: both translators
// are installed into the application while this object lives and removed when it goes.
#pragma once

#include <QLocale>
#include <QTranslator>

class AppTranslations {
public:
    explicit AppTranslations(const QLocale& locale = QLocale());
    AppTranslations(const AppTranslations&) = delete;
    AppTranslations& operator=(const AppTranslations&) = delete;

    // Whether a translation of the program's own texts was found for the locale.
    bool hasProgramTexts() const { return !program_.isEmpty(); }
    // Whether Qt's translation of its own dialogs was found for the locale.
    bool hasQtTexts() const { return !qt_.isEmpty(); }

private:
    // Destroyed first, a QTranslator takes itself out of the application.
    QTranslator qt_;
    QTranslator program_;
};
