#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

class NetResource;

// A key that is already taken, or one that is not there to remove.
class NetResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The resources directly below one NetResource, kept in the order they were
// found and keyed by remote name (unique, compared without regard to case).
// Owns its resources.
class NetResources {
public:
    NetResources() = default;
    ~NetResources();
    NetResources(const NetResources &) = delete;
    NetResources &operator=(const NetResources &) = delete;

    // The resource at a position counted from 1, or under a remote name;
    // nullptr when there is none.
    NetResource *Item(int index) const;
    NetResource *Item(const QString &key) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    // Throws NetResourceError when there is no such resource.
    void Remove(int index);
    void Remove(const QString &key);

    // For range-for over the resources (NetResource *).
    QList<NetResource *>::const_iterator begin() const { return m_items.cbegin(); }
    QList<NetResource *>::const_iterator end() const { return m_items.cend(); }
    const QList<NetResource *> &NewEnum() const { return m_items; }

private:
    friend class NetResource;
    // Adds r under its remote name; throws NetResourceError when the name is taken.
    NetResource *AddResource(std::unique_ptr<NetResource> r);
    qsizetype indexOfKey(const QString &key) const;

    QList<NetResource *> m_items;
};
