#pragma once

#include <QList>
#include <QString>

// The MySQL side of the special areas: table specialzip, one row per branch
// (c_loffice) and zip-code row (zipseq, Post.SEQ). Its key is the pair.
namespace zipcode {

// One address row as the multi-pick dialog hands it over.
struct ZipPickRecord {
    QString zip, sido, gugun, dong, bunji, seq;
    bool operator==(const ZipPickRecord &) const = default;
};

// The result text of the multi-pick dialog: per record the six fields
// joined by ";" and ended by "|"; "" for none. Fields are not escaped.
QString JoinPickRecords(const QList<ZipPickRecord> &records);
// Its records again, each SEQ the last field of its record: a ";" or "|"
// inside a field does not move it (a record has six fields or more and ends
// in a whole number; extra ";" stay in BUNJI). Empty pieces and pieces that
// make no record are skipped.
QList<ZipPickRecord> SplitPickRecords(const QString &sParam);

class SpecialZipStore {
public:
    // The branch's zipseq values in ascending order; false (after the
    // layer's box) when they could not be read.
    static bool Zipseqs(int lOffice, QList<int> *seqs);
    // Adds the picked records to the branch, each unless it is listed
    // already (counted first; a row another workstation added meanwhile is
    // skipped too). Records whose SEQ is no whole number are skipped. The
    // records added, in order; none when a statement failed (its box shown).
    // One scope with the branch's row locked: raises ReferredRowGone,
    // adding nothing, when the branch was deleted, and HeldElsewhere when a
    // row held elsewhere kept it past the usual wait, CommitAnswerLost
    // when the commit's answer was lost and the rows were not kept
    // (WriteReferring).
    static QList<ZipPickRecord> AddPicked(int lOffice, const QString &sParam);
    // True when the branch's row was deleted. In a scope of its own:
    // raises HeldElsewhere when a lock held elsewhere kept it past the
    // usual wait, CommitAnswerLost as WriteReferring does.
    static bool Remove(int lOffice, int seq);
};

} // namespace zipcode
