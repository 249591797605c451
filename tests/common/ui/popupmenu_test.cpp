/*
 * Checks the item language that ParsePopupItems turns into menu lines, and that ShowPopupMenu
 * hands those lines to an installed answerer and returns the id it picks. describe flattens each
 * line to one string, so whole menus compare in one step.
 */
#include "common/ui/popupmenu.h"
#include "support/qtext.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Lines as "sep", "id:caption" or "id:caption:grey".
QStringList describe(const QList<PopupLine> &lines)
{
    QStringList out;
    for (const PopupLine &l : lines)
        out << (l.separator ? QStringLiteral("sep")
                            : QStringLiteral("%1:%2%3").arg(l.id).arg(l.caption, l.enabled ? "" : ":grey"));
    return out;
}
} // namespace

TEST(PopupMenu, ItemLanguage)
{
    struct Case {
        const char *what;
        QStringList items;
        QStringList lines;
    };
    const Case cases[] = {
        {"empty list", {}, {}},
        {"ids and captions", {q("01검색"), q("12인쇄")}, {q("1:검색"), q("12:인쇄")}},
        {"grey mark passes a separator", {"X", "-", q("02삭제")}, {"sep", q("2:삭제:grey")}},
        {"X as the last item has no effect", {q("01열기"), "X"}, {q("1:열기")}},
        {"two X grey one command only", {"X", "X", q("03가"), q("04나")}, {q("3:가:grey"), q("4:나")}},
        {"00 closes like no choice", {q("00닫기")}, {q("0:닫기")}},
        {"letters spell no id", {"ab caption"}, {"0: caption"}},
        {"a single digit", {"5"}, {"5:"}},
        {"one digit then text", {"7a"}, {"7:"}},
        {"only exact X and - are special", {"XX", "--"}, {"0:", "0:"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describe(ParsePopupItems(c.items)), c.lines) << c.what;
}

TEST(PopupMenu, ShowReturnsTheAnsweredId)
{
    QList<PopupLine> seen;
    SetPopupMenuAnswerer([&seen](const QList<PopupLine> &lines) {
        seen = lines;
        // Answering with the last line's id makes 9 the expected result.
        return lines.last().id;
    });
    QWidget owner;
    EXPECT_EQ(ShowPopupMenu(&owner, {q("01가"), "-", q("09나")}), 9);
    EXPECT_EQ(seen.size(), 3);
    // The answerer is cleared so it cannot reach later tests.
    SetPopupMenuAnswerer({});
}
