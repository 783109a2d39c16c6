#include "platform/BundledFonts.h"

#include "platform/FontControlCodes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
        // The system's fonts are listed first: where the system has a family of the same name and style
        // (Debian's fonts-nanum), the font registered last is the one drawn, and that must be ours.
        QFontDatabase::families();
        const QString folder = bundledFontFolder();
        if (folder.isEmpty())
            return loaded;
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            // Loaded from memory, with the control codes unmapped: PDFs written with the font keep
            // their spaces when their text is copied.
            QFile fontFile(QDir(folder).filePath(file));
            if (!fontFile.open(QIODevice::ReadOnly))
                continue;
            const int id =
                QFontDatabase::addApplicationFontFromData(withoutControlCodeGlyphs(fontFile.readAll()));
            for (const QString& family : QFontDatabase::applicationFontFamilies(id))
                if (!loaded.contains(family))
                    loaded.append(family);
        }
        return loaded;
    }();
    return families;
}
