#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Two connected pseudo-terminals made by socat, standing in for a serial
// cable between the program and a device: what is written on one end is
// read on the other, byte for byte. The ends are symbolic links in a
// temporary folder; socat ends with this object.
//
//     PtyPair pair;
//     ASSERT_TRUE(pair.isReady()) << pair.error();
//     QSerialPort port; port.setPortName(pair.first()); ...
class PtyPair {
public:
    // The links go in a new folder inside parent, or in the temporary
    // folder when none is given.
    explicit PtyPair(const QString &parent = QString());
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isReady() const { return m_ready; }
    QString error() const { return m_error; } // why it is not ready
    QString first() const { return m_dir.filePath(QStringLiteral("a")); }
    QString second() const { return m_dir.filePath(QStringLiteral("b")); }

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
    bool m_ready = false;
    QString m_error;
};
