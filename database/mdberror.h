#pragma once

#include <QString>

// An error of the Access-file reader, numbered and worded as the Jet
// provider reported it, so the boxes read as users know them.
struct MdbError {
    long number;
    QString description;

    static constexpr long Unspecified = -2147467259;      // E_FAIL: missing or unreadable file
    static constexpr long SyntaxError = -2147217900;      // a query we cannot read
    static constexpr long NoValueGiven = -2147217904;     // a column the table lacks
    static constexpr long TypeMismatch = -2147217913;     // text compared with a number
    static constexpr long ObjectNotSet = 91;              // no connection object
    static constexpr long ObjectNotFound = 3011;          // no such table
    static constexpr long ProviderNotFound = 3706;
    static constexpr long ConnectionClosed = 3709;
};
