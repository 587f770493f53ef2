#pragma once

#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

class QWidget;

// The data module: both connections, the named datasets every window works
// through, and the dataset events that compute line amounts and push running
// totals into the open document editor.
class Tdbhouse : public QObject
{
    Q_OBJECT

public:
    explicit Tdbhouse(QObject *parent = nullptr);
    ~Tdbhouse() override;

    // An open slip or reservation editor registers where its running totals go:
    // the line amount total (status bar) and the total field `Edit24`.
    struct DocumentEditor
    {
        std::function<void(const QString &lineAmounts)> showLineAmounts;
        std::function<void(const QString &total)> setTotal;
    };
    // The open stock-in editor: quantity and amount totals of its status bar.
    using StockInEditor = std::function<void(const QString &quantity, const QString &amount)>;

    void registerSlipEditor(const DocumentEditor &editor) { m_slipEditor = editor; }
    void registerReservationEditor(const DocumentEditor &editor) { m_reservationEditor = editor; }
    void registerStockInEditor(const StockInEditor &editor) { m_stockInEditor = editor; }
    void unregisterSlipEditor() { m_slipEditor = {}; }
    void unregisterReservationEditor() { m_reservationEditor = {}; }
    void unregisterStockInEditor() { m_stockInEditor = {}; }

    // The working file was made again: the operator reads the note once,
    // from `parent`, however often it was made before the note was read.
    void noteLocalFileRemade() { m_localFileRemadeNoteDue = true; }
    void tellLocalFileRemade(QWidget *parent = nullptr);

    Connection adoconn{"adoconn"};   // shared business database
    Connection adobd{"adobd"};       // this PC's working file dat/djdb.mdb

    // Datasets on adoconn
    DataSet *qin, *qup, *qcx, *qy, *q1, *qsum, *qdel, *qins, *qsj, *qlsh, *qdyy;
    DataSet *qkhcx, *qgyscx, *qspcx, *qdckc, *qddhzcx, *qddmxcx, *qckhzcx, *qckmxcx, *qqt, *qddwjcx;
    DataSet *qckhzcx2, *qdqcx, *qyddqcx, *qywycx, *qkcr, *qbj, *qckcx;
    DataSet *qrkhzcx, *qrkmxcx, *qdbhzcx, *qdbmxcx, *qpdcx, *qdcsp, *qhkmxcx, *qcwzy, *qfyczcx, *qty;
    DataSet *qjkh, *qjsf, *qyg, *qjgg, *qnr;
    DataSet *userk, *pub, *quserk, *funk, *subfunk, *yhgrant, *cx, *qed;
    // Datasets on adobd
    DataSet *qckbd, *qqtls, *qrkbd, *qddbd, *qdbbd, *qsumbd, *qupbd, *qinsbd, *qcxbd, *qzbd, *qsjbd;
    DataSet *qkh, *qdd, *qkdst2;

    // The fixed statements, reopened by the windows that use them. The stock
    // view joins the goods first: its order (category, code) is an index of
    // the goods, so that its first screen is read without sorting every row.
    static const char *const StockViewSql;

    // Dataset events, attached in the constructor.
    void qckbdBeforePost(DataSet &line);
    void qrkbdBeforePost(DataSet &line);
    void qckbdAfterPost(DataSet &line);
    void qckbdAfterDelete(DataSet &line);
    void qqtlsAfterPost(DataSet &fee);
    void qqtlsAfterDelete(DataSet &fee);
    void qrkbdAfterPost(DataSet &line);
    void qkcrCalcFields(DataSet &stock);
    void qckmxcxBeforePost(DataSet &line);

    // The sum of the open slip or reservation editor's working lines and fees
    // into its total field, as after every post; editors that rewrite their
    // working tables without posting call it themselves.
    void pushDocumentTotals();

private:
    DataSet *shared(const char *name);
    DataSet *local(const char *name);

    DocumentEditor m_slipEditor, m_reservationEditor;
    StockInEditor m_stockInEditor;
    bool m_localFileRemadeNoteDue = false;
};

extern Tdbhouse *dbhouse;

// Operator state and shared flags, set by the login and the windows.
extern QString CurrentUserCode;        // "admin" until a login
extern QString CurrentUserPassword;
extern QString CurrentUserId;          // always 3 characters; part of every document number
extern QString CurrentUserName;        // stamped as czy on documents
extern QString MainWarehouse;
extern bool LoggedIn;
extern bool EditingReservation;        // the running totals go to the reservation editor
extern int CompensationMode;           // 1 while the ended-status window is open
extern QString SelectedDocNo;
extern QString SelectedMasterKey;
extern QString SelectedCategory;
extern int SelectedRechargeId;          // iid of the recharge last clicked in the recharge list
extern int FormTopPos;
extern int FormLeftPos;

// A number as the program writes it into a text field: up to 15 significant
// digits, no thousands separators, never an exponent.
QString FloatToStr(double value);
// A number typed or written into a text field; nothing for a text that is no
// number, nor for "1,000", NaN, infinity or overflow (see ParseNumber).
std::optional<double> StrToFloat(const QString &text);
// The exact sums of number columns over a table of the PC's working file, in
// one statement, each 0 without rows.
QList<Decimal> WorkingSums(const QString &table, const QStringList &columns);
// A date as the program writes it into a text field: "yyyy-MM-dd", followed
// by the time "H:mm:ss" unless it is midnight.
QString DateTimeToStr(const QDateTime &moment);
