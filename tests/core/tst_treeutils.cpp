/*
 * Checks a category tree held twice, in the table jf_qyb and in a QTreeWidget, through loading,
 * adding, renaming, deleting and looking up ancestors. Loading is asynchronous: Fill returns a
 * loader that disappears when it is done, so most cases wait for its QPointer to turn null before
 * they look at the control. A DbFixture comes first in each case, since the helpers work on the
 * shared dbhouse connection. rows() prints the table and shape() prints the control, and many
 * cases compare both. Failures show up as a false result with FMessage, as a thrown AppError or as
 * a dialog caught by ScriptedResponder.
 */
#include "core/TreeUtils.h"
#include "core/dbware.h"
#include "baddbsetting.h"
#include "dbfixture.h"
#include "otherpc.h"
#include "platform/base/apperror.h"
#include "responder.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QTreeWidget>

#include <optional>

namespace {

// Writes past TTreeUtils to give a case known rows. The caption goes into both Caption2 and kmm
// and the ID as text into kmh, the same pattern AddSibling is expected to store.
void addRow(qint32 id, qint32 pid, const QString &caption)
{
    dbhouse->adoconn.execute("insert into jf_qyb (ID,PID,Caption2,kmh,kmm) values(:id,:pid,:c,:k,:c)",
                             {{"id", id}, {"pid", pid}, {"c", caption}, {"k", QString::number(id)}});
}

// A tree control bound to the customer tree, loaded as a window loads it.
struct BoundTree
{
    // The connection can be replaced so that a second tree works as another PC would.
    explicit BoundTree(Connection &connection = dbhouse->adoconn)
        : utils(&tree, &connection, "jf_qyb", "ID", "PID", "Caption2", QStringLiteral("所有"))
    {
        load();
    }
    // QTRY_VERIFY runs the event loop while it waits, which lets the loader deliver its rows and
    // go. A timeout returns from this function only, not from the calling case.
    void load()
    {
        QPointer<TTreeFill> fill = utils.Fill();
        QTRY_VERIFY(fill.isNull());
    }
    QTreeWidgetItem *root() const { return tree.topLevelItem(0); }
    // The node found by following captions from the root.
    QTreeWidgetItem *node(const QStringList &path) const
    {
        // An empty path gives the root. A caption that is not found turns n null, and the rest of
        // the path then passes through to a null result. Among siblings with the same caption the
        // last one wins.
        QTreeWidgetItem *n = root();
        for (const QString &caption : path) {
            QTreeWidgetItem *next = nullptr;
            for (int i = 0; n && i < n->childCount(); ++i)
                if (n->child(i)->text(0) == caption)
                    next = n->child(i);
            n = next;
        }
        return n;
    }
    // "caption(ID)[children]" of a subtree, for whole-tree comparisons.
    static QString shape(const QTreeWidgetItem *n)
    {
        // A leaf has no brackets, so a parent with one child reads like "女装(2)[裙子(5)]". Being
        // static, it also serves trees that are not part of a BoundTree.
        QString text = QString("%1(%2)").arg(n->text(0)).arg(NodeData(n).ID);
        if (n->childCount() == 0)
            return text;
        QStringList children;
        for (int i = 0; i < n->childCount(); ++i)
            children << shape(n->child(i));
        return text + "[" + children.join(",") + "]";
    }
    QString shape() const { return shape(root()); }

    // Must stay declared before utils, which receives its address in the constructor; members are
    // destroyed in reverse order, so the tree also outlives utils.
    QTreeWidget tree;
    TTreeUtils utils;
};

QString rows()
{
    // One "ID/PID/Caption2/kmh/kmm" group per row, sorted by ID so that the result does not depend
    // on storage order.
    QStringList all;
    QSqlQuery q = dbhouse->adoconn.run("select ID, PID, Caption2, kmh, kmm from jf_qyb order by ID");
    // The three texts go into a single arg call, which replaces its places in one pass; a "%4"
    // inside a caption would otherwise be filled by the next value.
    while (q.next())
        all << QString("%1/%2/%3/%4/%5").arg(q.value(0).toInt()).arg(q.value(1).toInt())
                   .arg(q.value(2).toString(), q.value(3).toString(), q.value(4).toString());
    return all.join(" ");
}

}

class TestTreeUtils : public QObject
{
    Q_OBJECT

private slots:
    // The root has ID 0 and no row in the table. The largest ID is therefore 0, the first category
    // gets 0 + 1 = 1, and with nothing selected it lands below the root with PID 0.
    void emptyTableLoadsTheRootAloneAndTheFirstCategoryGetsId1()
    {
        DbFixture fixture;
        BoundTree t;
        QCOMPARE(t.shape(), QStringLiteral("所有(0)"));
        QCOMPARE(t.utils.MaxId(), 0);
        QVERIFY(t.utils.AddSibling(QStringLiteral("演出服")));
        QCOMPARE(rows(), QStringLiteral("1/0/演出服/1/演出服"));
        QCOMPARE(t.shape(), QStringLiteral("所有(0)[演出服(1)]"));
        QCOMPARE(t.utils.FMessage, QStringLiteral("执行成功！"));
    }

    // The rows form two branches, 1-3-4 and 2-5. Only the root stays closed, so opening it shows
    // the branches already unfolded.
    void loadBuildsTheTreeOpenedBelowAClosedRoot()
    {
        DbFixture fixture;
        addRow(1, 0, "男装");
        addRow(2, 0, "女装");
        addRow(3, 1, "上衣");
        addRow(4, 3, "衬衫");
        addRow(5, 2, "裙子");
        BoundTree t;
        QCOMPARE(t.shape(), QStringLiteral("所有(0)[男装(1)[上衣(3)[衬衫(4)]],女装(2)[裙子(5)]]"));
        QVERIFY(!t.root()->isExpanded());
        QVERIFY(t.node({"男装"})->isExpanded());
        QVERIFY(t.node({"男装", "上衣"})->isExpanded());
        QCOMPARE(t.utils.MaxId(), 5);
        // Loading again replaces the nodes rather than adding to them.
        t.load();
        QCOMPARE(t.root()->childCount(), 2);
    }

    void aLoaderWhoseControlIsGoneLeavesItAlone()
    {
        DbFixture fixture;
        addRow(1, 0, "男装");
        // On the heap so that it can be deleted while the load is still under way. The TTreeUtils
        // goes first and the control second; the loader must still finish and remove itself
        // without either.
        auto *tree = new QTreeWidget;
        QPointer<TTreeFill> fill;
        {
            TTreeUtils utils(tree, &dbhouse->adoconn, "jf_qyb", "ID", "PID", "Caption2", QStringLiteral("所有"));
            fill = utils.Fill();
        }
        delete tree;
        QTRY_VERIFY(fill.isNull());
    }

    void changesMadeWhileLoadingStay()
    {
        DbFixture fixture;
        addRow(1, 0, "男装");
        addRow(2, 0, "女装");
        QTreeWidget tree;
        TTreeUtils utils(&tree, &dbhouse->adoconn, "jf_qyb", "ID", "PID", "Caption2", QStringLiteral("所有"));
        // No event loop runs between Fill and AddSibling, so the add meets an empty control. Its
        // ID 3 has to come from the table, which already holds 1 and 2.
        utils.Fill();
        // Before the loader has handed anything over: the control is still empty.
        QVERIFY(utils.AddSibling(QStringLiteral("童装")));
        QCOMPARE(dbhouse->adoconn.scalar("select ID from jf_qyb where Caption2=:c", {{"c", QStringLiteral("童装")}})
                     .toInt(), 3);
        // A loader goes once what it read has been handed over: nothing comes after.
        QTRY_VERIFY(!utils.Loading());
        // The added category appears exactly once, although both the load and the add could have
        // put it there.
        QCOMPARE(BoundTree::shape(tree.topLevelItem(0)), QStringLiteral("所有(0)[男装(1),女装(2),童装(3)]"));
    }

    void newIdsFollowTheLargestInTableAndTree()
    {
        DbFixture fixture;
        // Eleven rows take the IDs into two digits. A maximum compared as text would be 9 and lead
        // to 10, which is taken; the right next ID is 12.
        for (int id = 1; id <= 11; ++id)
            addRow(id, id == 1 ? 0 : 1, QString("类%1").arg(id));
        BoundTree t;
        t.tree.setCurrentItem(t.node({"类1"}));
        QVERIFY(t.utils.AddChild(QStringLiteral("女装")));
        QCOMPARE(t.node({"类1", "女装"})->data(0, Qt::UserRole).value<TNodeData>().ID, 12);
        QCOMPARE(dbhouse->adoconn.scalar("select PID from jf_qyb where ID=12").toInt(), 1);
    }

    void addsBesideAndBelowTheGivenSelectedOrRootNode_data()
    {
        QTest::addColumn<QStringList>("selected");   // empty: nothing selected
        QTest::addColumn<bool>("child");
        QTest::addColumn<QString>("shape");
        // A list holding one empty caption stands for the root, unlike the empty list. The root
        // cannot have siblings, so adding beside it gives the same tree as adding below it.
        QTest::newRow("sibling of the root") << QStringList{""} << false
                                             << QStringLiteral("所有(0)[男装(1)[上衣(2)],新(3)]");
        QTest::newRow("child of the root") << QStringList{""} << true
                                           << QStringLiteral("所有(0)[男装(1)[上衣(2)],新(3)]");
        QTest::newRow("nothing selected") << QStringList{} << true
                                          << QStringLiteral("所有(0)[男装(1)[上衣(2)],新(3)]");
        QTest::newRow("sibling of a category") << QStringList{"男装", "上衣"} << false
                                               << QStringLiteral("所有(0)[男装(1)[上衣(2),新(3)]]");
        QTest::newRow("child of a category") << QStringList{"男装", "上衣"} << true
                                             << QStringLiteral("所有(0)[男装(1)[上衣(2)[新(3)]]]");
    }

    void addsBesideAndBelowTheGivenSelectedOrRootNode()
    {
        QFETCH(QStringList, selected);
        QFETCH(bool, child);
        QFETCH(QString, shape);
        DbFixture fixture;
        addRow(1, 0, "男装");
        addRow(2, 1, "上衣");
        BoundTree t;
        if (!selected.isEmpty())
            t.tree.setCurrentItem(selected == QStringList{""} ? t.root() : t.node(selected));
        // IDs 1 and 2 are taken, so the new node is 3 in each row of the data and just its place
        // differs.
        QVERIFY(child ? t.utils.AddChild(QStringLiteral("新")) : t.utils.AddSibling(QStringLiteral("新")));
        QCOMPARE(t.shape(), shape);
        // What the control shows is what the table holds.
        t.load();
        QCOMPARE(t.shape(), shape);
    }

    // A load that cannot reach or read the table says why in words, once,
    // and takes no node away: an operator who saw no categories might make
    // them again. An empty control gets the root, which lists every record.
    void aFailedLoadIsToldAndKeepsTheTree_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("shownBefore");
        QTest::newRow("no connection, first load") << "connect" << false;
        QTest::newRow("no connection, tree shown") << "connect" << true;
        QTest::newRow("read refused, first load") << "read" << false;
        QTest::newRow("read refused, tree shown") << "read" << true;
    }

    void aFailedLoadIsToldAndKeepsTheTree()
    {
        QFETCH(QString, fault);
        QFETCH(bool, shownBefore);
        DbFixture fixture;
        addRow(1, 0, "男装");
        addRow(2, 1, "上衣");
        // Built by hand because BoundTree loads in its constructor, while the first-load rows need
        // the fault in place before any load.
        QTreeWidget tree;
        TTreeUtils utils(&tree, &dbhouse->adoconn, "jf_qyb", "ID", "PID", "Caption2", QStringLiteral("所有"));
        const auto load = [&] {
            QPointer<TTreeFill> fill = utils.Fill();
            QTRY_VERIFY(fill.isNull());
        };
        if (shownBefore)
            load();
        // What must be on screen after the failed load: the earlier tree, or the bare root if
        // nothing was shown before.
        const QString before = shownBefore ? BoundTree::shape(tree.topLevelItem(0)) : QStringLiteral("所有(0)");

        // Created after the good load, so the single request counted below belongs to the failing
        // one.
        ScriptedResponder responder;
        QString why;
        // Dropping the table lets the connection work and the read fail. The other fault already
        // stops the connection, where the wording depends on the backend.
        if (fault == "read") {
            dbhouse->adoconn.execute("drop table jf_qyb");
            why = QStringLiteral("数据库查询失败");
        } else {
            why = dbhouse->adoconn.backend() == Backend::PostgreSQL ? QStringLiteral("无法连接数据库服务器")
                                                                    : QStringLiteral("无法打开数据库文件");
        }
        {
            // Optional so that the setting is spoiled just for the "connect" rows. It lives until
            // the closing brace, and the load has to run inside that span.
            std::optional<BadDatabaseSetting> bad;
            if (fault == "connect")
                bad.emplace();
            load();
        }
        QCOMPARE(responder.requests.size(), 1);
        const Dialogs::Request &told = responder.requests.first();
        QVERIFY2(told.text.startsWith(QStringLiteral("没有读出类别：") + why), qPrintable(told.text));
        QVERIFY2(told.text.contains(shownBefore ? QStringLiteral("显示的仍是上次读出的类别")
                                                : QStringLiteral("现在只显示“所有”")),
                 qPrintable(told.text));
        // The driver's own words are for the details only.
        QVERIFY2(!told.text.contains(QRegularExpression("[A-Za-z]{3}")), qPrintable(told.text));
        QVERIFY(!told.detail.isEmpty());
        QCOMPARE(tree.topLevelItemCount(), 1);
        QCOMPARE(BoundTree::shape(tree.topLevelItem(0)), before);
    }

    void eightLevelsBelowTheRootAndNoNinth()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        BoundTree t;
        QTreeWidgetItem *node = t.root();
        // Each new node is the first child of the one before, so ID and level run together: L1 has
        // ID 1 and PID 0, L8 has ID 8 and PID 7.
        for (int level = 1; level <= 8; ++level) {
            QVERIFY(t.utils.AddChild(QString("L%1").arg(level), node));
            node = node->child(0);
            QCOMPARE(NodeData(node).ID, level);
            QCOMPARE(dbhouse->adoconn.scalar("select PID from jf_qyb where ID=:id", {{"id", level}}).toInt(),
                     level - 1);
        }
        QVERIFY(responder.requests.isEmpty());

        // node is now L8. The ninth level is refused before anything is stored, so the table keeps
        // 8 rows and L8 stays childless.
        QVERIFY(!t.utils.AddChild("L9", node));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("最多只能创建8级目录")});
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from jf_qyb").toInt(), 8);
        QCOMPARE(node->childCount(), 0);

        // A sibling of L8 is itself on level 8 and so allowed; its parent is L7, which has ID 7.
        QVERIFY(t.utils.AddSibling("L8b", node));
        QCOMPARE(node->parent()->childCount(), 2);
        QCOMPARE(dbhouse->adoconn.scalar("select PID from jf_qyb where Caption2='L8b'").toInt(), 7);
    }

    void namesAreStoredAsTyped()
    {
        DbFixture fixture;
        BoundTree t;
        // The quote would end a string literal and the rest would run as SQL if the name were
        // pasted into the statement. It has to arrive as a bound value.
        const QString name = QStringLiteral("O'Brien's 服装'); delete from jf_qyb; --");
        QVERIFY(t.utils.AddSibling(name));
        QCOMPARE(dbhouse->adoconn.scalar("select Caption2 from jf_qyb where ID=1").toString(), name);
        const QString renamed = QStringLiteral("it's \"quoted\"");
        QVERIFY(t.utils.RenameNode(renamed, t.root()->child(0)));
        QCOMPARE(dbhouse->adoconn.scalar("select Caption2 from jf_qyb where ID=1").toString(), renamed);
    }

    void renameChangesTableAndNodeButNotKmm()
    {
        DbFixture fixture;
        addRow(1, 0, "男装");
        addRow(2, 1, "上衣");
        BoundTree t;
        QTreeWidgetItem *node = t.node({"男装", "上衣"});
        QVERIFY(t.utils.RenameNode(QStringLiteral("外套"), node));
        // Caption2 becomes 外套 while kmm still says 上衣.
        QCOMPARE(rows(), QStringLiteral("1/0/男装/1/男装 2/1/外套/2/上衣"));
        QCOMPARE(node->text(0), QStringLiteral("外套"));
        QCOMPARE(NodeData(node).Caption, QStringLiteral("外套"));
        // Compared letter by letter, including the two blanks before "where", so a change in
        // spacing alone fails here.
        QCOMPARE(t.utils.FSql, QStringLiteral("Update jf_qyb set Caption2= :caption  where ID = :id"));
    }

    void deleteRemovesTheSubtreeAtAnyDepth()
    {
        DbFixture fixture;
        addRow(1, 0, "男装");
        addRow(2, 1, "上衣");
        addRow(3, 2, "衬衫");
        addRow(4, 3, "长袖");
        addRow(5, 1, "裤子");
        addRow(6, 0, "女装");
        addRow(7, 6, "裙子");
        BoundTree t;
        // Categories 1 to 5 hang below 男装, four levels deep along 1-2-3-4 with 5 as a side branch.
        // Rows 6 and 7 belong to the other branch and must survive.
        QVERIFY(t.utils.DeleteNode(t.node({"男装"})));
        QCOMPARE(rows(), QStringLiteral("6/0/女装/6/女装 7/6/裙子/7/裙子"));
        QCOMPARE(t.shape(), QStringLiteral("所有(0)[女装(6)[裙子(7)]]"));
    }

    void deletingTheRootIsRefused()
    {
        DbFixture fixture;
        addRow(1, 0, "男装");
        BoundTree t;
        // The refusal comes as an exception, not as a false result; reaching QFAIL means that
        // nothing was thrown.
        try {
            t.utils.DeleteNode(t.root());
            QFAIL("the root was not refused");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("禁止删除根节点！"));
        }
        QCOMPARE(rows(), QStringLiteral("1/0/男装/1/男装"));
        QCOMPARE(t.shape(), QStringLiteral("所有(0)[男装(1)]"));
    }

    void aRefusedDeleteLeavesTableAndControlWhole()
    {
        DbFixture fixture;
        addRow(1, 0, "男装");
        addRow(2, 1, "上衣");
        addRow(3, 1, "裤子");
        // The store refuses to delete category 3, after category 2 has gone.
        if (dbhouse->adoconn.backend() == Backend::SQLite) {
            dbhouse->adoconn.execute("create trigger keep3 before delete on jf_qyb when old.ID = 3 "
                                     "begin select raise(abort, 'keep 3'); end");
        } else {
            dbhouse->adoconn.execute("create function keep3() returns trigger language plpgsql as "
                                     "$$ begin raise exception 'keep 3'; end $$");
            dbhouse->adoconn.execute("create trigger keep3 before delete on jf_qyb for each row "
                                     "when (old.ID = 3) execute function keep3()");
        }
        BoundTree t;
        const QString before = t.shape();
        // The delete has to work as one transaction: with category 3 refused, category 2 must come
        // back too, and the control may drop nodes only after the table has accepted the change.
        QVERIFY(!t.utils.DeleteNode(t.node({"男装"})));
        QCOMPARE(t.utils.FMessage, QStringLiteral("数据库操作失败！"));
        QVERIFY(t.utils.FDetail.contains("keep 3"));
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from jf_qyb").toInt(), 3);
        QCOMPARE(t.shape(), before);
    }

    void selectionAndNodeData()
    {
        DbFixture fixture;
        addRow(1, 0, "男装");
        addRow(2, 1, "上衣");
        BoundTree t;
        // -1 means no selection, which keeps it apart from the root's ID 0.
        QCOMPARE(t.utils.SelectedId(), -1);
        QCOMPARE(t.utils.SelectedCaption(), QString());
        t.tree.setCurrentItem(t.node({"男装", "上衣"}));
        QCOMPARE(t.utils.SelectedId(), 2);
        QCOMPARE(t.utils.SelectedCaption(), QStringLiteral("上衣"));
        TNodeData parent;
        t.utils.GetNodeData(t.tree.currentItem()->parent(), parent);
        QCOMPARE(parent.ID, 1);
        QCOMPARE(parent.Caption, QStringLiteral("男装"));
        // A null node gives the root's data and overwrites what parent held from the previous
        // call.
        t.utils.GetNodeData(nullptr, parent);
        QCOMPARE(parent.ID, 0);
        QCOMPARE(parent.Caption, QStringLiteral("所有"));
    }

    void ancestorsOfARecordsCategory_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QList<qint32>>("ancestors");
        // The list runs from the nearest parent upwards and is filled with 0 to eight entries. For
        // category 3 that is 2, then 1, then six zeros.
        QTest::newRow("level 3") << 3 << QList<qint32>{2, 1, 0, 0, 0, 0, 0, 0};
        QTest::newRow("level 1") << 1 << QList<qint32>{0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("root") << 0 << QList<qint32>{0, 0, 0, 0, 0, 0, 0, 0};
        // The deepest case: seven real ancestors, 17 down to 11, and one 0 left at the end.
        QTest::newRow("level 8") << 18 << QList<qint32>{17, 16, 15, 14, 13, 12, 11, 0};
        // An ID without a row gives zeros, not an error.
        QTest::newRow("unknown") << 99 << QList<qint32>{0, 0, 0, 0, 0, 0, 0, 0};
    }

    void ancestorsOfARecordsCategory()
    {
        QFETCH(int, category);
        QFETCH(QList<qint32>, ancestors);
        DbFixture fixture;
        addRow(1, 0, "男装");
        addRow(2, 1, "上衣");
        addRow(3, 2, "衬衫");
        // A second chain, 11 below the root and each further ID below the one before it, so that
        // 18 sits on level 8.
        for (int id = 11; id <= 18; ++id)
            addRow(id, id == 11 ? 0 : id - 1, QString("L%1").arg(id));
        QCOMPARE(CategoryAncestors(dbhouse->adoconn, "jf_qyb", category), ancestors);
    }

    void twoPcsAddingGetDifferentIds()
    {
        DbFixture fixture;
        Connection other("other_pc");
        other.openLike(dbhouse->adoconn);
        BoundTree first;
        // Loaded before either tree adds, so its own nodes still suggest that ID 1 is free. Only
        // the table can tell it to take 2.
        BoundTree second(other);
        // Each tree still shows only the root when the other adds.
        QVERIFY(first.utils.AddSibling(QStringLiteral("甲")));
        QVERIFY(second.utils.AddSibling(QStringLiteral("乙")));
        QCOMPARE(rows(), QStringLiteral("1/0/甲/1/甲 2/0/乙/2/乙"));
        QCOMPARE(NodeData(second.root()->child(0)).ID, 2);
    }

    void anIdTakenWhileAddingIsNotReused()
    {
        DbFixture fixture;
        BoundTree t;
        // Another PC inserts category 1 and commits only after our add has begun.
        OtherPcCommit otherPc("insert into jf_qyb (ID,PID,Caption2,kmh,kmm) values(1,0,'乙','1','乙')");
        // Kept in a variable so that the other PC's part is finished before a failing check could
        // leave the case.
        const bool added = t.utils.AddSibling(QStringLiteral("甲"));
        QCOMPARE(otherPc.finish(), QString());
        QVERIFY(added);
        // The tree knew no categories and would have chosen ID 1. The add must end up with 2, and
        // kmh follows the ID that was finally stored.
        QCOMPARE(rows(), QStringLiteral("1/0/乙/1/乙 2/0/甲/2/甲"));
        QCOMPARE(NodeData(t.root()->child(0)).ID, 2);
    }
};

CHENGHE_DB_TEST_MAIN(TestTreeUtils)
#include "tst_treeutils.moc"
