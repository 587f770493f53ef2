#pragma once

#include <QDialog>

class DataGrid;
class QBoxLayout;
class QLineEdit;
class QPushButton;

// The base of the lookup dialogs: a search field with its button, a grid over
// the dataset the caller filled, a place at the left for a category tree, and
// the choose and cancel buttons. Choosing (the button, Enter or a double click
// in the grid) closes with Chosen; cancelling, Esc or closing the window with
// Cancelled. The caller reads the chosen row from the dataset's current row.
class LookupDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int Chosen = 6;
    static constexpr int Cancelled = 7;

    LookupDialog(const QString &caption, const QString &searchLabel, const QString &chooseText,
                 QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QPushButton *searchButton() const { return m_searchButton; }
    QPushButton *chooseButton() const { return m_chooseButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    // Further buttons go before choose and cancel.
    QBoxLayout *buttonRow() const { return m_buttonRow; }
    // Further search conditions go after the search field.
    QBoxLayout *searchRow() const { return m_searchRow; }
    void setSidePanel(QWidget *panel);
    // A panel at the right of the grid (a picture of the current row).
    void addRightPanel(QWidget *panel);

public slots:
    virtual void choose();
    void reject() override;

protected:
    // The dialog's own search over the search field's text.
    virtual void search() = 0;
    // Enter in the grid; a dialog that ticks rows ticks the current one first.
    virtual void enterInGrid() { choose(); }
    void showEvent(QShowEvent *event) override;

private:
    DataGrid *m_grid;
    QLineEdit *m_searchEdit;
    QPushButton *m_searchButton;
    QPushButton *m_chooseButton;
    QPushButton *m_cancelButton;
    QBoxLayout *m_body;
    QBoxLayout *m_buttonRow;
    QBoxLayout *m_searchRow;
};
