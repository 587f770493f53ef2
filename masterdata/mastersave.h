#pragma once

#include "masterdata/categorytree.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class Connection;
class DataSet;
class QWidget;

// How an editor of customers, suppliers or goods stores its record. Master
// records are saved by code: a stored code turns the save into an update of
// that record, after the question, any other code into an insert into the
// category the editor was given.
struct MasterRecordSave
{
    QString table;                  // "dd_khmcb"
    QString categoryTable;          // "jf_qyb", for the ancestors of a new record
    QString codeField;              // "khbh"
    QString codeCaption;            // "客户编号", in the messages
    QString code;
    QString updateQuestion;         // "存在相同的客户编号，您确定要更新原来的记录吗？"; empty: no question
    QString updateSql;              // parameters from `values`, the code under codeField
    QString insertSql;              // the same, plus lb, jiid, fid ... fid8 of the category
    QVariantMap values;
    // Columns the update takes from the stored record instead of `values`:
    // what the editor holds without having loaded it.
    QStringList keepOnUpdate;
    // The column of the automatic code. An update whose form holds none keeps
    // the stored one: wiping it would let the next automatic code fall back
    // onto a code in use.
    QString autoCodeField;
    // Where a new record is filed; without one a code that is not stored is
    // refused, since the record would belong to no category.
    std::optional<CategoryValues> category;
    // Re-opened with its statement after the save (errors ignored), so the
    // window that shows it shows the saved record.
    DataSet *refresh = nullptr;
    // Values the insert takes in place of those of `values`.
    QVariantMap insertValues;
    // Runs once the save is decided, before anything of the record is
    // written; false stops the save (it told the operator why).
    std::function<bool()> beforeWrite;
    // Rows that belong with the record (its pictures), written in the
    // record's transaction right after it.
    std::function<void(Connection &)> writeAlso;
};

enum class SaveOutcome { NotSaved, Updated, Inserted };

// Saves the record, or tells the operator why not and writes nothing: "No" to
// the update question, a record gone since the question, a new code without a
// category, or a code that another PC stored meanwhile (the new code is
// checked again inside the insert's transaction, and the unique index on the
// code refuses what slips past that check). Throws AppError for any other
// failure of the database.
SaveOutcome SaveMasterRecord(const MasterRecordSave &save, QWidget *owner);
