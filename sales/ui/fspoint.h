#pragma once

#include <QWidget>

// "포인트 관리": the stores' point purchases; the administrator enters them.
class fSpoint : public QWidget {
    Q_OBJECT
public:
    explicit fSpoint(QWidget *parent = nullptr);
};
