#include "support/RecordingDialogs.h"

#include <QtTest>

class DialogSeamTest : public QObject {
    Q_OBJECT
private slots:
    void reportsGoToInstalledDialogs() {
        RecordingDialogs dialogs;
        reportError(nullptr, QStringLiteral("오류"));
        QCOMPARE(dialogs.errors, QStringList{QStringLiteral("오류")});
    }
};

QTEST_MAIN(DialogSeamTest)
#include "test_dialogs.moc"
