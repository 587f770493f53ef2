#pragma once

#include <QDialog>

// "在线技术支持": who to ask for help with the program.
class TFormzxbz : public QDialog
{
    Q_OBJECT

public:
    explicit TFormzxbz(QWidget *owner = nullptr);
};
