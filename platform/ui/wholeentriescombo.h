#pragma once

#include <QComboBox>

// A drop-down list whose open list is as wide as its widest entry, within the
// screen, so that two long entries differing inside are told apart. The box
// itself keeps the width its layout gives it; the entries are measured when
// the list first opens after they changed, not when they are filled, so that
// filling thousands of them costs no measuring.
class WholeEntriesComboBox : public QComboBox
{
public:
    explicit WholeEntriesComboBox(QWidget *parent = nullptr);

    void showPopup() override;
    void setModel(QAbstractItemModel *entries) override;

    // The width the open list's view needs to show every entry whole: the
    // widest entry with the view's item margins, frame and scroll bar.
    int wholeEntriesWidth();

private:
    // The entries are measured again after `entries` changed.
    void watch(QAbstractItemModel *entries);
    int widestEntryRow() const;

    int m_widestRow = -1;   // -1: the entries changed since they were measured
    QList<QMetaObject::Connection> m_watching;
};
