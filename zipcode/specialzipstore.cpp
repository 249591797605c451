#include "zipcode/specialzipstore.h"

#include "database/modmysqlfunc.h"

#include <QStringList>

namespace zipcode {

namespace {

QString branchCondition(int lOffice, int seq)
{
    return QStringLiteral(" WHERE c_loffice = ") + QString::number(lOffice) + QStringLiteral(" AND zipseq = ")
           + QString::number(seq);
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
    QList<ZipPickRecord> records;
    for (const QString &piece : sParam.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList f = piece.split(QLatin1Char(';'));
        records.append({f.value(0), f.value(1), f.value(2), f.value(3), f.value(4), f.value(5)});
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
    for (const ZipPickRecord &r : SplitPickRecords(sParam)) {
        bool isNumber = false;
        const int seq = r.seq.trimmed().toInt(&isNumber);
        if (!isNumber)
            continue;
        if (GetSQLValue(QStringLiteral("SELECT COUNT(*) FROM specialzip") + branchCondition(lOffice, seq)).toInt() != 0)
            continue;
        // The pair is the key: a row that arrived since the count is left alone.
        if (ExecSQL(QStringLiteral("INSERT IGNORE INTO specialzip (c_loffice, zipseq) VALUES (")
                    + QString::number(lOffice) + QStringLiteral(", ") + QString::number(seq) + QLatin1Char(')'))
            > 0)
            added.append(r);
    }
    return added;
}

bool SpecialZipStore::Remove(int lOffice, int seq)
{
    return ExecSQL(QStringLiteral("DELETE FROM specialzip") + branchCondition(lOffice, seq)) > 0;
}

} // namespace zipcode
