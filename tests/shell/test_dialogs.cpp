#include "data/DatabaseError.h"
#include "shell/ClientApplication.h"
#include "support/RecordingDialogs.h"
#include "ui/UserDialogs.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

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
