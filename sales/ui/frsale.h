#pragma once

#include <QWidget>

// The sales report: sale lines of a period grouped by day, store, customer and product.
class fRSale : public QWidget {
    Q_OBJECT
public:
    explicit fRSale(QWidget *parent = nullptr);
};
