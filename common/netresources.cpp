/*
 * Keeps the resources below one NetResource as owned pointers in the order they were added, found
 * by position counted from 1 or by remote name compared without regard to case. AddResource is the
 * only way in and refuses a name already taken, so the linear search in indexOfKey can match at
 * most one entry.
 */
#include "common/netresources.h"

#include "common/netresource.h"

NetResources::~NetResources()
{
    qDeleteAll(m_items);
}

qsizetype NetResources::indexOfKey(const QString &key) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items.at(i)->RemoteName().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

NetResource *NetResources::Item(int index) const
{
    // Positions count from 1, so Item(1) is m_items[0]; 0, negative positions and Count()+1 all
    // give nullptr.
    return index >= 1 && index <= m_items.size() ? m_items.at(index - 1) : nullptr;
}

NetResource *NetResources::Item(const QString &key) const
{
    const qsizetype i = indexOfKey(key);
    return i < 0 ? nullptr : m_items.at(i);
}

void NetResources::Remove(int index)
{
    if (index < 1 || index > m_items.size())
        throw NetResourceError("no network resource at position " + std::to_string(index));
    delete m_items.takeAt(index - 1);
}

void NetResources::Remove(const QString &key)
{
    const qsizetype i = indexOfKey(key);
    if (i < 0)
        throw NetResourceError("no network resource named " + key.toStdString());
    delete m_items.takeAt(i);
}

NetResource *NetResources::AddResource(std::unique_ptr<NetResource> r)
{
    // The check runs before anything is appended, so on a duplicate r still owns the resource and
    // frees it when the exception leaves.
    if (indexOfKey(r->RemoteName()) >= 0)
        throw NetResourceError("network resource listed twice: " + r->RemoteName().toStdString());
    m_items.append(r.get());
    return r.release();
}
