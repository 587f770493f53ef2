#include "platform/base/apperror.h"
#include "platform/ui/dialogs.h"
#include "responder.h"
#include "testmain.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

// A statement as long as a document's save writes, in one line.
QString longStatement()
{
    QStringList columns;
    for (int i = 0; i < 120; ++i)
        columns << QString("dd_ckmxbls.column%1").arg(i);
    return "attempt to write a readonly database Unable to fetch row\ninsert into dd_ckmxb (" + columns.join(',')
           + ") select " + columns.join(',') + " from dd_ckmxbls";
}

}

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    // A test's responder reads the sentence and the detail apart.
    void theResponderSeesTheSentenceAndTheDetailApart()
    {
        ScriptedResponder responder;
        Dialogs::message(AppError(QStringLiteral("数据库无法写入！"), longStatement()));
        Dialogs::message(QStringLiteral("保存成功！"));
        QCOMPARE(responder.texts(), (QStringList{QStringLiteral("数据库无法写入！"), QStringLiteral("保存成功！")}));
        QCOMPARE(responder.requests.first().detail, longStatement());
        QVERIFY(responder.requests.last().detail.isEmpty());
    }

    // On the screen: the sentence is the box's text, the server's words and
    // the statement wait behind the details button, and the box stays within
    // the screen however long the statement.
    void theBoxKeepsTheDetailBehindItsButtonAndFitsTheScreen()
    {
        QString text, detail;
        int width = -1;
        int screenWidth = 0;
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            text = box->text();
            detail = box->detailedText();
            // With the detail shown, too.
            for (QAbstractButton *button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::ActionRole)
                    button->click();
            width = box->frameGeometry().width();
            screenWidth = box->screen()->availableGeometry().width();
            box->accept();
        });
        poll.start();
        Dialogs::message(AppError(QStringLiteral("数据库无法写入！"), longStatement()));
        QCOMPARE(text, QStringLiteral("数据库无法写入！"));
        QCOMPARE(detail, longStatement());
        QVERIFY(width > 0);
        QVERIFY2(width <= screenWidth, qPrintable(QString("%1 > %2").arg(width).arg(screenWidth)));
    }
};

CHENGHE_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
