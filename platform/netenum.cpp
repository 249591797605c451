/*
 * Keeps a single process-wide Enumerator in a function-local static, which starts as one whose
 * every opening fails with ERROR_NO_NETWORK. setEnumerator swaps in another and hands back the
 * previous one, and entrySize gives the buffer bytes an entry needs.
 */
#include "platform/netenum.h"

namespace platform::netenum {
namespace {

class NoNetwork : public Enumerator {
public:
    quint32 openEnum(quint32, quint32, quint32, const NETRESOURCE &, EnumHandle &) override
    {
        return ERROR_NO_NETWORK;
    }
    quint32 enumResource(EnumHandle, quint32 &count, QList<NETRESOURCE> &, quint32 &) override
    {
        count = 0;
        return ERROR_NO_NETWORK;
    }
    quint32 closeEnum(EnumHandle) override { return NO_ERROR; }
};

std::unique_ptr<Enumerator> &current()
{
    static std::unique_ptr<Enumerator> e = std::make_unique<NoNetwork>();
    return e;
}

quint32 textSize(const QByteArray &text)
{
    // A null text takes no bytes; any other takes its length plus its ending zero, so an empty but
    // non-null text counts 1.
    return text.isNull() ? 0 : static_cast<quint32>(text.size()) + 1;
}

} // namespace

quint32 entrySize(const NETRESOURCE &entry)
{
    // Example: only lpRemoteName set, 5 bytes long, gives 32 + 6 = 38.
    return 32 + textSize(entry.lpLocalName) + textSize(entry.lpRemoteName) + textSize(entry.lpComment)
           + textSize(entry.lpProvider);
}

Enumerator &enumerator()
{
    return *current();
}

std::unique_ptr<Enumerator> setEnumerator(std::unique_ptr<Enumerator> e)
{
    std::unique_ptr<Enumerator> previous = std::move(current());
    // A null argument installs a fresh failing enumerator, so enumerator() always has an object to
    // return.
    current() = e ? std::move(e) : std::make_unique<NoNetwork>();
    return previous;
}

} // namespace platform::netenum
