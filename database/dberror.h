#pragma once

#include <QString>

#include <stdexcept>

// The error a database operation raises to its caller: a number, the
// operation it came from and a description, as the trapped-error boxes
// show them (Error n (description) in procedure ...).
class DbError : public std::runtime_error {
public:
    DbError(long number, const QString &source, const QString &description);

    long number() const { return m_number; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }

    // Numbers the layer raises itself, in the desktop's numbering.
    static constexpr long InvalidCall = 5;             // a call the state does not allow
    static constexpr long TypeMismatch = 13;           // a text that should be a number
    static constexpr long PathAccess = 75;             // a log file that cannot be written
    static constexpr long ObjectNotSet = 91;           // a read whose statement gave no table
    static constexpr long ItemNotFound = 3265;         // a field the table does not have
    static constexpr long ObjectAlreadyInCollection = 3367; // two columns with one name

private:
    long m_number;
    QString m_source;
    QString m_description;
};
