#include "data/DatabaseError.h"
#include "shell/ClientApplication.h"
#include "support/RecordingDialogs.h"
#include "ui/UserDialogs.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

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

    // Qt's own buttons speak Korean, and a message box shorter than its title still shows the title
    // whole: the box is as wide as the title bar needs.
    void messageBoxesAreKoreanAndShowTheirTitleWhole() {
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("확인"));
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("취소"));
        const QString title = QStringLiteral("GeovantrixClient");
        const std::unique_ptr<QMessageBox> box =
            makeMessageBox(nullptr, QMessageBox::Information, title, QStringLiteral("저장"));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QCOMPARE(box->windowTitle(), title);
        QVERIFY2(box->width() >= messageBoxTitleRoom(title, box->font()),
                 qPrintable(QString::number(box->width())));
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->buttons().front()->text(), QStringLiteral("확인"));
    }
};

int main(int argc, char** argv) {
    ClientApplication app(argc, argv);
    DialogSeamTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_dialogs.moc"
