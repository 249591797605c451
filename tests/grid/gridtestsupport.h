#pragma once

#include "controls/spread/spreadgrid.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

// A list window in miniature: a named form holding a named grid filled
// with rows of texts.
struct TestListForm {
    std::unique_ptr<QWidget> form;
    spread::SpreadGrid *grid = nullptr;

    explicit TestListForm(const QString &formName = QStringLiteral("fTest_Admin"),
                          const QString &gridName = QStringLiteral("spList"))
        : form(std::make_unique<QWidget>())
    {
        form->setObjectName(formName);
        form->resize(600, 400);
        grid = new spread::SpreadGrid(form.get());
        grid->setObjectName(gridName);
        grid->setGeometry(0, 0, 600, 400);
    }

    void fill(const std::vector<QStringList> &rows, int cols)
    {
        grid->sheet()->setMaxCols(cols);
        grid->sheet()->setMaxRows(0);
        grid->sheet()->setRows(1, rows);
    }
};
