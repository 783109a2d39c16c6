#include "data/DatabaseError.h"
#include "shell/ClientApplication.h"
#include "support/RecordingDialogs.h"

#include <QTimer>

#include <QtTest>

class DialogSeamTest : public QObject {
    Q_OBJECT
private slots:
    void errorsEscapingAHandlerAreReportedAndTheProgramGoesOn() {
        RecordingDialogs dialogs;
        static_cast<ClientApplication*>(QCoreApplication::instance())->setErrorReport(&dialogs);
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout,
                         [] { throw DatabaseError(QStringLiteral("no such table: Area_Q")); });
        timer.start(0);
        QTRY_COMPARE(dialogs.errors, QStringList{QStringLiteral("no such table: Area_Q")});
        static_cast<ClientApplication*>(QCoreApplication::instance())->setErrorReport(nullptr);
    }
};

int main(int argc, char** argv) {
    ClientApplication app(argc, argv);
    DialogSeamTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_dialogs.moc"
