// A shop's first day, from an empty database made by `chenghe --init-db`,
// through the program's own windows as an operator works them: after each
// step the stock, the money and the documents are what the day did, and at
// the end the stored documents account for every stock row and balance.

#include "app/allwindows.h"
#include "core/Global.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/login.h"
#include "core/main.h"
#include "core/schema.h"
#include "finance/fydjgl.h"
#include "finance/khyecx.h"
#include "finance/rechargestore.h"
#include "finance/xzfydj.h"
#include "finance/xzysk.h"
#include "finance/ykcz.h"
#include "finance/ykczcx.h"
#include "finance/ywdyskgl.h"
#include "formdriver.h"
#include "masterdata/dckcxx.h"
#include "masterdata/dcsptqb.h"
#include "masterdata/gysgl.h"
#include "masterdata/xzddgys.h"
#include "masterdata/khgl.h"
#include "masterdata/spgl.h"
#include "masterdata/xzddkh.h"
#include "masterdata/xzqy.h"
#include "masterdata/xzsp.h"
#include "mainwindowfixture.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/base/programfolder.h"
#include "platform/db/dataset.h"
#include "platform/files/inifile.h"
#include "platform/ui/panelstatusbar.h"
#include "pdfpreview.h"
#include "reservations/ckgldd.h"
#include "reservations/dcydcx.h"
#include "reservations/xsddgl.h"
#include "reservations/xzdd.h"
#include "reservations/xzgkdd.h"
#include "responder.h"
#include "slips/ckgl.h"
#include "slips/sfjsts.h"
#include "slips/sfjstsz.h"
#include "slips/ywjscx.h"
#include "slips/ywjscxz.h"
#include "slips/xzgk.h"
#include "stock/ckmcgl.h"
#include "stock/ckpdgl.h"
#include "stock/dbgl.h"
#include "stock/xzdb.h"
#include "stock/dcsp.h"
#include "stock/kccxr.h"
#include "stock/rkgl.h"
#include "stock/stockinstore.h"
#include "stock/srqcsj.h"
#include "stock/xzrk.h"
#include "testdb.h"
#include "testmain.h"
#include "../masterdata/customertest.h"
#include "../masterdata/goodstest.h"
#include "../slips/editordriver.h"
#include "../slips/slipeditor.h"
#include "../slips/statuswindow.h"
#include "stock/xzpd.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <latch>
#include <optional>
#include <thread>

namespace {

using CustomerTest::choose;
using CustomerTest::clickNode;

// The clock is pinned to 9:00 on this day before the program starts, and the reservation's
// 2026-06-03 is chosen to lie two days after it.
const QDate Today(2026, 6, 1);

// Looks dbhouse up at every call, so it follows the object that the current EmptyShop made. It may
// be used between start() and the shop's destruction.
Connection &db()
{
    return dbhouse->adoconn;
}

// QVariant turns a null into 0, so an expected 0 does not prove that a value is stored. The checks
// that expect 0 stand beside others that show the row exists.
double number(const QString &sql, const QVariantMap &parameters = {})
{
    return db().scalar(sql, parameters).toDouble();
}

// What the day did so far, kept by the test apart from the program: the
// stock of each goods in each warehouse, each member's balance and how many
// documents of each kind are stored.
struct Books
{
    // Holds running totals. The same key form is built from the stored rows in differences() and
    // in the closing reckoning, so the three have to change together.
    QMap<QString, double> stock;        // "goods@warehouse"
    // A member is compared from the moment it has an entry, which is why a new member is entered
    // with 0.
    QMap<QString, double> balance;      // member code
    // A table is counted only if it is listed, so the test lists its tables at 0 before the first
    // step. A document stored in the wrong one of them then shows up at once.
    QMap<QString, int> documents;       // table of the document headers

    void move(const QString &goods, const QString &warehouse, double quantity)
    {
        // The first move into a warehouse creates the entry from 0, as the transfer does for
        // F001@分店. An entry that falls back to 0 stays in the map, and a stored row with 0 is then
        // expected too.
        stock[goods + "@" + warehouse] += quantity;
    }

    // The stored figures against the books; empty when they agree.
    QStringList differences() const
    {
        QStringList found;
        QMap<QString, double> stored;
        QSqlQuery rows = db().run("select spbh, ckmc, kcsl from dd_kcb");
        while (rows.next())
            stored[rows.value(0).toString() + "@" + rows.value(1).toString()] = rows.value(2).toDouble();
        // The whole maps are compared, so a stock row too many is a difference just as a missing
        // row or a wrong quantity is. The doubles can be compared exactly because the day moves
        // whole pieces.
        if (stored != stock)
            found << "stock " + describe(stored) + " instead of " + describe(stock);
        for (auto it = balance.cbegin(); it != balance.cend(); ++it) {
            const double ye = number("select ye from dd_khmcb where khbh = :k", {{"k", it.key()}});
            // qFuzzyCompare measures relative to the values and is of no use next to 0, where a
            // new member's balance starts. Adding 1 to both sides keeps the comparison meaningful
            // there.
            if (!qFuzzyCompare(1 + ye, 1 + it.value()))
                found << QString("balance of %1 %2 instead of %3").arg(it.key()).arg(ye).arg(it.value());
        }
        for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
            const int count = db().scalar("select count(*) from " + it.key()).toInt();
            if (count != it.value())
                found << QString("%1 holds %2 instead of %3").arg(it.key()).arg(count).arg(it.value());
        }
        return found;
    }

    // QMap runs in key order, so equal maps give equal text. The closing reckoning relies on this
    // when it compares two descriptions, which also makes a failure readable, for instance
    // "F001@总仓=9 F002@总仓=4".
    static QString describe(const QMap<QString, double> &map)
    {
        QStringList items;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            items << it.key() + "=" + QString::number(it.value());
        return items.join(' ');
    }
};

// A macro and not a function, because QVERIFY2 returns from the function it stands in: here that
// ends the test itself, and the failure is reported at the step that caused it. The do-while makes
// it a single statement.
#define CHECK_BOOKS(books)                                                    \
    do {                                                                      \
        const QStringList differences = (books).differences();                \
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join("; "))); \
    } while (false)

// A program folder whose settings file names the shared database of the
// backend under test, filled by the program's own `--init-db`.
class EmptyShop
{
public:
    // With `owner`, the program logs in as a shop's server lets it: as a
    // role that owns the database and nothing more.
    explicit EmptyShop(bool owner = false)
    {
        // On PostgreSQL a new database is made first and its coordinates go into the settings
        // file, where `--init-db` and the program find it. On the other backend no settings file
        // is written and `owner` has no effect.
        if (TestDb::backend() == Backend::PostgreSQL) {
            Connection fresh("shopday_fresh");
            if (owner)
                TestDb::openOwned(fresh, TestDb::createOwnedDatabase());
            else
                TestDb::openFreshShared(fresh, m_home.path());
            // The values are read back from the open connection, so the file names the very
            // database and role that TestDb picked. The host is not written: it is kept for the
            // test, which types it into the login window.
            const QSqlDatabase server = fresh.database();
            IniFile ini(m_home.filePath("chenghe.ini"));
            ini.writeString("database", "driver", "postgresql");
            ini.writeString("database", "port", QString::number(server.port()));
            ini.writeString("database", "database", server.databaseName());
            ini.writeString("database", "user", server.userName());
            ini.save();
            m_server = server.hostName();
        } else {
            m_server = "127.0.0.1";
        }
        // Runs after the block above, when the connection used for making the database has gone
        // out of scope. A failure is kept with its output instead of checked here, since a QVERIFY
        // in a constructor would leave just the constructor.
        m_initialized = TestDb::runInitDb(m_home.path(), &m_initOutput) == 0;
    }
    ~EmptyShop()
    {
        // The windows go first because they work on the data sets that dbhouse owns, then the
        // connections, then the settings. The pointers are set to null so that the next row's shop
        // can be destroyed even if it never started. The temporary folder, a member, is removed
        // after all of this.
        delete Formmain;
        Formmain = nullptr;
        delete dbhouse;
        dbhouse = nullptr;
        delete Settings;
        Settings = nullptr;
        ProgramFolder::setPath({});
    }

    bool initialized() const { return m_initialized; }
    QString initOutput() const { return m_initOutput; }
    QString server() const { return m_server; }
    QString file(const QString &relative) const { return m_home.filePath(relative); }

    // The program starts in the folder as app/chenghe.cpp starts it.
    void start()
    {
        // The folder comes first so that paths resolved through ProgramFolder fall inside the
        // temporary directory from the start. The photo check later opens its file the same way.
        ProgramFolder::setPath(m_home.path());
        Settings = new TGlobal(m_home.filePath("chenghe.ini"));
        DefineSchema();
        Formmain = new TFormmain;
        dbhouse = new Tdbhouse;
        // The test runs the login itself.
        Formmain->Timer3->stop();
        // The window has to be on screen because later steps send real mouse and key events and
        // wait for a window to become active.
        Formmain->show();
    }

private:
    QTemporaryDir m_home;
    QString m_server;
    bool m_initialized = false;
    QString m_initOutput;
};

// Commands are found by the object name of their action below the main menu. opened() triggers the
// result directly, so the name has to exist.
QAction *menuItem(const char *name)
{
    return Formmain->MainMenu1->findChild<QAction *>(name);
}

// The window a menu command opened, as the main window's one child.
template <class Form>
Form *opened(const char *command)
{
    menuItem(command)->trigger();
    const QList<QMdiSubWindow *> children = Formmain->MdiArea->subWindowList();
    // The cast gives null when the child is of another class or there is none. Callers therefore
    // check the pointer before the first use.
    Form *form = children.isEmpty() ? nullptr : qobject_cast<Form *>(children.first()->widget());
    if (form) {
        form->activateWindow();
        // Several steps set the focus and send keys, which needs an active window. A window that
        // stays inactive is only reported, and the step's own checks decide whether it mattered.
        if (!QTest::qWaitForWindowActive(form->window()))
            qWarning("the window did not become active");
    }
    return form;
}

// A second PC on the shared database: `work` runs on a thread with a
// connection of its own as soon as go() releases it, while this PC's
// operator goes on at the windows.
class SecondPc
{
public:
    explicit SecondPc(const std::function<QString(Connection &)> &work)
    {
        // The thread starts in the constructor's body, when the latches and the outcome that it
        // uses have all been constructed.
        m_thread = std::thread([this, work] {
            try {
                // A Qt SQL connection belongs to the thread that created it, so it is opened here
                // and not handed in. While openLike reads this PC's connection, the constructor is
                // still waiting on m_ready, so the two threads do not use it at the same time.
                Connection pc("second_pc");
                pc.openLike(dbhouse->adoconn);
                m_ready.count_down();
                // Connecting is finished by now, so go() releases nothing but the work itself.
                // That brings the two PCs' transactions as close together as the test can arrange.
                m_go.wait();
                m_outcome = work(pc);
            } catch (const AppError &error) {
                m_ready.count_down();
                // The prefix is how a caller tells a failure from a document number: the payment
                // step looks for it, and the stock-in step compares the outcome with the number it
                // expects.
                m_outcome = "error: " + error.message();
            }
        });
        m_ready.wait();
    }
    ~SecondPc() { finish(); }

    void go() { m_go.count_down(); }
    QString finish()
    {
        // The outcome is read after the join, so it needs no lock. Once joined, a further call,
        // such as the destructor's, just returns the stored text.
        if (m_thread.joinable()) {
            go();
            m_thread.join();
        }
        return m_outcome;
    }

private:
    std::latch m_ready{1};
    std::latch m_go{1};
    std::thread m_thread;
    QString m_outcome;
};

// A photo file of the operator's.
QString photoFile(const EmptyShop &shop, const QColor &colour)
{
    // A plain area of one colour, large enough that the pixel (40, 30) checked later lies in its
    // middle.
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(colour);
    QDir().mkpath(shop.file("photos"));
    // QColor::name() gives "#ff0000" for red. Without the first character the file becomes
    // photos/ff0000.jpg.
    const QString file = shop.file("photos/" + colour.name().mid(1) + ".jpg");
    image.save(file, "JPG");
    return file;
}

// The operator ticks the goods in the goods lookup and chooses them.
void tickAndChoose(TFormdcsptqb &lookup, const QStringList &codes)
{
    DataGrid *grid = lookup.dbgrid3;
    for (const QString &code : codes) {
        // Each code is made the current row first, because the position of its tick cell is taken
        // from that row. A QVERIFY that fails here leaves just this function: the failure is
        // recorded, but the goods are not chosen and the caller goes on.
        QVERIFY(dbhouse->qspcx->locate("spbh", code));
        const QModelIndex tick = grid->model()->index(dbhouse->qspcx->row(), grid->columnOf("sfxz"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(tick).center());
    }
    lookup.BitBtn5->click();
}

// The customer of the code, as the editor's search takes a single match.
void takeCustomer(RentalEditor &editor, const QString &code)
{
    editor.Edit21->setText(code);
    editor.BitBtn10->click();
}

// The operator's pick in a drop-down list.
void pick(QComboBox *box, const QString &text)
{
    // A text that is not in the list gives index -1, which empties the box without an error here.
    // The mistake shows up later, in what the step stores. As the index is set by code, QComboBox
    // sends currentIndexChanged but not activated.
    box->setCurrentIndex(box->findText(text));
}

}

// The test is one long day and not a set of separate cases: each step builds on the rows stored
// before it, and the books carry the expected state forward. A step that is moved or dropped
// changes the numbers of the steps after it.
class TestShopDay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RegisterAllWindows();
    }

    // Runs after every data row, also when a check ended the row early, so a pinned clock does not
    // reach the next one.
    void cleanup() { Clock::unpin(); }

    void aShopsDay_data()
    {
        QTest::addColumn<bool>("secondPc");
        QTest::addColumn<bool>("owner");
        QTest::newRow("one PC") << false << false;
        QTest::newRow("a second PC at the same goods and member") << true << false;
        QTest::newRow("one PC, logged in as the database's owner") << false << true;
    }

    void aShopsDay()
    {
        QFETCH(bool, secondPc);
        QFETCH(bool, owner);
        // Both skips come before the shop is made, so a skipped row creates no database and no
        // folder.
        if (secondPc && TestDb::backend() != Backend::PostgreSQL)
            QSKIP("several PCs share a PostgreSQL server");
        if (owner && TestDb::backend() != Backend::PostgreSQL)
            QSKIP("login roles are a server's");
        EmptyShop shop(owner);
        QVERIFY2(shop.initialized(), qPrintable(shop.initOutput()));
        // Pinned before the windows are made, so that dates they take while being built are
        // already those of the day.
        Clock::pin(QDateTime(Today, QTime(9, 0)));
        shop.start();
        ScriptedResponder responder;
        Books books;
        // All the header tables start at 0. The empty stock map likewise demands that a new
        // database holds no stock row at all.
        books.documents = {{"dd_rkhzb", 0}, {"dd_ddhzb", 0}, {"dd_ckhzb", 0}, {"dd_khczb", 0},
                           {"dd_hkb", 0}, {"dd_dbhzb", 0}, {"dd_ckpdb", 0}};

        // The operator logs in as admin with the password the login shows.
        RunLogin([&](Tloginfm &login) { TypeAndLogIn(login, shop.server(), "admin", DefaultAdminPassword()); });
        QVERIFY(LoggedIn);
        QCOMPARE(CurrentUserCode, QString("admin"));
        CHECK_BOOKS(books);
        if (owner) {
            // The program's role may do no more than its database allows,
            // and --init-db made the trigram indexes under it.
            QSqlQuery role = db().run("select rolsuper, rolcreatedb, rolcreaterole from pg_roles "
                                      "where rolname = current_user");
            QVERIFY(role.next());
            // One true value among the three rights is enough to fail. Without this check the row
            // could pass with a role that has more rights than the shop's own.
            QCOMPARE(role.value(0).toBool() || role.value(1).toBool() || role.value(2).toBool(), false);
            QVERIFY(db().scalar("select count(*) from pg_indexes where indexdef like '%gin_trgm_ops%'").toInt() > 0);
        }

        // Two warehouses, the first the main one.
        {
            auto *warehouses = opened<TFormckmcgl>("N2");
            QVERIFY(warehouses);
            // Both warehouses are entered in the same open window, one after the other, so the
            // fields must take the second entry over the first.
            for (const auto &[code, name, main] : {std::tuple{"01", "总仓", "是"}, {"02", "分店", "否"}}) {
                warehouses->Edit2->setText(code);
                typeText(warehouses->Edit1, QString::fromUtf8(name));
                QVERIFY(choose(warehouses->ComboBox1, QString::fromUtf8(main)));
                warehouses->BitBtn1->click();
            }
            QCOMPARE(db().scalar("select ckmc from dd_ckmcb where sfzck = :y", {{"y", QStringLiteral("是")}}).toString(),
                     QStringLiteral("总仓"));
            // Exactly two rows also means that the new database brought no warehouse of its own.
            QCOMPARE(db().scalar("select count(*) from dd_ckmcb").toInt(), 2);
        }

        // The member grade 金卡 at 9 tenths.
        {
            auto *grades = opened<TFormfydjgl>("N25");
            QVERIFY(grades);
            // withModal takes the work in the dialog first and the click that opens it second, so
            // these blocks are best read from their last line: BitBtn2 of the list opens the
            // dialog, then the first function works in it.
            QVERIFY(withModal(Formxzfydj, [](TFormxzfydj &dialog) {
                dialog.Edit1->setText(QStringLiteral("金卡"));
                typeText(dialog.Edit2, "9");
                dialog.BitBtn1->click();
                dialog.BitBtn2->click();
            }, [&] { grades->BitBtn2->click(); }));
            // The discount is kept in tenths: 9 turns the 200 of the later slip into 180.
            QCOMPARE(number("select zk from dd_fydjb where fydj = :g", {{"g", QStringLiteral("金卡")}}), 9.0);
        }

        // A customer category and in it the member 星光剧团 of grade 金卡.
        {
            auto *customers = opened<TFormkhgl>("s_khgl");
            QVERIFY(customers);
            // The category tree has to be filled before a node can be clicked. The number is 0 as
            // long as the shop has no category. For the balance window at the end it is 1.
            QVERIFY(CustomerTest::treeLoaded(customers->tree1, 0));
            QVERIFY(clickNode(customers->tree1, {}));
            QVERIFY(withModal(Formxzqy, [](TFormxzqy &name) {
                typeText(name.Edit1, QStringLiteral("演出团体"));
                name.BitBtn1->click();
            }, [&] { customers->N5->trigger(); }));
            // The category is not typed in the editor. The node clicked here is what puts 演出团体
            // into the customer's lb, which is checked below.
            QVERIFY(clickNode(customers->tree1, {QStringLiteral("演出团体")}));
            QVERIFY(withModal(Formxzddkh, [](TFormxzddkh &editor) {
                editor.Edit1->setText("K001");
                typeText(editor.Edit2, QStringLiteral("星光剧团"));
                typeText(editor.Edit3, QStringLiteral("陈团长"));
                editor.Edit5->setText("13800001234");
                QVERIFY(choose(editor.cbfy, QStringLiteral("是")));
                QVERIFY(choose(editor.cbfydj, QStringLiteral("金卡")));
                // Nobody types the discount: choosing the grade brings its 9 along.
                QCOMPARE(editor.ezk->text(), QString("9"));
                editor.BitBtn1->click();
                editor.BitBtn2->click();
            }, [&] { customers->BitBtn9->click(); }));
            const QVariantMap member = CustomerTest::customer("K001");
            QCOMPARE(member.value("khmc").toString(), QStringLiteral("星光剧团"));
            QCOMPARE(member.value("sffy").toString(), QStringLiteral("是"));
            QCOMPARE(member.value("lb").toString(), QStringLiteral("演出团体"));
            QCOMPARE(member.value("fydj").toString(), QStringLiteral("金卡"));
            QCOMPARE(member.value("zk").toDouble(), 9.0);
            // From here on every check of the books compares K001's balance as well.
            books.balance["K001"] = 0;
        }
        CHECK_BOOKS(books);

        // The goods: 红旗袍 with a photo, and 凤冠.
        {
            auto *goods = opened<TFormspgl>("s_spsz");
            QVERIFY(goods);
            QVERIFY(CustomerTest::treeLoaded(goods->tree1, 0));
            QVERIFY(clickNode(goods->tree1, {}));
            QVERIFY(withModal(Formxzqy, [](TFormxzqy &name) {
                typeText(name.Edit1, QStringLiteral("戏服"));
                name.BitBtn1->click();
            }, [&] { goods->N5->trigger(); }));
            QVERIFY(clickNode(goods->tree1, {QStringLiteral("戏服")}));
            const QString photo = photoFile(shop, Qt::red);
            // Both goods go through the same open editor, with one click on BitBtn1 for each.
            QVERIFY(withModal(Formxzsp, [&](TFormxzsp &editor) {
                for (const auto &[code, name, rent] : {std::tuple{"F001", "红旗袍", "20"}, {"F002", "凤冠", "15"}}) {
                    editor.Edit1->setText(code);
                    typeText(editor.Edit2, QString::fromUtf8(name));
                    editor.Edit3->setText("M");
                    editor.Edit4->setText("200");
                    editor.Edit5->setText(rent);
                    if (QString(code) == "F001") {
                        // The file is handed to the responder before the click, because the click
                        // itself asks for it.
                        responder.answer(photo);
                        editor.BitBtn4->click();
                    }
                    editor.BitBtn1->click();
                }
                editor.BitBtn2->click();
            }, [&] { goods->BitBtn9->click(); }));
            QCOMPARE(db().scalar("select count(*) from dd_spmcb").toInt(), 2);
            const QString stored = db().scalar("select strpath from dd_sptpb where spbh = 'F001'").toString();
            QVERIFY2(!stored.isEmpty(), qPrintable(responder.texts().join('|')));
            // The stored path is relative to the program folder and may hold backslashes. They are
            // turned into slashes so that the file is found on any platform.
            QImage kept(ProgramFolder::file(QString(stored).replace('\\', '/')));
            QVERIFY(!kept.isNull());
            // JPEG does not keep colours exactly, so the middle of the picture has to be clearly
            // red rather than exactly 255.
            QVERIFY(qRed(kept.pixel(40, 30)) > 200);
            // The editor stayed open between the two goods, so this shows that the first one's
            // photo was not carried over to the second.
            QCOMPARE(db().scalar("select count(*) from dd_sptpb where spbh = 'F002'").toInt(), 0);
        }
        CHECK_BOOKS(books);

        // Opening stock: 10 红旗袍 and 4 凤冠 in 总仓.
        {
            auto *view = opened<TFormkccxr>("N3");
            QVERIFY(view);
            // Two dialogs deep: for each of the goods the entry window opens the lookup, which
            // closes again before warehouse and quantity are filled in.
            QVERIFY(withModal(Formsrqcsj, [&](TFormsrqcsj &entry) {
                for (const auto &[code, quantity] : {std::pair{"F001", "10"}, {"F002", "4"}}) {
                    entry.Edit1->setText(code);
                    QVERIFY(withModal(Formdcsptqb, [&](TFormdcsptqb &lookup) {
                        QVERIFY(dbhouse->qspcx->locate("spbh", code));
                        lookup.BitBtn5->click();
                    }, [&] { entry.BitBtn4->click(); }));
                    entry.cbck->setCurrentIndex(entry.cbck->findText(QStringLiteral("总仓")));
                    entry.Edit10->setText(quantity);
                    entry.BitBtn1->click();
                }
                entry.BitBtn2->click();
            }, [&] { view->BitBtn3->click(); }));
            // Opening stock raises no document count in the books. The closing reckoning therefore
            // has to begin from these same two quantities, as the documents alone would not
            // explain them.
            books.move("F001", QStringLiteral("总仓"), 10);
            books.move("F002", QStringLiteral("总仓"), 4);
        }
        CHECK_BOOKS(books);

        // A supplier, and a stock-in of 6 more 红旗袍 into 总仓.
        {
            auto *suppliers = opened<TFormgysgl>("s_gysgl");
            QVERIFY(suppliers);
            QVERIFY(CustomerTest::treeLoaded(suppliers->tree1, 0));
            QVERIFY(clickNode(suppliers->tree1, {}));
            QVERIFY(withModal(Formxzddgys, [](TFormxzddgys &editor) {
                editor.Edit1->setText("G001");
                typeText(editor.Edit2, QStringLiteral("华服厂"));
                editor.BitBtn1->click();
                editor.BitBtn2->click();
            }, [&] { suppliers->BitBtn9->click(); }));
            QCOMPARE(db().scalar("select gysmc from dd_gysmcb where gysbh = 'G001'").toString(), QStringLiteral("华服厂"));

            auto *stockIns = opened<TFormrkgl>("N1");
            QVERIFY(stockIns);
            // The other PC takes 4 红旗袍 into 总仓 under its own number at
            // the moment this one saves: both reach the same stock row.
            std::optional<SecondPc> other;
            // The number exists only while the editor is open, but it is needed again after the
            // save, to be compared with the stored ones.
            QString mine;
            QVERIFY(withModal(Formxzrk, [&](TFormxzrk &editor) {
                mine = editor.Edit2->text();
                // The other PC's number is this one's with its last digit replaced by 2. The check
                // below expects it second in order, so this PC's number has to end in a smaller
                // digit. The thread is started this early so that it has connected by the time the
                // editor is filled in.
                if (secondPc)
                    other.emplace([theirs = mine.left(mine.size() - 1) + "2"](Connection &pc) {
                        // The amount has to agree with the line: 4 pieces at 180 make 720.
                        const QVariantMap line{{"spbh", "F001"}, {"spmc", QStringLiteral("红旗袍")}, {"sl", 4}, {"dj", 180},
                                               {"je", 720}, {"ckmc", QStringLiteral("总仓")}};
                        const StockInRecord stockIn{
                            .number = theirs, .loadedIid = 0,
                            .header = {{"khbh", "G001"}, {"khmc", QStringLiteral("华服厂")}, {"sl", 4}, {"je", 720},
                                       {"ckmc", QStringLiteral("总仓")}, {"drq", Clock::today()}},
                            .lines = {line}};
                        return StoreStockIn(pc, stockIn).number;
                    });
                editor.Edit21->setText("G001");
                editor.BitBtn10->click();
                QCOMPARE(editor.Edit3->text(), QStringLiteral("华服厂"));
                pick(editor.ComboBox1, QStringLiteral("总仓"));
                DataSet &lines = *dbhouse->qrkbd;
                // The first row is put into edit and given a code, and Return in that cell then
                // opens the goods lookup. Focus and current cell have to be set before the key is
                // sent, or it would go elsewhere.
                lines.moveTo(0);
                lines.edit();
                lines.setValue("spbh", "F001");
                editor.DBGrid1->setFocus();
                editor.DBGrid1->setCurrentCell(0, "spbh");
                QVERIFY(withModal(Formdcsptqb, [](TFormdcsptqb &lookup) { tickAndChoose(lookup, {"F001"}); },
                                  [&] { QTest::keyClick(editor.DBGrid1, Qt::Key_Return); }));
                SlipTest::typeRow(lines, 0, {{"sl", 6}, {"dj", 180}});
                // Released right before this PC's own save. Which of the two commits first is left
                // open, and the expected 10 + 6 + 4 = 20 holds for both orders. If one save
                // overwrote the other, 16 or 14 would remain.
                if (other)
                    other->go();
                editor.BitBtn6->click();
                editor.BitBtn9->click();
            }, [&] { stockIns->spSkinButton2->click(); }));
            books.move("F001", QStringLiteral("总仓"), 6);
            books.documents["dd_rkhzb"] += 1;
            // 6 pieces at 180 make 1080. The condition on the quantity keeps the other PC's
            // document for the same supplier, with 4 pieces, out of the result.
            QCOMPARE(number("select je from dd_rkhzb where khmc = :n and sl = 6", {{"n", QStringLiteral("华服厂")}}), 1080.0);
            if (other) {
                // Waits for the other PC to end. If its work failed, the outcome is an error text
                // and the comparison of the numbers shows it.
                const QString theirs = other->finish();
                QCOMPARE(GoodsTest::column("select ddbh from dd_rkhzb order by ddbh"), (QStringList{mine, theirs}));
                books.move("F001", QStringLiteral("总仓"), 4);
                books.documents["dd_rkhzb"] += 1;
            }
        }
        CHECK_BOOKS(books);

        // The rental category 演出套装: both goods at their rental prices.
        {
            auto *categories = opened<TFormxsddgl>("N42");
            QVERIFY(categories);
            QVERIFY(withModal(Formxzdd, [](TFormxzdd &editor) {
                EditorDriver::typeAndEnter(editor.Edit3, QStringLiteral("演出套装"));
                // The letter F is common to both codes, so one entry opens the lookup and both
                // goods are ticked in it.
                QVERIFY(withModal(Formdcsptqb, [](TFormdcsptqb &lookup) { tickAndChoose(lookup, {"F001", "F002"}); },
                                  [&] { EditorDriver::typeAndEnter(editor.Edit6, "F"); }));
                editor.BitBtn6->click();
                editor.BitBtn9->click();
            }, [&] { categories->spSkinButton2->click(); }));
            QCOMPARE(GoodsTest::column("select khmc from dd_hzb"), QStringList{QStringLiteral("演出套装")});
            QCOMPARE(GoodsTest::column("select spbh from dd_mxb order by spbh"), (QStringList{"F001", "F002"}));
            // The prices were not typed in this editor. They are the rents 20 and 15 given to the
            // goods earlier. The category is kept in dd_hzb and dd_mxb, which the books do not
            // count.
            QCOMPARE(GoodsTest::column("select dj from dd_mxb order by spbh"), (QStringList{"20", "15"}));
        }
        CHECK_BOOKS(books);

        // The member reserves the category for two days, 3 红旗袍 of it, with
        // a delivery fee, pays a deposit of 100, and takes the reservation and
        // the deposit receipt home.
        QString reservation;
        {
            auto *reservations = opened<TFormckgldd>("N20");
            QVERIFY(reservations);
            PdfPreview preview;
            QVERIFY(withModal(Formxzckdd, [&](TFormxzckdd &editor) {
                // Kept for the next step, which finds the reservation again by this number.
                reservation = editor.Edit2->text();
                takeCustomer(editor, "K001");
                QCOMPARE(editor.Edit3->text(), QStringLiteral("星光剧团"));
                QCOMPARE(editor.esffy->text(), QStringLiteral("是"));
                typeText(editor.Edit22, QStringLiteral("国庆演出"));
                editor.Edit23->setText("2");
                editor.eksrq->setText("2026-06-03");
                // The category clears the warehouse: it is picked afterwards.
                EditorDriver::pick(editor.ComboBox2, QStringLiteral("演出套装"));
                pick(editor.ComboBox1, QStringLiteral("总仓"));
                DataSet &lines = *dbhouse->qckbd;
                // The line is looked up by its code, so the order in which the category fills the
                // lines does not matter.
                QVERIFY(lines.locate("spbh", "F001"));
                SlipTest::typeLine(lines.row(), {{"sl", 3}});
                QVERIFY(lines.locate("spbh", "F002"));
                // The category sets 1 piece for each of its goods, and the quantity typed for F001
                // must not change the line of F002.
                QCOMPARE(lines.value(lines.row(), "sl").toDouble(), 1.0);
                SlipTest::typeFee(0, {{"fymc", QStringLiteral("运费")}, {"je", 50}});
                editor.edjje->setText("100");
                // The total is the daily rent times the days plus the fee: (3 x 20 + 1 x 15) x 2 +
                // 50 = 200. The member's discount is not in it yet, and neither is the deposit.
                QCOMPARE(editor.Edit24->text(), QString("200"));
                // Both papers are asked for before BitBtn6 is clicked. The previews add up to the
                // 2 checked after the dialog has closed.
                editor.MenuItem1->trigger();
                QVERIFY2(preview.pages.join("\n").contains(QStringLiteral("星光剧团")),
                         qPrintable(responder.texts().join("|")));
                editor.MenuItem3->trigger();
                editor.BitBtn6->click();
                editor.BitBtn9->click();
            }, [&] { reservations->spSkinButton2->click(); }));
            QCOMPARE(preview.shown, 2);
            QVERIFY2(preview.pages.join('\n').contains("100"), qPrintable(preview.pages.join('\n')));
            books.documents["dd_ddhzb"] += 1;
            // No condition is needed, because this is the only reservation of the day, as the
            // count in the books confirms.
            QCOMPARE(db().scalar("select xsdh from dd_ddhzb").toString(), reservation);
            QCOMPARE(number("select djje from dd_ddhzb"), 100.0);
            // The reservation stays open here. It turns to 是 when the slip that takes it over is
            // saved.
            QCOMPARE(db().scalar("select sfwc from dd_ddhzb").toString(), QStringLiteral("否"));
        }
        CHECK_BOOKS(books);     // a reservation moves no stock

        // The member comes for the goods: a slip takes the reservation over,
        // is saved and printed.
        QString slip;
        double receivable = 0;
        {
            auto *slips = opened<TFormckgl>("s_ckdgl");
            QVERIFY(slips);
            PdfPreview preview;
            QVERIFY(withModal(Formxzck, [&](TFormxzck &editor) {
                slip = editor.Edit2->text();
                QVERIFY(withModal(Formdcydcx, [&](TFormdcydcx &picker) {
                    // The picker works on the current row of its list, so the reservation is made
                    // current before it is chosen.
                    QVERIFY(dbhouse->qckhzcx2->locate("xsdh", reservation));
                    picker.BitBtn5->click();
                }, [&] { editor.BitBtn22->click(); }));
                QCOMPARE(editor.eyddjh->text(), reservation);
                // Customer, deposit and discount are not typed in this editor. They have to arrive
                // with the reservation.
                QCOMPARE(editor.Edit21->text(), QString("K001"));
                QCOMPARE(editor.edjje->text(), QString("100"));
                QCOMPARE(editor.ezk->text(), QString("9"));
                // 200 at 9 tenths for the member, less the deposit.
                QCOMPARE(editor.Edit27->text(), QString("180"));
                // 180 less the deposit of 100 leaves 80. The figure is read from the screen and
                // compared below with what was stored, so display and database are held to the
                // same amount.
                receivable = editor.ehjyskje->text().toDouble();
                editor.BitBtn6->click();
                editor.BitBtn9->click();
            }, [&] { slips->spSkinButton2->click(); }));
            // After the save the list has to stand on the new slip, because the button clicked
            // next opens whichever slip is current.
            QCOMPARE(dbhouse->qckhzcx->value(dbhouse->qckhzcx->row(), "xsdh").toString(), slip);
            QVERIFY(withModal(Formxzck, [&](TFormxzck &editor) {
                QCOMPARE(editor.Edit2->text(), slip);
                editor.MenuItem1->trigger();
                editor.BitBtn9->click();
            }, [&] { slips->spSkinButton6->click(); }));
            // This preview belongs to the slip's block alone, so the two papers of the reservation
            // are not counted again.
            QCOMPARE(preview.shown, 1);
            QVERIFY2(preview.pages.join('\n').contains(slip), qPrintable(preview.pages.join('\n')));
            QCOMPARE(receivable, 80.0);
            // The goods leave the stock with the slip and not with the reservation, in the
            // quantities reserved: 3 and 1.
            books.move("F001", QStringLiteral("总仓"), -3);
            books.move("F002", QStringLiteral("总仓"), -1);
            books.documents["dd_ckhzb"] += 1;
            QCOMPARE(db().scalar("select sfwc from dd_ddhzb").toString(), QStringLiteral("是"));
            QCOMPARE(number("select hjyskje from dd_ckhzb"), receivable);
            // Nothing has been paid on the slip yet, so the unpaid amount equals the whole
            // receivable.
            QCOMPARE(number("select wfkje from dd_ckhzb"), receivable);
        }
        CHECK_BOOKS(books);

        // The member tops the balance up with 300.
        {
            auto *recharges = opened<TFormykczcx>("N23");
            QVERIFY(recharges);
            QVERIFY(withModal(Formykcz, [](TFormykcz &dialog) {
                dialog.Edit1->setFocus();
                typeText(dialog.Edit1, "K001");
                // Return in the code field fetches the member: the name, the grade and the balance
                // of 0 checked next are not typed.
                QTest::keyClick(dialog.Edit1, Qt::Key_Return);
                QCOMPARE(dialog.Edit2->text(), QStringLiteral("星光剧团"));
                QCOMPARE(dialog.efydj->text(), QStringLiteral("金卡"));
                QCOMPARE(dialog.Edit3->text(), QString("0"));
                typeText(dialog.Edit4, "300");
                dialog.ekxhje->setFocus();
                // The field proposes its amount when it receives the focus. In a window that is
                // not active, setFocus() delivers no such event, so one is also sent directly.
                QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
                QApplication::sendEvent(dialog.ekxhje, &in);
                QCOMPARE(dialog.ekxhje->text(), QString("300"));
                dialog.spSkinButton2->click();
            }, [&] { recharges->spSkinButton3->click(); }));
            QCOMPARE(responder.lastText(), QStringLiteral("充值成功\r\n当前余额为：300"));
            books.balance["K001"] += 300;
            books.documents["dd_khczb"] += 1;
        }
        CHECK_BOOKS(books);

        // The member pays the slip off from the balance; the other PC tops
        // the same member up at that moment.
        {
            auto *receivables = opened<TFormywdyskgl>("N9");
            QVERIFY(receivables);
            DataGrid *slips = receivables->dbgrid3;
            // The click needs the slip's position on screen. Making the slip current first gives
            // the row, whatever the order of the list.
            QVERIFY(dbhouse->qckhzcx->locate("xsdh", slip));
            QTest::mouseClick(slips->viewport(), Qt::LeftButton, {},
                              slips->visualRect(slips->model()->index(dbhouse->qckhzcx->row(), slips->columnOf("xsdh")))
                                  .center());
            std::optional<SecondPc> other;
            if (secondPc)
                other.emplace([](Connection &pc) {
                    // The amount paid and the amount that may be spent are both 200. The reckoning
                    // at the end adds up the second kind, kxhje, since that is what the balance
                    // grows by.
                    const RechargeRecord recharge{.member = "K001", .name = QStringLiteral("星光剧团"),
                                                  .grade = QStringLiteral("金卡"), .discount = 9, .phone = {},
                                                  .paid = 200, .spendable = 200, .date = Clock::today(),
                                                  .remark = {}, .operatorName = QStringLiteral("店员")};
                    // The first number is CZ26060100901. If SaveRecharge asks again, it gets 902,
                    // so a number is not offered twice.
                    int serial = 0;
                    return SaveRecharge(pc, recharge, [&serial] {
                               return QString("CZ26060100%1").arg(900 + ++serial);
                           }).number;
                });
            QVERIFY(withModal(Formxzysk, [&](TFormxzysk &editor) {
                QCOMPARE(editor.Edit1->text(), slip);
                QCOMPARE(editor.Edit4->text(), QString("80"));
                // The button fills in the whole open amount, so the payment is 80 without typing.
                editor.BitBtn2->click();
                QCOMPARE(editor.Edit9->text(), QString("80"));
                // Released right before the payment is saved, so both PCs change the same balance.
                // In either order 300 - 80 + 200 = 420 must remain. A lost change would leave 220
                // or 500.
                if (other)
                    other->go();
                editor.spSkinButton1->click();
                editor.spSkinButton2->click();
            }, [&] { receivables->spSkinButton9->click(); }));
            QCOMPARE(responder.lastText(), QStringLiteral("数据保存成功！"));
            books.balance["K001"] -= 80;
            books.documents["dd_hkb"] += 1;
            if (other) {
                QVERIFY(!other->finish().startsWith("error"));
                books.balance["K001"] += 200;
                books.documents["dd_khczb"] += 1;
            }
            QCOMPARE(number("select yfkje from dd_ckhzb"), 80.0);
            QCOMPARE(number("select wfkje from dd_ckhzb"), 0.0);
            // The receipt's starting balance is not fixed: it is 300, or 500 if the other PC's
            // recharge came first. What has to hold is that the receipt's closing balance lies 80
            // below it.
            const double before = number("select qye from dd_hkb");
            QCOMPARE(number("select hye from dd_hkb"), before - 80);
        }
        CHECK_BOOKS(books);

        // The member brings the goods back: one 红旗袍 is lost, so the
        // operator types 2 returned for it by hand, puts the slip's goods
        // back into stock and marks the slip ended.
        {
            SlipTest::StatusWindow<TFormywjscx> returns(opened<TFormywjscx>("N18"));
            QVERIFY(returns.form);
            QCOMPARE(returns.listed(), QStringList{slip});
            // Clicking the slip brings up its lines. The quantity typed next goes into row 0, so
            // the check that this row is F001 has to come before it.
            returns.click(returns->dbgrid3, 0, "xsdh");
            QCOMPARE(dbhouse->qckmxcx->value(0, "spbh").toString(), QString("F001"));
            // 2 of the 3 pieces come back. Nothing is typed for F002, whose single piece is
            // expected back in full.
            returns.type(0, "ghsl", "2");
            returns.tick(0);
            // The yes is given beforehand, because the click asks for confirmation before it puts
            // the goods back.
            responder.answer(true);
            returns->spSkinButton1->click();
            QCOMPARE(responder.lastText(), QStringLiteral("自动入库成功！\n1张业务单已入库。"));
            // The slip is ticked anew for the second command, which acts on the ticked slips as
            // the first did.
            returns.tick(0);
            QVERIFY(withModal(Formsfjsts, [](TFormsfjsts &dialog) {
                dialog.ComboBox1->setCurrentText(QStringLiteral("是"));
                dialog.BitBtn1->click();
            }, [&] { returns->spSkinButton2->click(); }));
            books.move("F001", QStringLiteral("总仓"), 2);
            books.move("F002", QStringLiteral("总仓"), 1);
            // This mark decides in the closing reckoning whether a slip's returned quantities
            // count as stock again.
            QCOMPARE(db().scalar("select sfzdrk from dd_ckhzb").toString(), QStringLiteral("是"));
            QCOMPARE(db().scalar("select sfwc from dd_ckhzb").toString(), QStringLiteral("是"));
        }
        CHECK_BOOKS(books);

        // The slip is marked settled.
        {
            SlipTest::StatusWindow<TFormywjscxz> settling(opened<TFormywjscxz>("N19"));
            QVERIFY(settling.form);
            QCOMPARE(settling.listed(), QStringList{slip});
            // Settling changes a mark on the slip and nothing else that the books know of, so the
            // check after this block expects the same figures as the one before it.
            settling.tick(0);
            QVERIFY(withModal(Formsfjstsz, [](TFormsfjstsz &dialog) {
                dialog.ComboBox1->setCurrentText(QStringLiteral("是"));
                dialog.BitBtn1->click();
            }, [&] { settling->spSkinButton2->click(); }));
            QCOMPARE(db().scalar("select jszt from dd_ckhzb").toString(), QStringLiteral("是"));
        }
        CHECK_BOOKS(books);

        // 5 红旗袍 go to the branch shop.
        {
            auto *transfers = opened<TFormdbgl>("N5");
            QVERIFY(transfers);
            QVERIFY(withModal(Formxzdb, [](TFormxzdb &editor) {
                // The warehouse the goods leave is chosen before the lookup, the one they go to
                // after the line has been added.
                pick(editor.ComboBox1, QStringLiteral("总仓"));
                editor.Edit6->setFocus();
                editor.Edit6->setText("F001");
                QVERIFY(withModal(Formdckcxx, [](TFormdckcxx &lookup) {
                    // The same goods may lie in several warehouses, each with a stock row of its
                    // own, so the row is found by goods and warehouse together.
                    QVERIFY(dbhouse->qdckc->locate({"spbh", "ckmc"}, {"F001", QStringLiteral("总仓")}));
                    lookup.BitBtn1->click();
                }, [&] { editor.BitBtn11->click(); }));
                QCOMPARE(editor.Edit7->text(), QStringLiteral("红旗袍"));
                editor.Edit12->setText("5");
                editor.BitBtn1->click();
                pick(editor.ComboBox2, QStringLiteral("分店"));
                editor.BitBtn6->click();
                editor.BitBtn9->click();
            }, [&] { transfers->spSkinButton2->click(); }));
            // One document makes two moves that cancel each other: the total stays the same and
            // only the place changes.
            books.move("F001", QStringLiteral("总仓"), -5);
            books.move("F001", QStringLiteral("分店"), 5);
            books.documents["dd_dbhzb"] += 1;
        }
        CHECK_BOOKS(books);

        // At closing time the operator counts the 红旗袍 in 总仓 and finds
        // one fewer than the books hold.
        {
            auto *view = opened<TFormkccxr>("N3");
            QVERIFY(view);
            QVERIFY(withModal(Formckpdgl, [&](TFormckpdgl &counts) {
                // Three dialogs are nested here: the list of counts opens the entry window, and
                // that opens the picker. Each has to close before the work in the one below it
                // goes on.
                QVERIFY(withModal(Formxzpd, [&](TFormxzpd &entry) {
                    entry.Edit1->setText("F001");
                    QVERIFY(withModal(Formdcsp, [&](TFormdcsp &picker) {
                        QVERIFY(dbhouse->qdcsp->locate({"spbh", "ckmc"}, {"F001", QStringLiteral("总仓")}));
                        picker.BitBtn1->click();
                    }, [&] { entry.BitBtn3->click(); }));
                    // The window has to show 10 + 6 - 3 + 2 - 5 = 10, or 14 when the second PC's 4
                    // came in too. The operator enters one fewer, 9 or 13.
                    QCOMPARE(entry.Edit9->text(), QString::number(books.stock.value(QStringLiteral("F001@总仓"))));
                    entry.Edit10->setText(QString::number(books.stock.value(QStringLiteral("F001@总仓")) - 1));
                    entry.BitBtn1->click();
                    entry.BitBtn2->click();
                }, [&] { counts.BitBtn2->click(); }));
                counts.BitBtn4->click();
            }, [&] { view->BitBtn51->click(); }));
            books.move("F001", QStringLiteral("总仓"), -1);
            books.documents["dd_ckpdb"] += 1;
        }
        CHECK_BOOKS(books);

        // The day balances from what is stored: every stock row is its
        // opening quantity and the documents' movements, every member's
        // balance its recharges less its receipts, every slip's paid and
        // unpaid amounts its receivable.
        const QMap<QString, double> opening{{QStringLiteral("F001@总仓"), 10}, {QStringLiteral("F002@总仓"), 4}};
        // This second account is made from the stored documents and not from the books, so it
        // would also catch a stock row that is right while its document is wrong. For F001 in 总仓
        // it gives 10 + 6 - 3 + 2 - 5 - 1 = 9, and 13 with the second PC.
        QMap<QString, double> accounted = opening;
        // Each query has to return goods, warehouse and quantity in this order. The sign says
        // whether the documents bring goods in or take them out.
        const auto add = [&](const QString &sql, double sign) {
            QSqlQuery rows = db().run(sql);
            while (rows.next())
                accounted[rows.value(0).toString() + "@" + rows.value(1).toString()] += sign * rows.value(2).toDouble();
        };
        add("select spbh, ckmc, sum(sl) from dd_rkmxb group by spbh, ckmc", 1);
        // The warehouse of a slip is taken from its header, so the lines are joined to it by the
        // slip number.
        add("select m.spbh, h.ckmc, sum(m.sl) from dd_ckmxb m join dd_ckhzb h on h.xsdh = m.xsdh"
            " group by m.spbh, h.ckmc", -1);
        // Returned pieces count only for slips whose goods were put back into stock. Here that
        // adds 2 of F001 and 1 of F002.
        add("select m.spbh, h.ckmc, sum(m.ghsl) from dd_ckmxb m join dd_ckhzb h on h.xsdh = m.xsdh"
            " where h.sfzdrk = '是' group by m.spbh, h.ckmc", 1);
        // A transfer is read twice: once as leaving dcckmc, once as arriving in drckmc.
        add("select spbh, dcckmc, sum(dbsl) from dd_dbmxb group by spbh, dcckmc", -1);
        add("select spbh, drckmc, sum(dbsl) from dd_dbmxb group by spbh, drckmc", 1);
        // yksl is the difference found by the count and carries its own sign, -1 here, so it is
        // added and not subtracted.
        add("select spbh, ckmc, sum(yksl) from dd_ckpdb group by spbh, ckmc", 1);
        QCOMPARE(Books::describe(accounted), Books::describe(books.stock));
        QSqlQuery slips = db().run("select xsdh, yfkje, wfkje, hjyskje from dd_ckhzb");
        // For the day's slip that is 80 paid and 0 unpaid against a receivable of 80.
        while (slips.next())
            QVERIFY2(qFuzzyCompare(1 + slips.value(1).toDouble() + slips.value(2).toDouble(), 1 + slips.value(3).toDouble()),
                     qPrintable(slips.value(0).toString()));
        QSqlQuery members = db().run("select khbh, ye from dd_khmcb where sffy = '是'");
        while (members.next()) {
            const QString code = members.value(0).toString();
            // The sum over no rows is null in SQL, and coalesce makes it 0 for a member without
            // recharges.
            const double recharged = number("select coalesce(sum(kxhje), 0) from dd_khczb where khbh = :k", {{"k", code}});
            const double received =
                number("select coalesce(sum(hkje), 0) from dd_hkb where khbh = :k and sffy = '是'", {{"k", code}});
            // For K001 this is 300 - 80 = 220, or 500 - 80 = 420 with the second PC's recharge.
            // Just the receipts marked 是 in sffy lower the balance.
            QVERIFY2(qFuzzyCompare(1 + members.value(1).toDouble(), 1 + recharged - received), qPrintable(code));
        }

        // What the operator reads on the screen says the same: the stock view
        // over every warehouse, and the member's balance.
        {
            auto *view = opened<TFormkccxr>("N3");
            QVERIFY(view);
            pick(view->ComboBox2, QStringLiteral("所有"));
            view->BitBtn38->click();
            double total = 0;
            for (const double quantity : books.stock)
                total += quantity;
            // One row for each entry of the books: F001 in both warehouses and F002 in 总仓, three
            // in all. Their total is 9 + 5 + 4 = 18, or 22 with the second PC.
            QCOMPARE(dbhouse->qkcr->recordCount(), int(books.stock.size()));
            // The totals arrive after the rows, so the status bar is read only once they are no
            // longer pending.
            QTRY_VERIFY(!view->totalsPending());
            QCOMPARE(view->sb1->panel(1)->text(), QString::number(total));

            auto *balances = opened<TFormkhyecx>("N24");
            QVERIFY(balances);
            QVERIFY(CustomerTest::treeLoaded(balances->tree1, 1));
            QVERIFY(clickNode(balances->tree1, {QStringLiteral("演出团体")}));
            QVERIFY(dbhouse->qkhcx->locate("khbh", "K001"));
            QCOMPARE(dbhouse->qkhcx->value(dbhouse->qkhcx->row(), "ye").toDouble(), books.balance.value("K001"));
        }

        // Every window of the navigation panel opens on what the day stored;
        // a dialog among them is left by its close box (Esc keeps an editor open).
        {
            // Messages of the earlier steps stay in the list, so the number so far is the mark:
            // one more and a window had something to say.
            const qsizetype told = responder.requests.size();
            QTimer leave;
            leave.setInterval(5);
            // A modal dialog keeps button->click() from returning until it is closed, so nothing
            // after the click could close it. The timer still fires inside the dialog's own event
            // loop and closes it from there. With no dialog open it does nothing.
            QObject::connect(&leave, &QTimer::timeout, [] {
                if (QWidget *dialog = QApplication::activeModalWidget())
                    dialog->close();
            });
            leave.start();
            const QList<QPushButton *> buttons = Formmain->ExPanel1->findChildren<QPushButton *>();
            // Without this the loop would pass without testing anything if the buttons were not
            // found.
            QVERIFY(buttons.size() > 10);
            for (QPushButton *button : buttons) {
                button->click();
                QCoreApplication::processEvents();
                // Checked after every button, so that the failure names the one whose window
                // spoke.
                QVERIFY2(responder.requests.size() == told,
                         qPrintable(button->text() + ": " + responder.lastText() + "\n"
                                    + responder.requests.last().detail));
            }
        }
        // Closes the day: the program asked no question for which the test had not given an
        // answer.
        QCOMPARE(responder.unanswered, 0);
    }
};

CHENGHE_DB_TEST_MAIN(TestShopDay)
#include "tst_shopday.moc"
