#pragma once

#include <QWidget>

// "가맹점별 포인트현황": one store's point account over a period, and the point reclaim.
class fRPoint_Office : public QWidget {
    Q_OBJECT
public:
    explicit fRPoint_Office(QWidget *parent = nullptr);
};
