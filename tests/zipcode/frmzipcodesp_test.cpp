/*
 * Tests frmZipcodeSP, the multi-pick dialog that writes its picks into the QString given to its
 * constructor as records of six ';'-separated fields, each ended by '|'. The combo box chooses the
 * name column searched, while text in a code form is searched as a code whatever the column. The
 * branch code in g_iLOfficeCode does not confine this dialog, and hit counts are checked against
 * the real file with countRows.
 */
#include "zipfixture.h"

#include "controls/spread/spreadgrid.h"
#include "zipcode/ui/frmzipcodesp.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace ziptest;

namespace {

using MultiPickTest = ZipRunWithDb;

} // namespace

TEST_F(MultiPickTest, OneHitIsWrittenAtOnceAndIsNeverConfined)
{
    VDZ_REQUIRE_ZIP_FILE();
    g_iLOfficeCode = 3; // a branch with areas: the multi-pick ignores them
    QString sParam = QStringLiteral("left over");
    frmZipcodeSP f(sParam);
    // The constructor clears whatever the string held.
    EXPECT_TRUE(sParam.isEmpty());
    EXPECT_EQ(f.cmbSearch()->currentText(), QStringLiteral("동/면"));
    // A single hit is written at once, without a pick, and InitForm returns 1.
    EXPECT_EQ(f.InitForm(QStringLiteral("135080")), 1);
    // Zip, province, district, name, an empty BUNJI, then the value in grid column 6, which stays
    // hidden.
    EXPECT_EQ(sParam, QStringLiteral("135-080;서울;강남구;역삼동;;%1|")
                          .arg(f.spList()->sheet()->text(6, 1)));
    EXPECT_TRUE(f.spList()->sheet()->colHidden(6));
}

TEST_F(MultiPickTest, SelectedRowsComeBackTopToBottom)
{
    VDZ_REQUIRE_ZIP_FILE();
    QString sParam;
    frmZipcodeSP f(sParam);
    f.cmbSearch()->setCurrentIndex(0); // 시/도
    // Several rows starting with 부산 give 2, and the grid holds each of them.
    ASSERT_EQ(f.InitForm(QStringLiteral("부산")), 2);
    const int hits = countRows([](const MdbTableData &t, int r) { return cell(t, r, "SIDO").startsWith(QStringLiteral("부산")); });
    ASSERT_EQ(f.spList()->sheet()->maxRows(), hits);
    f.show();

    QTest::mouseClick(f.btnSel(), Qt::LeftButton);
    // Select with nothing selected asks for a pick and keeps the dialog open.
    EXPECT_EQ(boxes->lastText(), QStringLiteral("리스트에서 선택하세요."));
    EXPECT_TRUE(f.isVisible());

    // Rows are selected out of order on purpose.
    for (int row : {5, 2, 9})
        f.spList()->setSelModeSelected(row, true);
    QTest::keyClick(f.spList(), Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    const QStringList records = sParam.split(QLatin1Char('|'));
    // Three records and the empty piece after the final '|'.
    ASSERT_EQ(records.size(), 4);
    EXPECT_TRUE(records[3].isEmpty()); // ends with "|"
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(records[i].section(QLatin1Char(';'), 5), f.spList()->sheet()->text(6, QList<int>{2, 5, 9}[i]));
}

TEST_F(MultiPickTest, AShortNumberIsANameSearch)
{
    VDZ_REQUIRE_ZIP_FILE();
    QString sParam;
    frmZipcodeSP f(sParam);
    // Here "12" is a prefix of the name column, unlike the lookup dialog, which takes it as a code
    // and finds nothing.
    const int hits = countRows([](const MdbTableData &t, int r) { return cell(t, r, "DONG").startsWith(QStringLiteral("12")); });
    f.InitForm(QStringLiteral("12"));
    EXPECT_EQ(f.spList()->sheet()->maxRows(), hits);
}
