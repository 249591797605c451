// The row runner itself: a repeat that comes late still fails its row, and
// a box is answered by each key that gives the row's answer.
#include "support/keyrows.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest-spi.h>

using namespace keysweep;

namespace {

// A field whose F4 asks a question (Yes/No, No the default); a fault makes
// the question come once more, later, as a queued call or a timer would.
class AskingField : public QLineEdit {
public:
    int lateMs = -1; // the repeat's delay; none when negative
    int asked = 0;
    QList<QMessageBox::StandardButton> answers;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() != Qt::Key_F4) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        ask();
        if (lateMs >= 0)
            QTimer::singleShot(lateMs, this, [this] { ask(); });
    }

private:
    void ask()
    {
        ++asked;
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("delete?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        box.exec();
        answers << box.standardButton(box.clickedButton());
    }
};

// The failures a row reports, kept from the test's own result.
int failuresOf(const KeyRow &row)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        runKeyRow(row);
    }
    return results.size();
}

TEST(KeyRows, ARepeatThatComesLateFailsTheRow)
{
    struct Case {
        const char *name;
        int lateMs;
        bool fails;
    };
    const Case cases[] = {
        {"no repeat", -1, false},
        {"a repeat by a queued call", 0, true},
        {"a repeat by a timer, as an access key's click", 100, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AskingField field;
        field.lateMs = c.lateMs;
        field.show();
        QApplication::setActiveWindow(&field);
        const KeyRow row{.name = c.name,
                         .at = [&field] { return &field; },
                         .key = Qt::Key_F4,
                         .visits = {answer("No")},
                         .opened = {QStringLiteral("box: delete?")},
                         .clicksOnly = true};
        EXPECT_EQ(failuresOf(row) > 0, c.fails);
        EXPECT_EQ(field.asked, c.fails ? 2 : 1);
    }
}

TEST(KeyRows, ABoxIsAnsweredByEachKeyThatGivesTheAnswer)
{
    struct Case {
        const char *name;
        const char *answer;
        QList<QMessageBox::StandardButton> answers;
    };
    const Case cases[] = {
        // No is the default and the escape button: a click, Enter and Esc.
        {"No", "No", {QMessageBox::No, QMessageBox::No, QMessageBox::No}},
        // Neither key gives Yes: a click alone.
        {"Yes", "Yes", {QMessageBox::Yes}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AskingField field;
        field.show();
        QApplication::setActiveWindow(&field);
        runKeyRow({.name = c.name,
                   .at = [&field] { return &field; },
                   .key = Qt::Key_F4,
                   .visits = {answer(c.answer)},
                   .opened = {QStringLiteral("box: delete?")}});
        EXPECT_EQ(field.answers, c.answers);
    }
}

} // namespace
