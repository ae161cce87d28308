#include "AppTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

AppTranslations::AppTranslations(const QLocale& locale) {
    // The translator installed last is asked first, so the program's texts win over Qt's.
    if (qt_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt_);
    if (program_.load(locale, QStringLiteral("contamination"), QStringLiteral("_"),
                      QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(&program_);
}
