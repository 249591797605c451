// scripts/install-deps.sh with the package tools stood in for: with every
// package installed it asks nothing (no apt-get, no sudo), so a plain
// account without sudo rights runs the suite; with one missing it installs
// them all as before, through sudo unless it runs as root, and an account
// without sudo is told what to do.
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class InstallDeps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The tools the script uses besides the stand-ins, and nothing else.
        for (const char *tool : {"id", "env"}) {
            const QString found = QStandardPaths::findExecutable(QString::fromLatin1(tool));
            ASSERT_FALSE(found.isEmpty()) << tool;
            ASSERT_TRUE(QFile::link(found, bin(tool)));
        }
        // Knows every package but $MISSING.
        standIn("dpkg-query", "for last; do :; done\n"
                              "[ \"$last\" = \"$MISSING\" ] && exit 1\n"
                              "printf 'ii '\n");
        standIn("apt-get", "echo \"apt-get $*\" >>\"$CALLS\"\n");
    }

    QString bin(const char *name = nullptr) const
    {
        const QString folder = m_dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(folder);
        return name ? folder + u'/' + QString::fromLatin1(name) : folder;
    }
    void standIn(const char *name, const char *body)
    {
        QFile f(bin(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\n") + body);
        f.close();
        ASSERT_TRUE(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    }
    QString calls() const
    {
        QFile f(m_dir.filePath(QStringLiteral("calls")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir m_dir;
};

TEST_F(InstallDeps, AsksNothingWhenAllIsInstalledAndInstallsThroughSudoOtherwise)
{
    const bool root = ::geteuid() == 0;
    const struct {
        const char *name;
        const char *missing;
        bool sudo; // a sudo on the PATH
    } cases[] = {
        {"every package installed", "", true},
        {"every package installed, no sudo", "", false},
        {"one missing", "socat", true},
        {"one missing, no sudo", "socat", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_dir.filePath(QStringLiteral("calls")));
        QFile::remove(bin("sudo"));
        if (c.sudo)
            standIn("sudo", "echo sudo >>\"$CALLS\"\nexec \"$@\"\n");
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), bin());
        env.insert(QStringLiteral("MISSING"), QString::fromLatin1(c.missing));
        env.insert(QStringLiteral("CALLS"), m_dir.filePath(QStringLiteral("calls")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("/bin/bash"), {TestDatabase::sourceDir() + QStringLiteral("/scripts/install-deps.sh")});
        ASSERT_TRUE(p.waitForFinished(60000));
        const std::string output = p.readAll().toStdString();
        const bool installs = *c.missing != '\0';
        if (!installs) {
            EXPECT_EQ(p.exitCode(), 0) << output;
            EXPECT_EQ(calls(), QString()) << output;
        } else if (!root && !c.sudo) {
            EXPECT_EQ(p.exitCode(), 1) << output;
            EXPECT_NE(output.find("Not installed: socat. This account has no sudo"), std::string::npos) << output;
            EXPECT_EQ(calls(), QString()) << output;
        } else {
            EXPECT_EQ(p.exitCode(), 0) << output;
            const QString sudo = root ? QString() : QStringLiteral("sudo\n");
            const QStringList lines = calls().split(u'\n', Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), root ? 2 : 4) << calls().toStdString();
            EXPECT_TRUE(calls().startsWith(sudo + QStringLiteral("apt-get -o DPkg::Lock::Timeout=900 update\n")))
                << calls().toStdString();
            EXPECT_TRUE(lines.last().startsWith(QStringLiteral("apt-get -o DPkg::Lock::Timeout=900 install")));
            // All of them, the installed ones too, as before.
            EXPECT_TRUE(lines.last().contains(QStringLiteral(" g++ ")));
            EXPECT_TRUE(lines.last().contains(QStringLiteral(" socat ")));
        }
    }
}

} // namespace
