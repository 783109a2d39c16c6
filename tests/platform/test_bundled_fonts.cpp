#include "platform/BundledFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

// The board's font comes with the program: after loading, the family the board asks for is drawn with
// that font itself on any machine, whether the system has it installed or not.
class BundledFontsTest : public QObject {
    Q_OBJECT
private slots:
    void theBoardsFontIsLoadedFromBesideTheProgram() {
        QVERIFY2(!bundledFontFolder().isEmpty(), "no fonts folder beside the program or above it");
        const QStringList families = loadBundledFonts();
        QVERIFY2(families.contains(QStringLiteral("NanumGothic")), qPrintable(families.join(", ")));
        QFont font(QStringLiteral("NanumGothic"));
        font.setPixelSize(13);
        const QFontInfo resolved(font);
        QCOMPARE(resolved.family(), QStringLiteral("NanumGothic"));
        QVERIFY(resolved.exactMatch());
        QFont bold = font;
        bold.setBold(true);
        QVERIFY(QFontInfo(bold).bold());
        // Loading again adds nothing twice.
        QCOMPARE(loadBundledFonts(), families);
    }
};

QTEST_MAIN(BundledFontsTest)
#include "test_bundled_fonts.moc"
