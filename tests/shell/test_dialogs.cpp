#include "data/DatabaseError.h"
#include "shell/ClientApplication.h"
#include "support/RecordingDialogs.h"

#include <QTimer>
#include <stdexcept>

#include <QtTest>

class DialogSeamTest : public QObject {
    Q_OBJECT
private slots:
    // The report shows the text as it was thrown; a standard exception's UTF-8 Korean text too, also
    // where the system's code page is not UTF-8 (Windows).
    void errorsEscapingAHandlerAreReportedAndTheProgramGoesOn_data() {
        QTest::addColumn<bool>("standardException");
        QTest::addColumn<QString>("text");
        QTest::newRow("database error") << false << QStringLiteral("no such table: Area_Q");
        QTest::newRow("database error, Korean") << false << QStringLiteral("센서 테이블이 없습니다");
        QTest::newRow("standard exception, Korean")
            << true << QStringLiteral("파일을 열 수 없습니다: 보고서.xlsx");
    }
    void errorsEscapingAHandlerAreReportedAndTheProgramGoesOn() {
        QFETCH(bool, standardException);
        QFETCH(QString, text);
        RecordingDialogs dialogs;
        static_cast<ClientApplication*>(QCoreApplication::instance())->setErrorReport(&dialogs);
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [standardException, text] {
            if (standardException)
                throw std::runtime_error(text.toStdString());
            throw DatabaseError(text);
        });
        timer.start(0);
        QTRY_COMPARE(dialogs.errors, QStringList{text});
        static_cast<ClientApplication*>(QCoreApplication::instance())->setErrorReport(nullptr);
    }
};

int main(int argc, char** argv) {
    ClientApplication app(argc, argv);
    DialogSeamTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_dialogs.moc"
