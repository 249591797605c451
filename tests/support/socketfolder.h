#pragma once

// Header only: a temporary folder for sockets (a server's, a bus's), kept
// with the tests' other temporary files, which scripts/test.sh clears. A
// socket path may have 107 bytes: when the folder's own path leaves too few
// for its deepest socket (a clone of a long path), the folder is reached
// through a short link in XDG_RUNTIME_DIR (else /tmp), named vdz-link-...,
// which goes with it. A link whose test was killed points at a folder the
// test script removes; the script then removes the link too.
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

class SocketFolder {
public:
    // tail: the bytes the deepest socket path in it adds to the folder's.
    // plain: reached through the link also when its own path holds a blank,
    // a bracket, a wildcard or a backslash, which a server's install cannot
    // take (tests/db/server-lib.sh), as a test's own runtime folder may not.
    explicit SocketFolder(qsizetype tail, bool plain = false)
    {
        if (!m_dir.isValid())
            return;
        static const QRegularExpression unplain(QStringLiteral("[][\\s*?\\\\]"));
        if (m_dir.path().toUtf8().size() + tail <= kSocketPathBytes && !(plain && m_dir.path().contains(unplain))) {
            m_path = m_dir.path();
            return;
        }
        QString parent = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (parent.isEmpty() || !QFileInfo(parent).isDir())
            parent = QStringLiteral("/tmp");
        // symlink() makes it only where nothing is.
        for (int i = 0; i < 100 && m_path.isEmpty(); ++i) {
            const QString link = parent + QStringLiteral("/vdz-link-")
                                 + QString::number(QRandomGenerator::global()->generate64(), 36);
            if (QFile::link(m_dir.path(), link))
                m_path = m_link = link;
        }
    }
    ~SocketFolder()
    {
        if (!m_link.isEmpty())
            QFile::remove(m_link);
    }
    SocketFolder(const SocketFolder &) = delete;
    SocketFolder &operator=(const SocketFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    // Where its sockets go: the folder, or the link to it.
    QString path() const { return m_path; }

private:
    // As the server scripts count (scripts/socket-path.sh): a few spare.
    static constexpr qsizetype kSocketPathBytes = 100;

    QTemporaryDir m_dir;
    QString m_path;
    QString m_link;
};
