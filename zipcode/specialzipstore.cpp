#include "zipcode/specialzipstore.h"

#include "database/dbtransaction.h"
#include "database/guardeddelete.h"
#include "database/modmysqlfunc.h"

#include <QStringList>

namespace zipcode {

namespace {

QString branchCondition(int lOffice, int seq)
{
    return QStringLiteral(" WHERE c_loffice = ") + QString::number(lOffice) + QStringLiteral(" AND zipseq = ")
           + QString::number(seq);
}

// One record's text: the zip code first, the SEQ last, the extra ";" in BUNJI.
ZipPickRecord PickRecordFields(const QString &text)
{
    const QStringList f = text.split(QLatin1Char(';'));
    return {f.first(), f.at(1), f.at(2), f.at(3), f.mid(4, f.size() - 5).join(QLatin1Char(';')), f.last()};
}

} // namespace

QString JoinPickRecords(const QList<ZipPickRecord> &records)
{
    QString out;
    for (const ZipPickRecord &r : records)
        out += QStringList{r.zip, r.sido, r.gugun, r.dong, r.bunji, r.seq}.join(QLatin1Char(';')) + QLatin1Char('|');
    return out;
}

QList<ZipPickRecord> SplitPickRecords(const QString &sParam)
{
    // The fields are not escaped, so a ";" or "|" inside one looks like a
    // separator. What cannot shift: a record holds six fields or more and
    // ends with its SEQ, a whole number, right before its "|". The text is
    // cut into such records (shortest first, every piece used), so a "|"
    // inside a field joins the pieces again; within a record the zip code is
    // the first field, the SEQ the last and extra ";" go with BUNJI.
    QList<qsizetype> ends; // every "|" and the text's end
    QList<qsizetype> semis{0}; // ";" before each position, at the pieces' ends
    qsizetype semiCount = 0;
    for (qsizetype i = 0; i < sParam.size(); ++i) {
        if (sParam.at(i) == QLatin1Char(';'))
            ++semiCount;
        else if (sParam.at(i) == QLatin1Char('|')) {
            ends.append(i);
            semis.append(semiCount);
        }
    }
    ends.append(sParam.size());
    semis.append(semiCount);
    const qsizetype pieces = ends.size();
    const auto start = [&ends](qsizetype piece) { return piece == 0 ? 0 : ends.at(piece - 1) + 1; };
    // semis[k] counts the ";" before the end of piece k - 1 (semis[0] = 0).
    const auto isRecord = [&](qsizetype first, qsizetype last) {
        if (semis.at(last + 1) - semis.at(first) < 5)
            return false;
        const qsizetype from = start(first);
        const QStringView text = QStringView(sParam).mid(from, ends.at(last) - from);
        const QStringView seq = text.mid(text.lastIndexOf(QLatin1Char(';')) + 1).trimmed();
        bool ok = false;
        static_cast<void>(seq.toLongLong(&ok));
        return ok;
    };

    // cut[k]: the last piece of the record starting at piece k, or k - 1 for
    // an empty piece passed over; -2 when the rest cannot be cut.
    QList<qsizetype> cut(pieces + 1, -2);
    cut[pieces] = pieces - 1;
    for (qsizetype k = pieces - 1; k >= 0; --k) {
        if (start(k) == ends.at(k)) {
            if (cut.at(k + 1) != -2)
                cut[k] = k - 1;
            continue;
        }
        for (qsizetype last = k; last < pieces; ++last) {
            if (cut.at(last + 1) != -2 && isRecord(k, last)) {
                cut[k] = last;
                break;
            }
        }
    }

    QList<ZipPickRecord> records;
    if (cut.at(0) == -2) {
        // Not a text the picker wrote: each piece on its own, when it is one.
        for (qsizetype k = 0; k < pieces; ++k) {
            if (start(k) != ends.at(k) && isRecord(k, k))
                records.append(PickRecordFields(sParam.mid(start(k), ends.at(k) - start(k))));
        }
        return records;
    }
    for (qsizetype k = 0; k < pieces;) {
        const qsizetype last = cut.at(k);
        if (last < k) {
            ++k;
            continue;
        }
        records.append(PickRecordFields(sParam.mid(start(k), ends.at(last) - start(k))));
        k = last + 1;
    }
    return records;
}

bool SpecialZipStore::Zipseqs(int lOffice, QList<int> *seqs)
{
    seqs->clear();
    RecordsetPtr rs;
    const int n = OpenRecordset(rs, QStringLiteral("SELECT zipseq FROM specialzip WHERE c_loffice = ")
                                        + QString::number(lOffice) + QStringLiteral(" ORDER BY zipseq"));
    if (n < 0)
        return false;
    for (; !rs->Eof(); rs->MoveNext())
        seqs->append(rs->Fields(0).toInt());
    CloseRS(rs);
    return true;
}

QList<ZipPickRecord> SpecialZipStore::AddPicked(int lOffice, const QString &sParam)
{
    QList<ZipPickRecord> added;
    // One scope with the branch's row locked: a branch deleted meanwhile
    // gets none of them.
    const int stored = WriteReferring({{QStringLiteral("local_office"), lOffice, QStringLiteral("지사")}}, [&] {
        added.clear(); // a try held up elsewhere runs again
        for (const ZipPickRecord &r : SplitPickRecords(sParam)) {
            bool isNumber = false;
            const int seq = r.seq.trimmed().toInt(&isNumber);
            if (!isNumber)
                continue;
            if (GetSQLValue(QStringLiteral("SELECT COUNT(*) FROM specialzip") + branchCondition(lOffice, seq)).toInt()
                != 0)
                continue;
            // The pair is the key: a row that arrived since the count is left alone.
            if (ExecSQL(QStringLiteral("INSERT IGNORE INTO specialzip (c_loffice, zipseq) VALUES (")
                        + QString::number(lOffice) + QStringLiteral(", ") + QString::number(seq) + QLatin1Char(')'))
                > 0) {
                added.append(r);
                DbTransaction::keptIfInOpenScope(QStringLiteral("SELECT 1 FROM specialzip")
                                                 + branchCondition(lOffice, seq));
            }
        }
        return int(added.size());
    });
    return stored > 0 ? added : QList<ZipPickRecord>();
}

bool SpecialZipStore::Remove(int lOffice, int seq)
{
    // In a scope of its own, so that a lost answer is told as the server kept it.
    return WriteReferring({}, [&] {
               DbTransaction::keptIfInOpenScope(QStringLiteral("SELECT 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM specialzip")
                                                + branchCondition(lOffice, seq) + QLatin1Char(')'));
               return ExecSQL(QStringLiteral("DELETE FROM specialzip") + branchCondition(lOffice, seq));
           })
           > 0;
}

} // namespace zipcode
