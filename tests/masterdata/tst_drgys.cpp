/*
 * Drives the supplier import end to end and checks what it leaves in the database, the list, the
 * progress bar and the dialogs. A test fills the database through a DbFixture, queues the answer
 * for the open-file dialog in a ScriptedResponder, clicks a category in the list's tree and lets
 * runImport press the buttons. That order matters: the responder must hold its answer before the
 * click, because the dialog comes up while the click is still running. Workbooks come from stored
 * fixtures or are written by the test itself. The tests share the connection dbhouse->adoconn,
 * through which the helpers read the stored rows back independently of the window.
 */
#include "core/dbware.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "masterdata/drgys.h"
#include "platform/base/apperror.h"
#include "platform/base/programfolder.h"
#include "platform/db/dberror.h"
#include "platform/files/xlsbiffwriter.h"
#include "platform/files/xlsreader.h"
#include "platform/ui/datagrid.h"
#include "refusewrites.h"
#include "responder.h"
#include "suppliertest.h"
#include "testdb.h"
#include "testmain.h"
#include "workbooks.h"
#include "xlsrecords.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>

using namespace CustomerTest;
using namespace SupplierTest;

namespace {

// A sheet of code and name per row below the heading, as a person saves it.
void writeSheet(const QString &fileName, const QList<QStringList> &rows)
{
    // Sheet row 0 holds the heading, so rows.at(0) lands in row 1, which the import's messages
    // call row 2. A list may be shorter than the sheet's ten columns; the cells after it are then
    // not written at all.
    XlsFile xls = XlsCreateFile(fileName);
    XlsWriteLabel(xls, 0, 0, QStringLiteral("供货商编号"));
    XlsWriteLabel(xls, 0, 1, QStringLiteral("供货商名称"));
    for (int row = 0; row < rows.size(); ++row)
        for (int column = 0; column < rows.at(row).size(); ++column)
            XlsWriteLabel(xls, quint16(row + 1), quint16(column), rows.at(row).at(column));
    XlsCloseFile(xls);
}

// Code and name of every stored supplier, "code=name", in code order.
QStringList storedSuppliers()
{
    // An entry also carries the category after the name, for example "S003=北京道具@道具", so one
    // comparison covers code, name and filing.
    QStringList stored;
    QSqlQuery rows = dbhouse->adoconn.run("select gysbh,gysmc,lb from dd_gysmcb order by iid");
    while (rows.next())
        stored << rows.value(0).toString() + "=" + rows.value(1).toString() + "@" + rows.value(2).toString();
    // Sorting the finished strings overrides the query's order by iid. An expected list must be
    // sorted the same way before it is compared.
    stored.sort();
    return stored;
}

// What an import from the supplier list left behind.
struct Import
{
    // Takes withModal's result, and stays false when the click in the list opened no import
    // window.
    bool windowShown = false;
    QString category;           // the import window's "类别名称："
    // Visibility right after the import button's click returned: the window closes itself after a
    // successful import and stays open after a failure or a cancelled file choice.
    bool openAfterwards = false;
    // The bar can rest at 0, so -1 marks that the window was not reached and no value was read.
    int progressAfterwards = -1;
};

// The operator clicks 导入供货商 in the list and, in the import window,
// 导入供货商资料; the responder answers the open-file dialog.
Import runImport(ListWindow &window)
{
    // The last lambda's click opens the modal window, and the first lambda works on that window
    // while the click is still pending. The result is filled by reference from inside it, so
    // without a window the defaults remain.
    Import import;
    import.windowShown = withModal(Formdrgys, [&](TFormdrgys &form) {
        import.category = form.lblNodeCaption->text();
        // Returns when the import has ended and its dialogs have been answered, so the two lines
        // below read the state it left.
        form.BitBtn1->click();
        import.openAfterwards = form.isVisible();
        import.progressAfterwards = form.pg1->value();
    }, [&] { window->BitBtn5->click(); });
    return import;
}

// Leaves out the file and folder dialogs, so a test can compare the whole list and thereby also
// prove that no second message appeared.
QStringList messages(const ScriptedResponder &responder)
{
    // Keeps the order in which the messages were shown, which is why tests with two operations can
    // look at the last one.
    QStringList texts;
    for (const Dialogs::Request &request : responder.requests)
        if (request.kind == Dialogs::Kind::Message)
            texts << request.text;
    return texts;
}

// The sheet's columns, as the import stores them.
const QStringList SheetColumns{"gysbh", "gysmc", "gysdz", "lxr", "lxdh", "czhm", "khyh", "gszh", "gssh", "bzsm"};

// Whether the supplier's column holds exactly `text` (an empty text is '', not NULL).
bool storedAs(const QString &code, const QString &column, const QString &text)
{
    // The column name is joined into the statement because a column cannot be a bound parameter;
    // code and text are bound. A null QString is turned into an empty one first, since bound as
    // NULL it would match nothing: "= NULL" is not true for any row. Demanding a count of 1 also
    // fails when the code is stored twice.
    return dbhouse->adoconn
               .scalar("select count(*) from dd_gysmcb where gysbh = :k and " + column + " = :t",
                       {{"k", code}, {"t", text.isNull() ? QStringLiteral("") : text}})
               .toInt()
           == 1;
}

// The database refuses to store supplier 1004, as it would a value it cannot take.
void refuseSupplier1004()
{
    // The trigger fires on inserts alone, so 1004 must not be stored beforehand; an update of it
    // would pass.
    QSqlQuery query(dbhouse->adoconn.database());
    // SQLite takes the trigger with its body in one statement. PostgreSQL needs the function
    // first, because the trigger refers to it. Both raise the same words, which the test looks for
    // in the dialog's detail.
    const QStringList statements =
        TestDb::backend() == Backend::SQLite
            ? QStringList{"create trigger refuse_1004 before insert on dd_gysmcb when new.gysbh = '1004' "
                          "begin select raise(abort, 'supplier 1004 refused'); end"}
            : QStringList{"create function refuse_1004() returns trigger language plpgsql as $$ begin "
                          "if new.gysbh = '1004' then raise exception 'supplier 1004 refused'; end if; "
                          "return new; end $$",
                          "create trigger refuse_1004 before insert on dd_gysmcb for each row "
                          "execute function refuse_1004()"};
    for (const QString &statement : statements)
        QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
}

}

// Qt Test runs the private slots as tests, and a slot named like another with "_data" appended
// fills that one's table of cases. A test body builds its own DbFixture and runs once per table
// row, so its expected counts start from what it stored itself, usually the four suppliers of
// addSuppliers.
class TestDrgys : public QObject
{
    Q_OBJECT

private slots:
    // Every row below the heading with a code and a name: new codes are filed
    // in the list's category, stored codes updated in their own; cells are
    // trimmed and numbers read as typed; the list shows the result.
    void importsTheSheetIntoTheSelectedCategory()
    {
        // Declared first, since the helpers below store through the connection it provides, and
        // destroyed last, after the window.
        DbFixture fixture;
        addSuppliers();
        // 1004 is stored ahead under another name and in another category than the one clicked
        // below. The import must therefore overwrite its name and contact but leave 道具, jiid and
        // zdgysbh alone.
        addSupplier({{"gysbh", "1004"}, {"gysmc", QStringLiteral("旧名称")}, {"lxr", QStringLiteral("旧联系人")},
                     {"zdgysbh", "90002"}, {"lb", QStringLiteral("道具")}, {"jiid", 2}});
        ScriptedResponder responder;
        responder.answer(WorkbookFixture("suppliers.xls"));
        ListWindow window;
        // The path names the nodes from the top down, so the import's target is 京剧, two levels
        // below 服装.
        QVERIFY(clickNode(window->tree1, {"服装", "戏服", "京剧"}));
        const Import import = runImport(window);

        // A finished import has closed its window and set the bar back to 0.
        QVERIFY(import.windowShown);
        QCOMPARE(import.category, QString("京剧"));
        QVERIFY(!import.openAfterwards);
        QCOMPARE(import.progressAfterwards, 0);
        // The file choice is the first thing the import asks for; it starts in the program's
        // folder and offers .xls files first.
        QCOMPARE(responder.requests.first().kind, Dialogs::Kind::OpenFile);
        QCOMPARE(responder.requests.first().initial, ProgramFolder::path());
        QCOMPARE(responder.requests.first().filter, QStringLiteral("Excel 文件 (*.xls);;所有文件 (*)"));
        QCOMPARE(messages(responder), QStringList{"导入成功"});

        // Rows without code or name, and the second sheet, are left out.
        QCOMPARE(supplierCount(), 7);
        // Seven is the five suppliers stored above plus 1001 and G002; 1004 was there already and
        // adds none.
        QVERIFY(supplier("1003").isEmpty());
        QVERIFY(supplier("X001").isEmpty());

        // 1001 came twice: the second row updated what the first inserted,
        // its empty cells included.
        QVariantMap row = supplier("1001");
        QCOMPARE(row.value("gysmc").toString(), QString("广州华艺服装有限公司"));
        // pyzjh is no column of the sheet. It follows from the name, one letter per character by
        // its pinyin initial: 广州华艺服装有限公司 gives g z h y f z y x g s.
        QCOMPARE(row.value("pyzjh").toString(), QString("gzhyfzyxgs"));
        QCOMPARE(row.value("gysdz").toString(), QString("广州市天河区"));
        QCOMPARE(row.value("lxr").toString(), QString("陈总"));
        QCOMPARE(row.value("lxdh").toString(), QString("13800138001"));
        QCOMPARE(row.value("czhm").toString(), QString());
        QCOMPARE(row.value("gszh").toString(), QString());
        QCOMPARE(row.value("bzsm").toString(), QString("改名"));
        QCOMPARE(row.value("lb").toString(), QString("京剧"));
        // The clicked path has three nodes and the filing three numbers other than 0; the
        // remaining six places are 0.
        QCOMPARE(filing("1001"), (QList<int>{4, 3, 1, 0, 0, 0, 0, 0, 0}));
        // A supplier new from a sheet gets no automatic code, in contrast to 1004 below, which
        // keeps the one it had.
        QVERIFY(row.value("zdgysbh").toString().isEmpty());

        row = supplier("G002");
        QCOMPARE(row.value("gysmc").toString(), QString("杭州丝绸"));
        QCOMPARE(row.value("pyzjh").toString(), QString("hzsc"));
        QCOMPARE(row.value("lxr").toString(), QString("王五"));
        QCOMPARE(row.value("lxdh").toString(), QString("0571-88886666"));
        QCOMPARE(row.value("bzsm").toString(), QString("月结"));
        QCOMPARE(row.value("gysdz").toString(), QString());

        // A stored code keeps its category and automatic code.
        row = supplier("1004");
        QCOMPARE(row.value("gysmc").toString(), QString("北京舞台灯光"));
        // Derived anew on an update too: the letters belong to 北京舞台灯光, not to the old name 旧名称.
        QCOMPARE(row.value("pyzjh").toString(), QString("bjwtdg"));
        QCOMPARE(row.value("lxr").toString(), QString("刘工"));
        QCOMPARE(row.value("lxdh").toString(), QString("13900139000"));
        QCOMPARE(row.value("lb").toString(), QString("道具"));
        QCOMPARE(row.value("jiid").toInt(), 2);
        QCOMPARE(row.value("zdgysbh").toString(), QString("90002"));

        // S001 was in 京剧 before and the two new suppliers follow it. 1004 is missing here because
        // it stayed in 道具, although this import changed it.
        QCOMPARE(window.listed(), (QStringList{"S001", "1001", "G002"}));
    }

    // A row the database refuses, or a cell whose value cannot be stored (an
    // error value, typed or a formula's result; a NUL in a text), ends the
    // import there: the rows above it stay stored, the operator learns which
    // row it was, why, and how many were imported, and the window stays.
    void aFailingRowStopsTheImportAndSaysWhere_data()
    {
        // "message" is the complete text for an unusable cell, but just the beginning for a
        // refusal by the database, whose reason follows after the line break.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("notStored");
        QTest::newRow("refused by the database")
            << "suppliers.xls" << true
            << "工作表第8行（供货商编号“1004”）没有导入，导入已停止；在它之前已导入2个供货商。\n"
            << QStringList{"1001", "G002"} << QStringList{"1004"};
        // Sheet row 3 is the second supplier, so one is imported before it. Column E is the fifth,
        // lxdh in SheetColumns. F203 stands after the failing row and shows that the import stops
        // there instead of skipping the row.
        QTest::newRow("a formula whose result is an error")
            << "formula_error.xls" << false
            << "工作表第3行E列的单元格是错误值 #DIV/0!，这一行没有导入，导入已停止；在它之前已导入1个供货商。"
            << QStringList{"F201"} << QStringList{"F202", "F203"};
        QTest::newRow("an error value typed into a cell")
            << "error_values.xls" << false
            << "工作表第3行E列的单元格是错误值 #DIV/0!，这一行没有导入，导入已停止；在它之前已导入1个供货商。"
            << QStringList{"E101"} << QStringList{"E102", "E103"};
        // Column C is the third, gysdz. The message names the cell because the value is turned
        // down before the database is asked to store it.
        QTest::newRow("a NUL in a text")
            << "nul_text.xls" << false
            << "工作表第3行C列的单元格的文字中有空字符（NUL），数据库不能保存，这一行没有导入，导入已停止；"
               "在它之前已导入1个供货商。"
            << QStringList{"N101"} << QStringList{"N102", "N103"};
    }

    // Runs the import into 道具 and checks that the message, the stored rows, the list and the bar
    // agree on where it stopped. The case with the trigger then continues with a second import of
    // the same workbook.
    void aFailingRowStopsTheImportAndSaysWhere()
    {
        QFETCH(QString, file);
        QFETCH(bool, refused);
        QFETCH(QString, message);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, notStored);
        DbFixture fixture;
        addSuppliers();
        if (refused)
            refuseSupplier1004();
        ScriptedResponder responder;
        responder.answer(WorkbookFixture(file));
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"道具"}));
        const Import import = runImport(window);

        // The window must still be open after a failure.
        QVERIFY(import.openAfterwards);
        const QStringList shown = messages(responder);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(message), qPrintable(shown.first()));
        if (refused)
            QVERIFY2(responder.requests.last().detail.contains("supplier 1004 refused"),
                     qPrintable(responder.requests.last().detail));
        else
            QCOMPARE(shown.first(), message);
        // Four suppliers come from addSuppliers; the rest must be exactly the rows above the
        // failing one.
        QCOMPARE(supplierCount(), 4 + stored.size());
        for (const QString &code : stored)
            QCOMPARE(supplier(code).value("lb").toString(), QString("道具"));
        for (const QString &code : notStored)
            QVERIFY2(supplier(code).isEmpty(), qPrintable(code));
        // S003 was in 道具 before the import. The list has to show the partial result even though
        // the import failed.
        QCOMPARE(window.listed(), QStringList{"S003"} + stored);
        // The bar stops at the number of suppliers imported, not at the sheet's row: in the
        // refused case it shows 2 although the failing row is row 8.
        QCOMPARE(import.progressAfterwards, stored.size());
        if (!refused)
            return;

        // Without the refusal the same workbook imports whole, its number
        // cells as typed.
        dbhouse->adoconn.execute(TestDb::backend() == Backend::SQLite ? "drop trigger refuse_1004"
                                                                       : "drop trigger refuse_1004 on dd_gysmcb");
        // The second run meets 1001 and G002 already stored and updates them, so the count goes
        // from 6 to 7 with 1004 and not to 9.
        responder.answer(WorkbookFixture(file));
        QVERIFY(withModal(Formdrgys, [](TFormdrgys &form) { form.BitBtn1->click(); },
                          [&] { window->BitBtn5->click(); }));
        QCOMPARE(messages(responder).last(), QString("导入成功"));
        QCOMPARE(supplierCount(), 7);
        const QVariantMap row = supplier("G002");
        QCOMPARE(row.value("lb").toString(), QString("道具"));
        // A number cell with eleven digits has to arrive as plain digits, without exponent or
        // decimals.
        QCOMPARE(supplier("1004").value("lxdh").toString(), QString("13900139000"));
    }

    // A row the database refuses is named by the head of its code, however
    // long, and why the database refused it, in Chinese.
    void aRefusedRowIsToldShortlyAndWhy_data()
    {
        // The error kind travels through the table as an int and is cast back in the test. Both
        // codes are 1501 characters long, so the shortening in the message is checked for either
        // reason.
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("kind");
        QTest::newRow("a code too long to keep") << IncompressibleText(1501) << int(DbError::Kind::TooLong);
        QTest::newRow("a tax number kept unique")
            << "D" + AsciiText(1500) << int(DbError::Kind::Duplicate);
    }

    // Prepares one of two reasons for a refusal, then has the second of three suppliers run into
    // it.
    void aRefusedRowIsToldShortlyAndWhy()
    {
        QFETCH(QString, code);
        QFETCH(int, kind);
        DbFixture fixture;
        addSuppliers();
        // Both restrictions are put in place after addSuppliers, so the four starting suppliers
        // are stored without them. The index leaves out empty tax numbers, otherwise suppliers
        // without one would clash with each other.
        if (DbError::Kind(kind) == DbError::Kind::TooLong)
            LimitSqliteValueLength(dbhouse->adoconn, 2000);
        else
            dbhouse->adoconn.execute("create unique index tax_number on dd_gysmcb (gssh) where gssh <> ''");
        // Six empty cells cover columns 2 to 7, gysdz to gszh, so "T1" behind code, name and
        // filling lands in column 8, gssh. Both rows carry it, which is what the unique index
        // refuses in the second.
        const QStringList fill(6, QString());
        QTemporaryDir dir;
        const QString file = dir.filePath("suppliers.xls");
        QFile workbook(file);
        QVERIFY(workbook.open(QIODevice::WriteOnly));
        workbook.write(Biff8Workbook({{QStringLiteral("供货商编号"), QStringLiteral("供货商名称")},
                                     QStringList{"N001", QStringLiteral("新甲")} + fill + QStringList{"T1"},
                                     QStringList{code, QStringLiteral("新乙")} + fill + QStringList{"T1"},
                                     {"N003", QStringLiteral("新丙")}}));
        // Closing writes out what QFile still buffers; the import opens the file by its name and
        // must find it complete.
        workbook.close();
        ScriptedResponder responder;
        responder.answer(file);
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"道具"}));
        const Import import = runImport(window);

        QVERIFY(import.openAfterwards);
        const QStringList shown = messages(responder);
        QCOMPARE(shown.size(), 1);
        // Of the code's 1501 characters the message shows the first 20 and an ellipsis. The
        // sentence after the line break comes from DbError and so is the same whichever database
        // refused the row.
        QCOMPARE(shown.first(), QStringLiteral("工作表第3行（供货商编号“") + code.left(20)
                                    + QStringLiteral("…”）没有导入，导入已停止；在它之前已导入1个供货商。\n")
                                    + DbError::text(DbError::Kind(kind)));
        QVERIFY(!responder.requests.last().detail.isEmpty());   // the server's own words, behind the button
        // Four from addSuppliers plus N001: neither the refused row nor N003 after it was stored.
        QCOMPARE(supplierCount(), 5);
        QCOMPARE(supplier("N001").value("gysmc").toString(), QStringLiteral("新甲"));
    }

    // A code is found as the database compares codes, without letter case:
    // a stored supplier is updated, also by a code an earlier row of the
    // sheet stored, and keeps its code as stored and its category.
    void codesMatchWithoutLetterCase_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("expected");
        // The three starting suppliers that no case touches. S003 is left out because the first
        // case renames it.
        const QStringList untouched{"S001=华艺服装@京剧", "S002=杭州丝绸@戏服", "S004=上海灯光@所有"};
        // The import goes into 越剧, yet S003 stays in 道具, and the code keeps its capital S although
        // the sheet says "s003".
        QTest::newRow("a stored code in other letters")
            << QList<QStringList>{{"s003", "北京道具公司"}}
            << untouched + QStringList{"S003=北京道具公司@道具"};
        // X9 is new and goes into the clicked category; the next row's "x9" finds it and changes
        // the name without adding a supplier.
        QTest::newRow("one code twice in the sheet")
            << QList<QStringList>{{"X9", "新供货商"}, {"x9", "新供货商改名"}}
            << untouched + QStringList{"S003=北京道具@道具", "X9=新供货商改名@越剧"};
        // 450 other codes, N001 to N450, stand between the two spellings. The second must still
        // find what the first stored, however the import divides the sheet into portions.
        QList<QStringList> apart{{"Ab7", "第一次"}};
        for (int n = 1; n <= 450; ++n)
            apart.append(QStringList{QString("N%1").arg(n, 3, 10, QChar('0')), QStringLiteral("其他")});
        apart.append(QStringList{"aB7", "第二次"});
        QStringList manyStored = untouched + QStringList{"S003=北京道具@道具", "Ab7=第二次@越剧"};
        for (int n = 1; n <= 450; ++n)
            manyStored << QString("N%1=其他@越剧").arg(n, 3, 10, QChar('0'));
        // Appending broke the order; the list has to match the sorted one from storedSuppliers.
        manyStored.sort();
        QTest::newRow("one code twice, hundreds of rows apart") << apart << manyStored;
    }

    // Compares the complete table after the import, so a duplicate under another spelling shows up
    // as an extra entry.
    void codesMatchWithoutLetterCase()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, expected);
        DbFixture fixture;
        addSuppliers();
        const QString workbook = fixture.file("cases.xls");
        writeSheet(workbook, rows);
        ScriptedResponder responder;
        responder.answer(workbook);
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"服装", "戏服", "越剧"}));
        const Import import = runImport(window);
        QCOMPARE(messages(responder), QStringList{"导入成功"});
        QVERIFY(!import.openAfterwards);
        // Both sides are sorted by the same string comparison, which makes the check independent
        // of the order of insertion.
        expected.sort();
        QCOMPARE(storedSuppliers(), expected);
    }

    // A workbook saved by a spreadsheet program holds each formula's result:
    // that is what is imported, as if typed.
    void formulaCellsImportTheirResults()
    {
        DbFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        responder.answer(WorkbookFixture("formulas.xls"));
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"道具"}));
        runImport(window);
        QCOMPARE(messages(responder), QStringList{"导入成功"});
        // Four plus F101 and F102; the third row updated F101 instead of adding a supplier.
        QCOMPARE(supplierCount(), 6);

        // Its third row's code, a formula giving "f101", updated the first.
        QVariantMap row = supplier("F101");
        // The code remains in the letters first stored, although the later row's formula gives it
        // in lower case.
        QCOMPARE(row.value("gysbh").toString(), QString("F101"));
        QCOMPARE(row.value("gysmc").toString(), QString("演出服装厂（新）"));
        QCOMPARE(row.value("gysdz").toString(), QString());
        QCOMPARE(row.value("lxr").toString(), QString("王经理"));
        QCOMPARE(row.value("lxdh").toString(), QString("13800138001"));
        QCOMPARE(row.value("bzsm").toString(), QString("改名"));

        row = supplier("F102");
        QCOMPARE(row.value("gysmc").toString(), QString("戏服工坊"));
        // The results differ in type: a number, a truth value stored as the word TRUE, and a text
        // joined by the formula.
        QCOMPARE(row.value("lxdh").toString(), QString("0.3333"));
        QCOMPARE(row.value("czhm").toString(), QString("TRUE"));
        QCOMPARE(row.value("gszh").toString(), QString("F102-4"));
        QCOMPARE(row.value("bzsm").toString(), QString("月结"));
    }

    // What a workbook's rows store, cell by cell: texts of any length, empty
    // cells as empty texts (never NULL), typed truth values as shown; a
    // refused cell keeps the rows above it.
    void storedRowsReadBackCellByCell_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<QStringList>>("rows");
        // Fills a row up to the ten entries of SheetColumns, so that the test can ask for a cell
        // in each column; QStringList::at must not be called beyond the end.
        const auto row = [](QStringList cells) {
            while (cells.size() < 10)
                cells << "";
            return cells;
        };
        // 32767 characters is the most an Excel cell can hold. The "#DIV/0!" in the last column is
        // ordinary text and is stored as such, whereas a real error value ends the import.
        QTest::newRow("long texts, empty texts and cells")
            << "texts.xls"
            << QList<QStringList>{
                   row({"T101", "长文本", MixedText(10000), "王经理", "", "", "工商银行", "", "", AsciiText(10000)}),
                   row({"T102", "最长文本", MixedText(32767), "", "", "", "", "", "", "#DIV/0!"}),
                   row({"T103", "空单元格", "", "", "", "", "", "", "", "末列"})};
        QTest::newRow("an empty text cell") << "empty_text.xls" << QList<QStringList>{row({"G001", "空文本"})};
        // The workbook's next row holds the error value, so this one supplier is all that may be
        // stored.
        QTest::newRow("above a typed error value")
            << "error_values.xls" << QList<QStringList>{row({"E101", "第一家", "", "TRUE", "13800000001"})};
        QTest::newRow("above a NUL") << "nul_text.xls" << QList<QStringList>{row({"N101", "第一家", "杭州市"})};
    }

    // The messages are not compared here, since two of the workbooks end with a failing row; what
    // counts is what the rows above it stored.
    void storedRowsReadBackCellByCell()
    {
        QFETCH(QString, file);
        QFETCH(QList<QStringList>, rows);
        DbFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        responder.answer(WorkbookFixture(file));
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"道具"}));
        runImport(window);
        // Rules out further rows, which the cell-by-cell check below would not notice.
        QCOMPARE(supplierCount(), 4 + rows.size());
        for (const QStringList &cells : rows)
            for (int column = 0; column < SheetColumns.size(); ++column)
                QVERIFY2(storedAs(cells.at(0), SheetColumns.at(column), cells.at(column)),
                         qPrintable(cells.at(0) + " " + SheetColumns.at(column)));
    }

    // A value beyond the sheet's columns, on every row, is left out wherever
    // it stands: in the last column (IV) the suppliers are stored as with it
    // just after the sheet's columns (K).
    void aValueInTheLastColumnImportsAsOneNear_data()
    {
        // Columns count from 0, so K is 10, the first one after bzsm in column 9, and IV is 255,
        // the last of the 256 columns an .xls sheet has.
        QTest::addColumn<int>("far");
        QTest::newRow("column K") << 10;
        QTest::newRow("column IV") << 255;
    }

    // Both cases expect the same stored suppliers; the distance of the extra value must make no
    // difference.
    void aValueInTheLastColumnImportsAsOneNear()
    {
        QFETCH(int, far);
        DbFixture fixture;
        addSuppliers();
        const QString workbook = fixture.file("wide.xls");
        {
            XlsFile xls = XlsCreateFile(workbook);
            XlsWriteLabel(xls, 0, 0, QStringLiteral("供货商编号"));
            XlsWriteLabel(xls, 0, 1, QStringLiteral("供货商名称"));
            // Besides the far value a row has code, name and column 9. The last must be kept as
            // bzsm, while the value one column further on or at the sheet's edge is dropped.
            for (quint16 row = 1; row <= 3; ++row) {
                XlsWriteLabel(xls, row, quint16(far), QStringLiteral("备注%1").arg(row));
                XlsWriteLabel(xls, row, 0, QString("W00%1").arg(row));
                XlsWriteLabel(xls, row, 1, QStringLiteral("宽表%1").arg(row));
                XlsWriteLabel(xls, row, 9, QStringLiteral("说明%1").arg(row));
            }
            XlsCloseFile(xls);
        }
        ScriptedResponder responder;
        responder.answer(workbook);
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"道具"}));
        runImport(window);
        QCOMPARE(messages(responder), QStringList{"导入成功"});
        // The starting suppliers' codes begin with S, so the pattern leaves just the three
        // imported ones.
        QCOMPARE(storedSuppliers().filter(QRegularExpression("^W")),
                 (QStringList{QStringLiteral("W001=宽表1@道具"), QStringLiteral("W002=宽表2@道具"),
                              QStringLiteral("W003=宽表3@道具")}));
        for (int row = 1; row <= 3; ++row) {
            const QString code = QString("W00%1").arg(row);
            QVERIFY(storedAs(code, "bzsm", QStringLiteral("说明%1").arg(row)));
            // Columns 2 to 8, between the name and bzsm, had no cell. An empty text in each shows
            // that the far value did not slip into another column.
            for (int column = 2; column < SheetColumns.size() - 1; ++column)
                QVERIFY2(storedAs(code, SheetColumns.at(column), ""), qPrintable(code + SheetColumns.at(column)));
        }
    }

    // An empty cell stores an empty text in a new supplier and over a
    // stored supplier's value: found by "= ''", not by "is null".
    void emptyCellsAreStoredAsEmptyTexts_data()
    {
        // One code leads to an insert, the other to an update of a supplier that has values to
        // lose.
        QTest::addColumn<QString>("code");
        QTest::newRow("new supplier") << "Z001";
        QTest::newRow("stored supplier updated") << "S002";
    }

    void emptyCellsAreStoredAsEmptyTexts()
    {
        QFETCH(QString, code);
        DbFixture fixture;
        addSuppliers();
        // Without a where clause this fills the columns of all four suppliers: S002 has something
        // to be emptied, and S003 can show that others are left alone.
        dbhouse->adoconn.execute("update dd_gysmcb set gysdz='杭州市',lxr='周经理',lxdh='0571',czhm='0572',khyh='建行',"
                                 "gszh='3301',gssh='9133',bzsm='丝绸'");
        const QString workbook = fixture.file("codes.xls");
        // The row consists of code and name, so columns 2 to 9 have no cell in the sheet at all.
        writeSheet(workbook, {{code, QStringLiteral("只有名称")}});
        ScriptedResponder responder;
        responder.answer(workbook);
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"道具"}));
        runImport(window);
        QCOMPARE(messages(responder), QStringList{"导入成功"});
        // Starts at 2 because code and name are filled. storedAs already fails on NULL, and the
        // count below states the same rule directly.
        for (int column = 2; column < SheetColumns.size(); ++column) {
            const QString name = SheetColumns.at(column);
            QVERIFY2(storedAs(code, name, ""), qPrintable(name));
            QCOMPARE(dbhouse->adoconn
                         .scalar("select count(*) from dd_gysmcb where " + name + " is null and gysbh = :k", {{"k", code}})
                         .toInt(),
                     0);
        }
        // Other suppliers keep their values.
        QVERIFY(storedAs("S003", "gysdz", "杭州市"));
    }

    // No rows to store is a success, not an error: the usual message appears, the window closes
    // and the four suppliers remain.
    void aSheetWithOnlyTheHeadingImportsNothing()
    {
        DbFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        responder.answer(WorkbookFixture("heading_only.xls"));
        ListWindow window;
        // An empty path still counts as a chosen category; without any click the import window
        // would not open, as theImportWantsACategory shows.
        QVERIFY(clickNode(window->tree1, {}));
        const Import import = runImport(window);
        QVERIFY(!import.openAfterwards);
        QCOMPARE(messages(responder), QStringList{"导入成功"});
        QCOMPARE(supplierCount(), 4);
    }

    // The bar climbs at most 200 rows a step, also on a sheet the import
    // stores in one go, to the sheet's row count, then goes back to 0.
    void theProgressBarMovesEveryFewHundredRows()
    {
        DbFixture fixture;
        addSuppliers();
        QList<QStringList> rows;
        // The numbers are padded to four digits, P0001 to P1000, so the codes are distinct and
        // equally long.
        for (int n = 1; n <= 1000; ++n)
            rows << QStringList{QString("P%1").arg(n, 4, 10, QChar('0')), QStringLiteral("供货商%1").arg(n)};
        const QString sheet = fixture.file("thousand.xls");
        writeSheet(sheet, rows);
        ScriptedResponder responder;
        responder.answer(sheet);
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"道具"}));
        QList<int> seen;
        int maximum = 0;
        // Uses withModal itself instead of runImport, because the bar has to be watched before the
        // import button is clicked.
        const bool shown = withModal(Formdrgys, [&](TFormdrgys &form) {
            QObject::connect(form.pg1, &QProgressBar::valueChanged, form.pg1, [&seen, &maximum, &form](int value) {
                seen << value;
                // Read while the import is running, when the maximum is the one that belongs to
                // this sheet.
                maximum = form.pg1->maximum();
            });
            form.BitBtn1->click();
        }, [&] { window->BitBtn5->click(); });

        QVERIFY(shown);
        QCOMPARE(messages(responder), QStringList{"导入成功"});
        QCOMPARE(supplierCount(), 1004);
        QCOMPARE(maximum, 1000);
        // From 0 to 1000 in steps of at most 200 takes at least five values, and the return to 0
        // is the sixth.
        QVERIFY(seen.size() >= 6);
        // Takes the closing 0 off the list, so that what remains must end at 1000 and rise
        // throughout.
        QCOMPARE(seen.takeLast(), 0);
        QCOMPARE(seen.last(), 1000);
        // The loop below compares neighbours, so the first step, from 0, needs its own check.
        QVERIFY(seen.first() <= 200);
        for (qsizetype i = 1; i < seen.size(); ++i)
            QVERIFY2(seen.at(i) > seen.at(i - 1) && seen.at(i) - seen.at(i - 1) <= 200,
                     qPrintable(QString("%1 after %2").arg(seen.at(i)).arg(seen.at(i - 1))));
    }

    // A workbook the reader refuses imports nothing, and says why.
    void unreadableWorkbooksImportNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("Excel 2007 (.xlsx)") << "suppliers.xlsx";
        QTest::newRow("cut off") << "broken.xls";
    }

    // The list, the number of suppliers and the open window must be as before the attempt; the one
    // thing added is the message.
    void unreadableWorkbooksImportNothing()
    {
        QFETCH(QString, file);
        DbFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        responder.answer(WorkbookFixture(file));
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"道具"}));
        const Import import = runImport(window);

        // The expected text is taken from the reader itself, by opening the same file directly. If
        // it did not throw, the text would stay empty and the check for the file's name below
        // would fail.
        QString why;
        try {
            XlsSheetReader sheet(WorkbookFixture(file));
        } catch (const AppError &error) {
            why = error.message();
        }
        QVERIFY(why.startsWith("无法读取文件“" + file + "”："));
        QCOMPARE(messages(responder), QStringList{why});
        QVERIFY(import.openAfterwards);
        QCOMPARE(supplierCount(), 4);
        QCOMPARE(window.listed(), QStringList{"S003"});
    }

    // Cancelling is not an error: no message appears, nothing is stored, and the operator can
    // choose again in the same window.
    void aCancelledFileChoiceKeepsTheWindowOpen()
    {
        DbFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        responder.cancel();
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"道具"}));
        const Import import = runImport(window);
        QVERIFY(import.openAfterwards);
        QCOMPARE(messages(responder), QStringList{});
        QCOMPARE(supplierCount(), 4);
    }

    // No node is clicked, so the button in the list answers with a hint instead of opening the
    // window. The responder needs no file answer, because the import does not get that far.
    void theImportWantsACategory()
    {
        DbFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        ListWindow window;
        const Import import = runImport(window);
        QVERIFY(!import.windowShown);
        QCOMPARE(responder.texts(), QStringList{"请先点击窗体左边类别树型表，选择好类别"});
    }

    // The shipped sample fills the columns the import reads.
    void theSampleWorkbookImports()
    {
        DbFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        responder.answer(SupplierTemplate());
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"道具"}));
        runImport(window);
        QCOMPARE(messages(responder), QStringList{"导入成功"});
        const QVariantMap row = supplier("G001");
        QCOMPARE(row.value("gysmc").toString(), QString("示例服装厂"));
        QCOMPARE(row.value("lxdh").toString(), QString("13800000000"));
        // The sixteen digits of the account number must arrive one for one, neither rounded nor in
        // exponent form.
        QCOMPARE(row.value("gszh").toString(), QString("6222000000000000"));
        QCOMPARE(supplier("G002").value("lxr").toString(), QString("李小姐"));
    }

    // 供货商资料导入格式 opens the template folder beside the program; on a
    // desktop without a file manager it says where the workbook is.
    void theFormatLinkShowsTheTemplateFolder_data()
    {
        // The first two columns say where a template folder exists, beside the program or among
        // the shipped files; the third whether the desktop can show a folder. "workbookThere" is
        // set just together with "folderThere", since the copy needs the folder.
        QTest::addColumn<bool>("folderThere");
        QTest::addColumn<bool>("shipped");
        QTest::addColumn<bool>("fileManager");
        QTest::addColumn<bool>("workbookThere");
        QTest::newRow("folder there") << true << false << true << false;
        QTest::newRow("folder missing") << false << false << true << false;
        QTest::newRow("only the shipped folder") << false << true << true << false;
        QTest::newRow("no file manager") << true << false << false << true;
        QTest::newRow("no file manager, no workbook") << true << false << false << false;
    }

    // Opens the import window directly, without the list, as the link depends on neither category
    // nor suppliers.
    void theFormatLinkShowsTheTemplateFolder()
    {
        QFETCH(bool, folderThere);
        QFETCH(bool, shipped);
        QFETCH(bool, fileManager);
        QFETCH(bool, workbookThere);
        DbFixture fixture;
        const QString folder = QDir(ProgramFolder::path()).filePath("导入模板");
        const QString workbook = QDir(folder).filePath("供货商资料导入格式.xls");
        if (folderThere)
            QVERIFY(QDir().mkpath(folder));
        if (workbookThere)
            QVERIFY(QFile::copy(SupplierTemplate(), workbook));
        QTemporaryDir program;
        if (shipped)
            QVERIFY(QDir().mkpath(program.filePath("导入模板")));
        // Set in every case, also when the temporary folder is empty, so that the result depends
        // on the table and not on what lies at the usual shipped path.
        ProgramFolder::setShippedPath(program.path());
        ScriptedResponder responder;
        responder.foldersShown = fileManager;
        TFormdrgys form;
        form.show();
        // The click below is a simulated mouse event on a label, so the window has to be on the
        // screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.Label2, Qt::LeftButton);
        // The path is shared by the whole program, so it is reset before the checks: a failing
        // check leaves the function at once and would pass the setting on to the next test.
        ProgramFolder::setShippedPath({});
        // Where a folder was found, showing it is the first request, whether or not the desktop
        // manages it.
        if (folderThere || shipped) {
            QCOMPARE(responder.requests.first().kind, Dialogs::Kind::ShowFolder);
            QCOMPARE(responder.requests.first().text, shipped ? program.filePath("导入模板") : folder);
        }
        // With no folder in either place there is one message, and it names the place beside the
        // program.
        if (!folderThere && !shipped) {
            QCOMPARE(responder.texts(),
                     QStringList{"找不到导入模板文件夹“" + QDir::toNativeSeparators(folder) + "”！"});
        } else if (fileManager) {
            QCOMPARE(responder.requests.size(), 1);
        } else {
            // The attempt to show the folder comes first, then the message that it failed. It
            // gives the workbook's path if the file is there and otherwise the folder's.
            QCOMPARE(responder.requests.size(), 2);
            QCOMPARE(responder.lastText(), "不能打开导入模板文件夹，供货商资料导入格式的工作簿在："
                                               + QDir::toNativeSeparators(workbookThere ? workbook : folder));
        }
        QVERIFY(form.isVisible());
    }

    // The list's export reads back in: its columns are the import's.
    void anExportedListImportsBack()
    {
        DbFixture fixture;
        addSuppliers();
        // Fills the columns of S002 that the import reads, so that a column lost or shifted on the
        // way out or back shows as a difference.
        dbhouse->adoconn.execute("update dd_gysmcb set gysdz = :a, lxr = :l, czhm = :f, khyh = :b, gszh = :n, "
                                 "gssh = :t, bzsm = :r where gysbh = 'S002'",
                                 {{"a", QStringLiteral("杭州市西湖区")}, {"l", QStringLiteral("周经理")},
                                  {"f", "0571-1234"}, {"b", QStringLiteral("建设银行")}, {"n", "3301000012345"},
                                  {"t", "91330100X"}, {"r", QStringLiteral("丝绸面料")}});
        // Taken after the update and before the export, as the state that has to come back.
        const QVariantMap before = supplier("S002");
        ScriptedResponder responder;
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {}));
        const QString exported = fixture.file("suppliers.xls");
        // The same path answers both dialogs, first as the place to save and further down as the
        // file to open.
        responder.answer(exported);
        window->BitBtn3->click();
        // With the table emptied, the four suppliers counted at the end can have come from the
        // file alone.
        dbhouse->adoconn.execute("delete from dd_gysmcb");

        responder.answer(exported);
        QVERIFY(clickNode(window->tree1, {"道具"}));
        runImport(window);
        // Looks at the last message, since the export before it goes through the same responder.
        QCOMPARE(messages(responder).last(), QString("导入成功"));
        QCOMPARE(supplierCount(), 4);
        const QVariantMap after = supplier("S002");
        for (const char *column : {"gysmc", "gysdz", "lxr", "lxdh", "czhm", "khyh", "gszh", "gssh", "bzsm", "pyzjh"})
            QCOMPARE(after.value(column).toString(), before.value(column).toString());
        // The category does not return with the file: S002 was in 戏服 and is now in the one clicked
        // for the import.
        QCOMPARE(after.value("lb").toString(), QString("道具"));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so moc's output has
// to be included here, after the class.
CHENGHE_DB_TEST_MAIN(TestDrgys)
#include "tst_drgys.moc"
