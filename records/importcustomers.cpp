#include "records/importcustomers.h"

#include "common/entryrules.h"
#include "common/msgbox.h"
#include "common/values.h"
#include "controls/spread/spreadmodel.h"
#include "database/codedraw.h"
#include "database/cmysql.h"
#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/guardeddelete.h"
#include "database/modmysqlfunc.h"
#include "platform/clock.h"
#include "records/customercode.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <set>

namespace {

const QString kImpBreak = QStringLiteral("\r\n");
const QString kImpChecking = QStringLiteral("자료검사중...");
const QString kImpDashes = QString(36, QLatin1Char('-'));
constexpr int kImpFirstPhone = 3;
constexpr int kImpLastPhone = 7;
// Rows one lock and one transaction cover.
constexpr int kImpChunkRows = 200;

const QString kImpErrorProcedure = QStringLiteral("ImportExl_Product");
const QString kImpErrorWhere = QStringLiteral("Form FrmTool_ImpData");
// The customer code: sixteen characters of date and office parts, then a
// four-digit serial.
constexpr int kImpPrefixLength = 16;
constexpr int kImpSerialDigits = 4;
constexpr int kImpLastSerial = 9999;

void showImpTrapped(const DbError &e)
{
    ShowTrappedError({e.number(), e.description()}, kImpErrorProcedure, kImpErrorWhere);
}

// The row's phone values that take part in the duplicate test.
QStringList impPhones(const std::array<QString, kImportFieldCount> &values)
{
    QStringList phones;
    for (int i = kImpFirstPhone; i <= kImpLastPhone; ++i)
        if (!values[i].isEmpty())
            phones << values[i];
    return phones;
}

// Appends a value between quotes: one statement a row, built in place.
void impAppendText(QString &sql, const QString &v)
{
    sql += QLatin1Char('\'');
    if (!v.isEmpty())
        sql += SQLEscape(v);
    sql += QLatin1Char('\'');
}

// Any phone column holding any of the values.
QString impPhoneCondition(const QStringList &phones)
{
    QStringList quoted;
    for (const QString &p : phones)
        quoted << SQLText(p);
    const QString list = QStringLiteral(" IN (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList any;
    for (int i = kImpFirstPhone; i <= kImpLastPhone; ++i)
        any << ImportFields()[i].column + list;
    return any.join(QStringLiteral(" OR "));
}

// A phone value as the server compares it, loosened: two values the
// server may find equal (letter case, full-width forms, trailing blanks)
// always give the same key.
QString impPhoneKey(const QString &value)
{
    // Phone numbers are ASCII as a rule, and ASCII needs no normalising.
    const bool ascii = std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x80; });
    QString key = ascii ? value.toLower() : value.normalized(QString::NormalizationForm_KC).toCaseFolded();
    while (key.endsWith(QLatin1Char(' ')))
        key.chop(1);
    return key;
}

enum class RowResult { Written, Skipped, NotWritten, Trapped };

// Whole numbers only: "12abc" or "1.5" name no row.
bool impWholeNumber(const QString &text, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

// The last box of a pass that ended part way at row stoppedAt, stored rows
// stored before it. unknownTo > 0: the chunk stoppedAt..unknownTo went to
// the server whole but whether it was kept is not known, so importing it
// again could store its customers twice: the box names it and what to look
// at first. last: the range's last row.
QString impStoppedText(int stored, int stoppedAt, int unknownTo, int last)
{
    const QString head = QStringLiteral("가져오기가 중단되었습니다.") + kImpBreak + QString::number(stored)
                         + QStringLiteral("건의 자료를 저장하였고, ");
    if (unknownTo <= 0)
        return head + QString::number(stoppedAt) + QStringLiteral("행부터의 나머지 자료는 저장하지 않았습니다.");
    const QString rows = unknownTo == stoppedAt
                             ? QString::number(stoppedAt) + QStringLiteral("행의")
                             : QString::number(stoppedAt) + QStringLiteral("행부터 ") + QString::number(unknownTo)
                                   + QStringLiteral("행까지의");
    QString text = head + rows + QStringLiteral(" 자료는 저장되었는지 확인하지 못했");
    text += unknownTo < last ? QStringLiteral("으며, ") + QString::number(unknownTo + 1)
                                   + QStringLiteral("행부터의 나머지 자료는 저장하지 않았습니다.")
                             : QStringLiteral("습니다.");
    return text + kImpBreak + QStringLiteral("다시 가져오기 전에 고객관리에서 ") + rows
           + QStringLiteral(" 고객을 전화번호나 성명으로 조회하여 저장되었는지 확인하십시오.");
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

QStringList ImportColumnChoices(const spread::SpreadModel &sheet)
{
    QStringList items{QStringLiteral("*")};
    const int lastCol = std::min(sheet.dataColCnt(), sheet.maxCols());
    for (int c = 1; c <= lastCol; ++c)
        items << sheet.text(c, 0);
    return items;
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
    // The pass's own failure has been told; this box says where the run
    // stands, never that it is done when it is not.
    QString closing = m_stoppedAt > 0 ? impStoppedText(m_count, m_stoppedAt, m_unknownTo, last)
                                      : QStringLiteral("가져오기가 완료되었습니다.");
    if (m_noCode > 0)
        closing += kImpBreak + QString::number(m_noCode)
                   + QStringLiteral("건의 고객은 관리코드 순번이 다하여 관리코드 없이 저장되었습니다.");
    MsgInfo(closing);
    return m_stoppedAt > 0 ? Outcome::Interrupted : Outcome::Done;
}

int CustomerImport::ImportExl_Product(bool checkOnly)
{
    int first = 0, last = 0;
    if (!Range(&first, &last))
        return -1;
    if (!checkOnly) {
        m_stoppedAt = 0;
        m_unknownTo = 0;
        m_count = 0;
        m_noCode = 0;
        m_codeBoxShown = false;
        m_usedUpPrefix.clear();
        try {
            if (RecCount(QStringLiteral("t_customer")) > 1
                && MsgQuestion(QStringLiteral("이미 상품이 입력되어 있습니다.") + kImpBreak + kImpBreak
                                   + QStringLiteral("동일한 상품이 중복생성 될 수 있습니다.") + kImpBreak + kImpBreak
                                   + QStringLiteral("그래도, 가져오기 하시겠습니까?"),
                               QString(), false)
                       == vbNo)
                return -1;
        } catch (const DbError &e) {
            // Without the count the question cannot be asked, and importing
            // unasked could double every customer: the pass ends here.
            showImpTrapped(e);
            m_stoppedAt = first;
            return -1;
        }
    }
    m_progress = 0;
    m_count = 0;
    if (progressChanged)
        progressChanged(dataRows, m_progress);
    if (checkOnly) {
        for (int r = first; r <= last; ++r) {
            QStringList lines;
            RowValues(r, &lines);
            for (const QString &line : lines)
                AddLog(line);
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

std::array<QString, kImportFieldCount> CustomerImport::RowValues(int r, QStringList *lines) const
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
        const QString cut = CutToFieldLength(v, fields[i].maxBytes);
        if (cut != v) {
            lines->append(FieldLengthLogLine(v, fields[i].maxBytes, fields[i].logName, r));
            v = cut;
        }
        values[i] = v;
    }
    return values;
}

void CustomerImport::Advance()
{
    if (progressChanged)
        progressChanged(dataRows, ++m_progress);
}

// One row of a chunk as the pass meets it.
struct CustomerImport::PendingRow {
    std::array<QString, kImportFieldCount> values;
    QStringList logLines;
    QStringList phones;        // the row's non-empty phone values, in field order
    std::vector<int> stored;   // the stored customers they find, as the chunk began
    bool unsure = false;       // a stored value equal to one of them only loosely
    RowResult result = RowResult::NotWritten;
    TrappedError error;        // for RowResult::Trapped
    bool noCode = false;       // inserted without a management code
};

void CustomerImport::restartChunk(std::vector<PendingRow> &rows, qsizetype logBefore)
{
    for (PendingRow &row : rows) {
        row.stored.clear();
        row.unsure = false;
        row.result = RowResult::NotWritten;
        row.noCode = false;
    }
    if (m_log.size() > logBefore) {
        m_log.truncate(logBefore);
        if (logChanged)
            logChanged(m_log);
    }
}

bool CustomerImport::ImportChunk(int from, int to)
{
    while (from <= to) {
        std::vector<PendingRow> rows(static_cast<std::size_t>(to - from + 1));
        for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
            PendingRow &row = rows[k];
            row.values = RowValues(from + k, &row.logLines);
            row.phones = impPhones(row.values);
        }
        const qsizetype logBefore = m_log.size();
        bool ran = false;
        int committed = 0;
        int failedAt = -1;
        // The chunk goes in under the code lock and in one transaction: the
        // lock and the commit are paid once a chunk, one statement tests
        // every row's phones, and the codes are drawn once. The import's own
        // boxes wait until the scope has ended and the lock is released.
        try {
            committed = InsertWithDrawnCode(QStringLiteral("t_customer"), [] { return QString(); },
                                            [&](const QString &) {
                                                ran = true;
                                                // A try held up elsewhere runs again from the start.
                                                restartChunk(rows, logBefore);
                                                failedAt = WriteChunk(rows);
                                                // Whatever the rows gave, unless a statement failed.
                                                return failedAt < 0 ? 1 : 0;
                                            });
        } catch (const DbError &e) {
            // The scope or the lock could not be had; what ran is rolled back.
            showImpTrapped(e);
            return stopAt(from);
        } catch (const WriteRefused &refused) {
            // Customers held elsewhere past the usual wait, or a commit
            // whose answer was lost and that the server did not keep (or
            // could not be asked about): the chunk is rolled back, and the
            // pass ends with one box.
            restartChunk(rows, logBefore);
            MsgInfo(refused.text());
            const auto *lost = dynamic_cast<const CommitAnswerLost *>(&refused);
            return stopAt(from, lost && lost->outcome() == LostCommit::Unknown ? to : 0);
        }
        if (!ran)
            return stopAt(from); // the lock was not had (its box is shown): the pass ends
        if (committed <= 0 && (failedAt >= 0 || from < to)) {
            // The chunk is rolled back, its log lines with it. The rows
            // before the one that failed go again, that row is lost with
            // the box its statement showed and the import's own, and the
            // rest go on as a chunk: each box shows once, as when each row
            // stands alone. A failed commit names no row: one by one.
            m_log.truncate(logBefore);
            if (logChanged)
                logChanged(m_log);
            // A lost connection has told, once, that the chunk was not
            // kept (a read it could not make is no answer either): the
            // pass ends there, as at a commit that was not kept.
            if (ConnectionLossTold())
                return stopAt(from);
            if (failedAt < 0) {
                for (int r = from; r <= to; ++r)
                    if (!ImportChunk(r, r))
                        return false;
                return true;
            }
            if (failedAt > 0 && !ImportChunk(from, from + failedAt - 1))
                return false;
            const PendingRow &row = rows[failedAt];
            for (const QString &line : row.logLines)
                AddLog(line);
            if (row.result == RowResult::Trapped)
                ShowTrappedError(row.error, kImpErrorProcedure, kImpErrorWhere);
            MsgInfo(QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다."));
            Advance();
            from += failedAt + 1;
            continue;
        }
        // The chunk's own rows that took the day's last number are the
        // server's now: the rest of the run draws none.
        if (committed > 0 && m_nextSerial > kImpLastSerial) {
            m_usedUpPrefix = m_codePrefix;
            m_usedUpDay = m_codeDay;
        }
        for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
            const PendingRow &row = rows[k];
            if (row.result == RowResult::Written && committed > 0) {
                m_sheet->setFontBold(-1, from + k, true);
                ++m_count;
                m_noCode += row.noCode ? 1 : 0;
            } else if (row.result != RowResult::Skipped) {
                if (row.result == RowResult::Trapped)
                    ShowTrappedError(row.error, kImpErrorProcedure, kImpErrorWhere);
                MsgInfo(QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다."));
            }
            Advance();
        }
        return true;
    }
    return true;
}

bool CustomerImport::MatchStoredPhones(std::vector<PendingRow> &rows) const
{
    // Every phone value of the chunk once, and where each loose key occurs.
    QStringList values;
    QSet<QString> listed;
    QHash<QString, std::vector<std::pair<std::size_t, QString>>> byKey;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        for (const QString &p : rows[k].phones) {
            if (!listed.contains(p)) {
                listed.insert(p);
                values << p;
            }
            byKey[impPhoneKey(p)].push_back({k, p});
        }
    }
    if (values.isEmpty())
        return true;
    // Each stored value comes between bars, so that blanks at its ends and
    // a value the result table had to cut can be told apart.
    QStringList columns{QStringLiteral("code")};
    for (int i = kImpFirstPhone; i <= kImpLastPhone; ++i)
        columns << QStringLiteral("CONCAT('|', ") + ImportFields()[i].column + QStringLiteral(", '|')");
    RecordsetPtr rs;
    const int n = OpenRecordset(rs, QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
                                        + QStringLiteral(" FROM t_customer WHERE ") + impPhoneCondition(values));
    if (!rs || n < 0)
        return false;
    for (int r = 0; r < n; ++r) {
        const int code = rs->Value(r, 0).toInt();
        bool placed = false;
        for (int c = 1; c <= kImpLastPhone - kImpFirstPhone + 1; ++c) {
            const QString field = rs->Value(r, c);
            const bool whole = field.size() >= 2 && field.startsWith(QLatin1Char('|')) && field.endsWith(QLatin1Char('|'));
            const QString stored = whole ? field.mid(1, field.size() - 2) : field;
            const auto it = byKey.constFind(impPhoneKey(stored));
            if (it == byKey.constEnd())
                continue;
            placed = true;
            // The same text is the server's equal under any collation; a
            // text equal only loosely (letter case, a trailing blank) is
            // left to the server.
            for (const auto &[k, p] : *it) {
                if (whole && stored == p)
                    rows[k].stored.push_back(code);
                else
                    rows[k].unsure = true;
            }
        }
        if (!placed) {
            // The server matched it by a rule the loose keys miss: every
            // row asks for itself.
            for (PendingRow &row : rows)
                row.unsure = !row.phones.isEmpty();
        }
    }
    return true;
}

void CustomerImport::LockChangedCustomers(const std::vector<PendingRow> &rows) const
{
    std::set<int> codes;
    for (const PendingRow &row : rows) {
        if (!row.stored.empty())
            codes.insert(*std::min_element(row.stored.begin(), row.stored.end()));
        if (row.unsure) {
            const int found = FindByPhone(row.phones);
            if (found > 0)
                codes.insert(found);
        }
    }
    if (codes.empty())
        return;
    QStringList list;
    for (int code : codes)
        list << QString::number(code);
    const QStringList columns = OverwrittenColumns();
    RecordsetPtr rs;
    if (OpenRecordset(rs, QStringLiteral("SELECT code") + BeforeColumns(columns)
                              + QStringLiteral(" FROM t_customer WHERE code IN (") + list.join(QLatin1Char(','))
                              + QStringLiteral(") ORDER BY code FOR UPDATE"))
        < 0)
        throw DbError(DbError::ObjectNotSet, QStringLiteral("OpenRecordset"),
                      QStringLiteral("Object variable or With block variable not set"));
    for (; rs && !rs->Eof(); rs->MoveNext())
        DbTransaction::rowReadInOpenScope(QStringLiteral("t_customer"), rs->Fields(0).toLongLong(), columns, *rs);
    CloseRS(rs);
}

int CustomerImport::WriteChunk(std::vector<PendingRow> &rows)
{
    m_nextSerial = 0;
    // A read over the whole chunk that fails is the failure of the first
    // row that needs it.
    bool ready = MatchStoredPhones(rows);
    TrappedError chunkError{DbError::ObjectNotSet, QStringLiteral("Object variable or With block variable not set")};
    if (ready && overwrite) {
        // The customers the chunk overwrites are locked before any is
        // changed, in code order, as every scope that locks several
        // customers locks them (the reclaim, say): the two wait, they
        // never deadlock.
        try {
            LockChangedCustomers(rows);
        } catch (const DbError &e) {
            ready = false;
            chunkError = {e.number(), e.description()};
        }
    }
    if (!ready) {
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (!rows[k].phones.isEmpty()) {
                rows[k].result = RowResult::Trapped;
                rows[k].error = chunkError;
                return static_cast<int>(k);
            }
        }
        return 0;
    }
    const auto statementFailed = [] { return g_oMySQL[0] && g_oMySQL[0]->transactionFailed(); };

    // What the chunk's own rows change, for the rows after them: the phone
    // values written (by loose key) and the customers overwritten. A row
    // that meets either, or whose match was left open, asks the server
    // again, inside the transaction, as each row always did.
    QSet<QString> writtenPhones;
    std::set<int> overwritten;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        PendingRow &row = rows[k];
        for (const QString &line : row.logLines)
            AddLog(line);
        try {
            int found = 0;
            if (!row.phones.isEmpty()) {
                bool again = row.unsure;
                for (const QString &p : row.phones)
                    again = again || writtenPhones.contains(impPhoneKey(p));
                for (int code : row.stored)
                    again = again || overwritten.count(code) > 0;
                if (again)
                    found = FindByPhone(row.phones);
                else if (!row.stored.empty())
                    found = *std::min_element(row.stored.begin(), row.stored.end());
            }
            if (found > 0 && !overwrite) {
                AddLog(QStringLiteral("존재하는 상품코드 입니다. 코드:") + QString::number(found));
                row.result = RowResult::Skipped;
            } else {
                for (int i = kImpFirstPhone; i <= kImpLastPhone; ++i)
                    if ((found == 0 || columns[i] > 0) && !row.values[i].isEmpty())
                        writtenPhones.insert(impPhoneKey(row.values[i]));
                if (found > 0)
                    overwritten.insert(found);
                if ((found > 0 ? Overwrite(found, row.values) : Insert(row.values, &row.noCode)) > 0)
                    row.result = RowResult::Written;
            }
        } catch (const DbError &e) {
            // A failed read has shown its box; the row is not written.
            row.result = RowResult::Trapped;
            row.error = {e.number(), e.description()};
        }
        // A failed statement fails the transaction: this row is where the
        // chunk ends.
        if (row.result == RowResult::Trapped || statementFailed())
            return static_cast<int>(k);
    }
    return -1;
}

int CustomerImport::FindByPhone(const QStringList &phones) const
{
    return GetSQLValue(QStringLiteral("SELECT MIN(code) FROM t_customer WHERE ") + impPhoneCondition(phones)).toInt();
}

QStringList CustomerImport::OverwrittenColumns() const
{
    QStringList names{QStringLiteral("updatechk")};
    for (int i = 0; i < kImportFieldCount; ++i)
        if (columns[i] > 0)
            names << ImportFields()[i].column;
    return names;
}

int CustomerImport::Overwrite(int code, const std::array<QString, kImportFieldCount> &values) const
{
    const QStringList names = OverwrittenColumns();
    QStringList texts{SQLText(GetNowStamp())};
    for (int i = 0; i < kImportFieldCount; ++i)
        if (columns[i] > 0)
            texts << SQLText(values[i]);
    // The chunk's rows tell whether the server kept it: a new customer by
    // being there; an overwritten one, written the same in an earlier
    // chunk, may tell nothing.
    DbTransaction::keptIfInOpenScope(KeptIfRowHolds(QStringLiteral("t_customer"), code, names, texts));
    return ExecSQL(QStringLiteral("UPDATE t_customer SET ") + SqlAssignments(names, texts)
                   + QStringLiteral(" WHERE code = ") + QString::number(code));
}

int CustomerImport::Insert(const std::array<QString, kImportFieldCount> &values, bool *noCode)
{
    // The code, the 13 fields (unassigned ones as ""), the stamp.
    static const QString head = [] {
        QStringList names{QStringLiteral("mcode")};
        for (const ImportField &f : ImportFields())
            names << f.column;
        names << QStringLiteral("updatechk");
        return QStringLiteral("INSERT INTO t_customer (") + names.join(QStringLiteral(", "))
               + QStringLiteral(") VALUES (");
    }();
    QString sql;
    sql.reserve(head.size() + 512);
    sql += head;
    const QString code = NextCustCode();
    *noCode = code.isEmpty();
    impAppendText(sql, code);
    for (const QString &v : values) {
        sql += QLatin1String(", ");
        impAppendText(sql, v);
    }
    sql += QLatin1String(", ");
    impAppendText(sql, GetNowStamp());
    sql += QLatin1Char(')');
    const int rows = ExecSQL(sql);
    if (rows > 0)
        DbTransaction::keptIfInOpenScope(KeptIfRowExists(QStringLiteral("t_customer"), GetInsertID()));
    return rows;
}

QString CustomerImport::NextCustCode()
{
    // Under the chunk's lock only this pass adds codes, so once a code is
    // drawn the next is one more, for as long as the day lasts (the user's
    // office codes, the rest of the prefix, do not change during a pass).
    const QDate today = platform::clock::today();
    if (m_nextSerial > 0 && today == m_codeDay) {
        if (m_nextSerial <= kImpLastSerial)
            return m_codePrefix
                   + QString::number(m_nextSerial++).rightJustified(kImpSerialDigits, QLatin1Char('0'));
        // The chunk's own rows took the last number of the day: the
        // customer is stored without one, told once a run.
        if (m_codeBoxShown)
            return QString();
    } else if (m_usedUpDay == today && m_usedUpPrefix == CustCodePrefix()) {
        return QString();
    }
    const bool ownRowsTookTheLast = m_nextSerial > kImpLastSerial && today == m_codeDay;
    const QString prefix = CustCodePrefix();
    const QString code = NewCustCode();
    if (code.isEmpty()) {
        // The layer's box has said that the day's numbers are used up.
        m_codeBoxShown = true;
        if (!ownRowsTookTheLast) {
            m_usedUpPrefix = prefix;
            m_usedUpDay = today;
        }
        return code;
    }
    bool ok = false;
    const int serial = code.mid(prefix.size()).toInt(&ok);
    m_nextSerial = 0;
    if (ok && prefix.size() == kImpPrefixLength && code.size() == kImpPrefixLength + kImpSerialDigits
        && code.startsWith(prefix)) {
        m_codePrefix = prefix;
        m_codeDay = today;
        m_nextSerial = serial + 1;
    }
    return code;
}

bool CustomerImport::stopAt(int row, int unknownTo)
{
    if (m_stoppedAt == 0) {
        m_stoppedAt = row;
        m_unknownTo = unknownTo;
    }
    return false;
}
