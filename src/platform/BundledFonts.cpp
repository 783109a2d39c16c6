#include "platform/BundledFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

QString bundledFontFolder() {
    const QDir program(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {QStringLiteral("fonts"), QStringLiteral("../fonts"),
          QStringLiteral("../share/GeovantrixDLSTClient/fonts"), QStringLiteral("../../fonts")}) {
        const QString folder = QDir::cleanPath(program.filePath(candidate));
        if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("NanumGothic.ttf"))))
            return folder;
    }
    return {};
}

QStringList loadBundledFonts() {
    static const QStringList families = [] {
        QStringList loaded;
        const QString folder = bundledFontFolder();
        if (folder.isEmpty())
            return loaded;
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            const int id = QFontDatabase::addApplicationFont(QDir(folder).filePath(file));
            for (const QString& family : QFontDatabase::applicationFontFamilies(id))
                if (!loaded.contains(family))
                    loaded.append(family);
        }
        return loaded;
    }();
    return families;
}
