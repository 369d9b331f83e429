#include "ui/russian_dialogs.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstring>

namespace mirtak {

namespace {

// The kinds of entry the file dialog's type column names, which Qt's shipped Russian translation
// lacks ("Folder" would stand among the Russian texts).
class EntryKindTexts : public QTranslator {
  public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* source, const char*, int) const override {
        if (std::strcmp(context, "QAbstractFileIconProvider") != 0) {
            return {};
        }
        const std::pair<const char*, const char*> texts[] = {{"Folder", "Папка"},
                                                             {"Drive", "Диск"},
                                                             {"Shortcut", "Ярлык"},
                                                             {"Unknown", "Неизвестно"}};
        for (const auto& [english, russian] : texts) {
            if (std::strcmp(source, english) == 0) {
                return QString::fromUtf8(russian);
            }
        }
        return {};
    }

    bool isEmpty() const override { return false; }
};

}  // namespace

bool use_russian_dialogs() {
    // One of each for the life of the application, which they must outlive.
    static QTranslator* const shipped = new QTranslator(QCoreApplication::instance());
    static QTranslator* const entry_kinds = new EntryKindTexts(QCoreApplication::instance());
    return shipped->load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
           QCoreApplication::installTranslator(shipped) &&
           QCoreApplication::installTranslator(entry_kinds);
}

}  // namespace mirtak
