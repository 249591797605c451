#pragma once

#include <QWidget>

// "포인트집계": the stores' point accounts over a period, per store or branch.
class fRPoint_Total : public QWidget {
    Q_OBJECT
public:
    explicit fRPoint_Total(QWidget *parent = nullptr);
};
