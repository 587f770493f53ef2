/*
 * Saves a master record by its code: SaveMasterRecord counts the stored rows with that code,
 * settles the questions, then calls update or insert. Each of these does its writing in a
 * transaction of its own, runs writeAlso inside it, and returns false only after telling the
 * operator why. The refresh of the list comes last, when the record is already committed.
 */
#include "masterdata/mastersave.h"

#include "core/TreeUtils.h"
#include "core/dbware.h"
#include "platform/base/abridged.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"

#include <QSqlQuery>

namespace {

// The table and field names become part of the SQL text, while the code is bound under the field's
// name: khbh gives "where khbh= :khbh".
int storedCount(const Connection &db, const MasterRecordSave &save)
{
    return db
        .scalar("select count(*) as expr1001 from " + save.table + " where " + save.codeField + "= :"
                    + save.codeField + " ",
                {{save.codeField, save.code}})
        .toInt();
}

void codeTaken(const MasterRecordSave &save, QWidget *owner)
{
    Dialogs::message(QStringLiteral("%1“%2”已被其他用户使用，没有保存！").arg(save.codeCaption, Quoted(save.code)), owner);
}

bool update(Connection &db, const MasterRecordSave &save, QWidget *owner)
{
    QVariantMap values = save.values;
    values.insert(save.codeField, save.code);
    QStringList keep = save.keepOnUpdate;
    // A missing entry reads as an empty string too, so the stored automatic code is kept whether
    // the form left it blank or never supplied it.
    if (!save.autoCodeField.isEmpty() && values.value(save.autoCodeField).toString().isEmpty())
        keep.append(save.autoCodeField);
    if (!keep.isEmpty()) {
        QSqlQuery stored = db.run("select " + keep.join(',') + " from " + save.table + " where "
                                      + save.codeField + "= :code",
                                  {{"code", save.code}});
        // If the record has gone by now, the values stay as they are and the row count of the
        // update below decides.
        if (stored.next())
            for (const QString &column : keep)
                values.insert(column, stored.value(column));
    }
    Transaction transaction(db);
    // No row changed means the record vanished after it was counted. Returning here leaves the
    // transaction uncommitted and writeAlso uncalled.
    if (db.execute(save.updateSql, values) == 0) {
        Dialogs::message(QStringLiteral("%1“%2”的记录已被删除，没有保存！").arg(save.codeCaption, Quoted(save.code)), owner);
        return false;
    }
    if (save.writeAlso)
        save.writeAlso(db);
    transaction.commit();
    return true;
}

bool insert(Connection &db, const MasterRecordSave &save, QWidget *owner)
{
    // Dereferenced without a test: SaveMasterRecord has already turned away a new code without a
    // category.
    const CategoryValues &category = *save.category;
    QVariantMap values = save.values;
    // Later inserts replace earlier ones with the same key, so insertValues beat values, and the
    // code and category columns beat both.
    values.insert(save.insertValues);
    values.insert(save.codeField, save.code);
    values.insert("lb", category.lblNodeCaption);
    values.insert("jiid", category.lblNodeIndex.toInt());
    values.insert("fid", category.lblParentIndex.toInt());
    try {
        // Declared inside the try block, so it is gone before the handler counts the code again.
        Transaction transaction(db);
        if (storedCount(db, save) != 0) {
            codeTaken(save, owner);
            return false;
        }
        const QList<qint32> ancestors = CategoryAncestors(db, save.categoryTable, category.lblNodeIndex.toInt());
        // The list is indexed from 0: fid2 takes ancestors.at(1), fid3 takes at(2). Entry 0 is not
        // used, as fid comes from the category itself.
        for (int n = 2; n <= TTreeUtils::MaxLevel; ++n)
            values.insert("fid" + QString::number(n), ancestors.at(n - 1));
        db.execute(save.insertSql, values);
        if (save.writeAlso)
            save.writeAlso(db);
        transaction.commit();
    } catch (const AppError &) {
        // The unique index refused it: another PC's insert was not yet
        // committed when we looked.
        if (storedCount(db, save) != 0) {
            codeTaken(save, owner);
            return false;
        }
        // The code is still not stored, so the failure had another cause and goes on to the
        // caller.
        throw;
    }
    return true;
}

}

SaveOutcome SaveMasterRecord(const MasterRecordSave &save, QWidget *owner)
{
    Connection &db = dbhouse->adoconn;
    const bool stored = storedCount(db, save) != 0;
    if (stored && !save.updateQuestion.isEmpty() && !Dialogs::question(save.updateQuestion, owner))
        return SaveOutcome::NotSaved;
    if (!stored && !save.category) {
        Dialogs::message(
            QStringLiteral("%1“%2”不存在，这里不能新增；请在类别中新增！").arg(save.codeCaption, Quoted(save.code)), owner);
        return SaveOutcome::NotSaved;
    }
    if (save.beforeWrite && !save.beforeWrite())
        return SaveOutcome::NotSaved;
    if (stored ? !update(db, save, owner) : !insert(db, save, owner))
        return SaveOutcome::NotSaved;
    if (save.refresh && !save.refresh->sql().trimmed().isEmpty()) {
        // The record is committed at this point; an error in re-reading the list must not make the
        // save look failed.
        try {
            save.refresh->requery();
        } catch (const AppError &) {
        }
    }
    return stored ? SaveOutcome::Updated : SaveOutcome::Inserted;
}
