#include "records/importcustomers.h"

#include "common/entryrules.h"
#include "common/msgbox.h"
#include "common/values.h"
#include "controls/spread/spreadmodel.h"
#include "database/codedraw.h"
#include "database/dberror.h"
#include "database/modmysqlfunc.h"
#include "records/customercode.h"
#include "records/customertable.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString kImpBreak = QStringLiteral("\r\n");
const QString kImpChecking = QStringLiteral("자료검사중...");
const QString kImpDashes = QString(36, QLatin1Char('-'));
constexpr int kImpFirstPhone = 3;
constexpr int kImpLastPhone = 7;
// Rows one lock and one transaction cover.
constexpr int kImpChunkRows = 200;

// Where each field's value goes in the record the customer table inserts.
QString CustomerRecord::*const kImpRecordMember[kImportFieldCount] = {
    &CustomerRecord::cardid,  &CustomerRecord::name,  &CustomerRecord::nickname, &CustomerRecord::hp,
    &CustomerRecord::tel1,    &CustomerRecord::tel2,  &CustomerRecord::tel3,     &CustomerRecord::tel4,
    &CustomerRecord::zipcode, &CustomerRecord::addr1, &CustomerRecord::addr2,    &CustomerRecord::email,
    &CustomerRecord::bigo,
};

// Whole numbers only: "12abc" or "1.5" name no row.
bool impWholeNumber(const QString &text, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

} // namespace

QList<int> TakeSheetHeaderRow(spread::SpreadModel &sheet)
{
    QList<int> numberCols;
    const int lastCol = sheet.maxCols();
    for (int c = 1; c <= lastCol; ++c) {
        sheet.setText(c, 0, sheet.text(c, 1));
        if (sheet.maxRows() >= 1 && sheet.cellType(c, 1) == spread::CellType::Number)
            numberCols << c;
    }
    if (sheet.maxRows() >= 1)
        sheet.deleteRows(1, 1);
    sheet.setMaxRows(sheet.dataRowCnt());
    return numberCols;
}

CustomerImport::CustomerImport(spread::SpreadModel *sheet) : m_sheet(sheet) {}

void CustomerImport::AddLog(const QString &sText)
{
    m_log += sText + kImpBreak;
    if (logChanged)
        logChanged(m_log);
}

void CustomerImport::ClearLog()
{
    m_log.clear();
    if (logChanged)
        logChanged(m_log);
}

void CustomerImport::CheckFieldLength(QString &sValue, int iMaxBytes, const QString &sName, int lRow)
{
    const QString cut = CutToFieldLength(sValue, iMaxBytes);
    if (cut == sValue)
        return;
    AddLog(FieldLengthLogLine(sValue, iMaxBytes, sName, lRow));
    sValue = cut;
}

bool CustomerImport::Range(int *first, int *last) const
{
    int start = 0, end = dataRows;
    if (!impWholeNumber(startRowText, &start) || start < 1)
        return false;
    if (!endRowText.trimmed().isEmpty() && (!impWholeNumber(endRowText, &end) || end < 0))
        return false;
    // Rows past the sheet hold no customer: reading them would store empty ones.
    *first = start;
    *last = std::min(end, dataRows);
    return true;
}

CustomerImport::Outcome CustomerImport::Run()
{
    if (columns[kImportNameField] <= 0) {
        MsgPlain(QStringLiteral("성명은 필수입니다. 필드를 지정하세요."));
        return Outcome::NameNotAssigned;
    }
    int first = 0, last = 0;
    if (!Range(&first, &last)) {
        MsgPlain(QStringLiteral("작업범위는 행 번호로 입력하세요.") + kImpBreak
                 + QStringLiteral("(시작행은 1 이상의 숫자, 끝행은 숫자이거나 비워 "
                                  "두면 마지막 행까지)"));
        return Outcome::BadRange;
    }
    const QStringList backup{
        QStringLiteral("백업필수!!"),
        QStringLiteral("사용자가 필드를 잘못 지정하는 경우 또는 잘못된 데이터의 입력으로"),
        QStringLiteral("처리도중 문제가 발생하는 경우가 있을수 있습니다."),
        QStringLiteral("잘못처리된 자료는 복원 기능이 없으며 A/S 또한 어렵습니다."),
        QStringLiteral("항상 백업후 [가져오기]를 하시고, 문제발생시 백업DB로 "
                       "복원하시기 바랍니다."),
        QStringLiteral("지금 가져오기를 시작하시겠습니까?"),
    };
    if (MsgPlain(backup.join(kImpBreak + kImpBreak), platform::MsgIcon::Question, platform::MsgButtons::YesNo, 2)
        != platform::IdYes)
        return Outcome::Declined;

    ClearLog();
    AddLog(kImpChecking);
    ImportExl_Product(true);
    if (m_log != kImpChecking + kImpBreak
        && MsgQuestion(QStringLiteral("자료검사도중 문제가 발견되었습니다.") + kImpBreak
                           + QStringLiteral("그래도 가져오기를 하시겠습니까?"),
                       QString(), false)
               == vbNo) {
        AddLog(QStringLiteral("작업중단!"));
        return Outcome::Stopped;
    }
    AddLog(kImpDashes);
    AddLog(QStringLiteral("가져오기작업 시작 ") + GetTimeStr());
    AddLog(kImpDashes);
    AddLog(QString());
    ImportExl_Product(false);
    AddLog(QString());
    AddLog(kImpDashes);
    AddLog(QStringLiteral("가져오기작업 종료 ") + GetTimeStr());
    AddLog(kImpDashes);
    MsgInfo(QStringLiteral("가져오기가 완료되었습니다."));
    return Outcome::Done;
}

int CustomerImport::ImportExl_Product(bool checkOnly)
{
    if (!checkOnly) {
        try {
            if (RecCount(QStringLiteral("t_customer")) > 1
                && MsgQuestion(QStringLiteral("이미 상품이 입력되어 있습니다.") + kImpBreak + kImpBreak
                                   + QStringLiteral("동일한 상품이 중복생성 될 수 있습니다.") + kImpBreak + kImpBreak
                                   + QStringLiteral("그래도, 가져오기 하시겠습니까?"),
                               QString(), false)
                       == vbNo)
                return -1;
        } catch (const DbError &) {
            // Its box is shown; without the count the question cannot be
            // asked, and importing unasked could double every customer.
            return -1;
        }
    }
    int first = 0, last = 0;
    if (!Range(&first, &last))
        return -1;
    m_progress = 0;
    m_count = 0;
    if (progressChanged)
        progressChanged(dataRows, m_progress);
    if (checkOnly) {
        for (int r = first; r <= last; ++r) {
            RowValues(r);
            Advance();
        }
        return 0;
    }
    for (int from = first; from <= last; from += kImpChunkRows)
        if (!ImportChunk(from, std::min(last, from + kImpChunkRows - 1)))
            break;
    AddLog(QString::number(m_count) + QStringLiteral("건의 자료를 가져오기 하였습니다."));
    return m_count;
}

std::array<QString, kImportFieldCount> CustomerImport::RowValues(int r)
{
    const auto &fields = ImportFields();
    std::array<QString, kImportFieldCount> values;
    for (int i = 0; i < kImportFieldCount; ++i) {
        if (columns[i] <= 0)
            continue;
        QString v = m_sheet->text(columns[i], r);
        if (fields[i].phone)
            v = FormatTelNo(v);
        v = v.trimmed();
        CheckFieldLength(v, fields[i].maxBytes, fields[i].logName, r);
        values[i] = v;
    }
    return values;
}

void CustomerImport::Advance()
{
    if (progressChanged)
        progressChanged(dataRows, ++m_progress);
}

bool CustomerImport::ImportChunk(int from, int to)
{
    enum class RowResult { Written, Skipped, NotWritten };
    std::vector<RowResult> results;
    const qsizetype logBefore = m_log.size();
    // Rows go in under the code lock, a chunk to one transaction: the lock
    // and the commit are paid once a chunk, and the drawn codes see the
    // chunk's own rows. Boxes wait until the lock is released.
    int written = 0;
    try {
        written = InsertWithDrawnCode(
            QStringLiteral("t_customer"), [] { return QString(); },
            [&](const QString &) {
                int rows = 0;
                for (int r = from; r <= to; ++r) {
                    const std::array<QString, kImportFieldCount> values = RowValues(r);
                    RowResult result = RowResult::NotWritten;
                    try {
                        const int found = FindByPhone(values);
                        if (found > 0 && !overwrite) {
                            AddLog(QStringLiteral("존재하는 상품코드 입니다. 코드:") + QString::number(found));
                            result = RowResult::Skipped;
                        } else if ((found > 0 ? Overwrite(found, values) : Insert(values)) > 0) {
                            result = RowResult::Written;
                            ++rows;
                        }
                    } catch (const DbError &) {
                        // The failed statement has shown its box; the row is not written.
                    }
                    results.push_back(result);
                }
                return rows;
            });
    } catch (const DbError &) {
        // No scope could be opened (its box is shown); what ran is rolled back.
        written = 0;
    }
    if (results.empty())
        return false; // the lock was not had (its box is shown): the pass ends
    const bool rolledBack =
        written == 0 && std::find(results.begin(), results.end(), RowResult::Written) != results.end();
    if (rolledBack && from < to) {
        // A failed statement took the chunk's good rows with it: the rows go
        // again one by one, so only the failing one is lost and boxed, as
        // when each row stands alone. The attempt's log lines go as well.
        m_log.truncate(logBefore);
        if (logChanged)
            logChanged(m_log);
        for (int r = from; r <= to; ++r)
            if (!ImportChunk(r, r))
                return false;
        return true;
    }
    for (int i = 0; i < static_cast<int>(results.size()); ++i) {
        if (results[i] == RowResult::Written && written > 0) {
            m_sheet->setFontBold(-1, from + i, true);
            ++m_count;
        } else if (results[i] != RowResult::Skipped) {
            MsgInfo(QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다."));
        }
        Advance();
    }
    return true;
}

int CustomerImport::FindByPhone(const std::array<QString, kImportFieldCount> &values) const
{
    QStringList phones;
    for (int i = kImpFirstPhone; i <= kImpLastPhone; ++i)
        if (!values[i].isEmpty())
            phones << SQLText(values[i]);
    if (phones.isEmpty())
        return 0;
    const QString list = QStringLiteral(" IN (") + phones.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList any;
    for (int i = kImpFirstPhone; i <= kImpLastPhone; ++i)
        any << ImportFields()[i].column + list;
    return GetSQLValue(QStringLiteral("SELECT MIN(code) FROM t_customer WHERE ") + any.join(QStringLiteral(" OR ")))
        .toInt();
}

int CustomerImport::Overwrite(int code, const std::array<QString, kImportFieldCount> &values) const
{
    QStringList sets{QStringLiteral("updatechk = ") + SQLText(GetNowStamp())};
    for (int i = 0; i < kImportFieldCount; ++i)
        if (columns[i] > 0)
            sets << ImportFields()[i].column + QStringLiteral(" = ") + SQLText(values[i]);
    return ExecSQL(QStringLiteral("UPDATE t_customer SET ") + sets.join(QStringLiteral(", "))
                   + QStringLiteral(" WHERE code = ") + QString::number(code));
}

int CustomerImport::Insert(const std::array<QString, kImportFieldCount> &values) const
{
    CustomerRecord rec;
    for (int i = 0; i < kImportFieldCount; ++i)
        rec.*kImpRecordMember[i] = values[i];
    // Inside the chunk's lock and transaction: the code is drawn here.
    rec.mcode = NewCustCode();
    return CustomerTable::insert(&rec, false) ? 1 : 0;
}
