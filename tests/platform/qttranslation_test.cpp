/*
 * Checks that installing Qt's Korean translation turns the standard OK and Cancel buttons into 확인
 * and 취소, and that installing it with no application returns false.
 */
#include "platform/qttranslation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

TEST(QtKoreanTranslation, StandardButtonsReadKorean)
{
    QDialogButtonBox before(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ASSERT_EQ(before.button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK")); // Qt's own English first

    ASSERT_TRUE(platform::installQtKoreanTranslation(qApp)) << "qtbase_ko.qm missing (qt6-translations-l10n)";
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("확인"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("취소"));

    // Leave the process as it was for the cases that follow.
    for (QTranslator *t : qApp->findChildren<QTranslator *>()) {
        // Every translator owned by qApp is removed and deleted, so later tests see Qt's English
        // texts again.
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    // A null application gets no translation and returns false.
    EXPECT_FALSE(platform::installQtKoreanTranslation(nullptr));
}
