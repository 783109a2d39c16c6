#include "data/DatabaseError.h"
#include "shell/ClientApplication.h"
#include "support/RecordingDialogs.h"

#include <QTimer>

#include <QtTest>

class DialogSeamTest : public QObject {
    Q_OBJECT
private slots:
    void reportsGoToInstalledDialogs() {
        RecordingDialogs dialogs;
        reportError(nullptr, QStringLiteral("오류"));
        QCOMPARE(dialogs.errors, QStringList{QStringLiteral("오류")});
    }

    void errorsEscapingAHandlerAreReportedAndTheProgramGoesOn() {
        RecordingDialogs dialogs;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout,
                         [] { throw DatabaseError(QStringLiteral("no such table: Area_Q")); });
        timer.start(0);
        QTRY_COMPARE(dialogs.errors, QStringList{QStringLiteral("no such table: Area_Q")});
    }
};

int main(int argc, char** argv) {
    ClientApplication app(argc, argv);
    DialogSeamTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_dialogs.moc"
