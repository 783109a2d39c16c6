#include "platform/BundledFonts.h"
#include "platform/FontControlCodes.h"

#include <QDir>
#include <QFile>
#include <QRawFont>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray bundledFont(const QString& name) {
    QFile file(QDir(bundledFontFolder()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint32 glyphOf(const QRawFont& font, char32_t code) {
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&code, 1));
    return glyphs.isEmpty() ? 0 : glyphs.first();
}

} // namespace

// The bundled fonts as loaded: control codes without glyphs, so that the space's glyph is named after
// the space in a PDF, and every other character drawn exactly as before.
class FontControlCodesTest : public QObject {
    Q_OBJECT
private slots:
    void controlCodesLoseTheirGlyphsAndNothingElseChanges_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("regular") << QStringLiteral("NanumGothic.ttf");
        QTest::newRow("bold") << QStringLiteral("NanumGothicBold.ttf");
    }
    void controlCodesLoseTheirGlyphsAndNothingElseChanges() {
        QFETCH(QString, file);
        const QByteArray data = bundledFont(file);
        QVERIFY2(!data.isEmpty(), qPrintable(file));
        const QRawFont before(data, 12);
        const QRawFont after(withoutControlCodeGlyphs(data), 12);
        QVERIFY(before.isValid() && after.isValid());
        const quint32 space = glyphOf(before, U' ');
        QVERIFY(space != 0);
        // As shipped, every control code draws the space's glyph.
        QCOMPARE(glyphOf(before, 0x01), space);
        for (char32_t code = 0; code < 0x20; ++code) {
            if (code == U'\t') {
                // Still a blank, but not the space's own glyph.
                QCOMPARE(glyphOf(after, code), glyphOf(before, 0x3000));
                QVERIFY(glyphOf(after, code) != space);
            } else {
                QVERIFY2(glyphOf(after, code) == 0, qPrintable(QString::number(code, 16)));
            }
        }
        for (char32_t code = 0x20; code < 0x10000; ++code) {
            if (code >= 0xD800 && code < 0xE000)
                continue;
            if (glyphOf(after, code) != glyphOf(before, code))
                QFAIL(qPrintable(QStringLiteral("U+%1 changed").arg(quint32(code), 4, 16, QLatin1Char('0'))));
        }
    }

    // The program's font as the painter gets it is the one without control codes, also where the system
    // has the same family installed.
    void theLoadedFontHasNoControlCodes() {
        QVERIFY(loadBundledFonts().contains(QStringLiteral("NanumGothic")));
        for (const bool bold : {false, true}) {
            QFont font(QStringLiteral("NanumGothic"));
            font.setPixelSize(12);
            font.setBold(bold);
            const QRawFont raw = QRawFont::fromFont(font);
            QVERIFY(glyphOf(raw, U' ') != 0);
            QCOMPARE(glyphOf(raw, 0x01), quint32(0));
        }
    }

    // Data cut short, or no font at all, comes back as it was: nothing is read or written past its end.
    void brokenDataComesBackUnchanged() {
        const QByteArray font = bundledFont(QStringLiteral("NanumGothic.ttf"));
        // The table directory names the character map's offset 8 bytes after its tag.
        const qsizetype tag = font.indexOf("cmap");
        QVERIFY(tag > 0 && tag < 12 + 16 * 64);
        const qsizetype cmap = qsizetype(qFromBigEndian<quint32>(font.constData() + tag + 8));
        const QList<QByteArray> cases{QByteArray(),          QByteArray("not a font"),
                                      QByteArray(12, '\0'),  QByteArray(20000, '\xFF'),
                                      font.left(tag + 12),     // the map's offset cut
                                      font.left(cmap + 2),     // its header cut
                                      font.left(cmap + 1000)}; // its Unicode subtable cut
        for (const QByteArray& data : cases)
            QCOMPARE(withoutControlCodeGlyphs(data), data);
        QVERIFY(withoutControlCodeGlyphs(font) != font);
    }
};

QTEST_MAIN(FontControlCodesTest)
#include "test_font_control_codes.moc"
