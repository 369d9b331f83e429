#include "ui/russian_dialogs.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace mirtak {

bool use_russian_dialogs() {
    // One translator for the life of the application, which it must outlive.
    static QTranslator* const translator = new QTranslator(QCoreApplication::instance());
    return translator->load(QStringLiteral("qtbase_ru"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
           QCoreApplication::installTranslator(translator);
}

}  // namespace mirtak
