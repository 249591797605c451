/*
 * Runs layering::check over small trees written into temporary folders, and once over the real
 * source tree. Tree writes each file under its own QTemporaryDir and turns every violation into
 * its "path:line: rule" text. Tests compare prefixes of these texts, so the reason words after the
 * rule can change without breaking them.
 */
#include "layering/layercheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A small source tree of its own, file by file.
class Tree {
public:
    void add(const QString &path, const QByteArray &text)
    {
        // Parent folders are made first, as QFile does not create them.
        const QString full = QDir(m_dir.path()).filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        // In a void helper ASSERT_TRUE returns only from add, not from the test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QStringList check() const
    {
        QStringList found;
        // Each call reruns the whole check on the tree as it stands.
        for (const layering::Violation &v : layering::check(m_dir.path()))
            found << v.toString();
        return found;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(Layering, TheSourceTreeKeepsTheLayers)
{
    const QStringList found = [] {
        QStringList all;
        // VDZ_SOURCE_DIR comes from the build; on failure every report is printed.
        for (const layering::Violation &v : layering::check(QStringLiteral(VDZ_SOURCE_DIR)))
            all << v.toString();
        return all;
    }();
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

TEST(Layering, EachFileBelongsToItsFolder)
{
    struct Row {
        const char *path;
        const char *layer;
    };
    // Subsystem ui/ folders belong to their subsystem, and "tools/x.h" gives "" because tools is
    // not in the table.
    const Row rows[] = {
        {"platform/clock.h", "platform"},
        {"controls/spread/spreadgrid.h", "controls"},
        {"common/values.h", "common"},
        {"common/ui/formctrl.h", "common/ui"},
        {"grid/ui/frmfindinspread.h", "grid"},
        {"shell/ui/frmmain.h", "shell"},
        {"zipcode/ui/frmzipcode.h", "zipcode"},
        {"tools/x.h", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(layering::layerOf(r.path), r.layer);
    }
}

// Each row: one file that breaks a rule, and the words its report must carry.
TEST(Layering, ReportsEveryKindOfFault)
{
    struct Row {
        const char *name;
        const char *path;
        const char *text;
        const char *report;
    };
    const Row rows[] = {
        {"wrong-way include", "database/cmysql.cpp", "#include \"shell/loginuser.h\"\n",
         "database/cmysql.cpp:1: database may not include shell/loginuser.h"},
        {"data layer takes widget helpers", "database/x.cpp", "\n#include \"common/ui/formctrl.h\"\n",
         "database/x.cpp:2: database may not include common/ui/formctrl.h"},
        {"common takes its ui", "common/values.cpp", "#include \"common/ui/formctrl.h\"\n",
         "common/values.cpp:1: common may not include common/ui/formctrl.h"},
        {"sibling include", "sales/ui/fssale.cpp", "#include <QWidget>\n#include \"callerid/seeid.h\"\n",
         "sales/ui/fssale.cpp:2: sales may not include callerid/seeid.h (sibling subsystems"},
        {"standins include", "messaging/gateway.cpp", "  #  include \"standins/msggate/gateconfig.h\"\n",
         "messaging/gateway.cpp:1: messaging may not include standins/msggate/gateconfig.h (stand-ins"},
        {"Pallux reaches the shell", "messaging/x.cpp", "#include \"shell/modmain.h\"\n",
         "messaging/x.cpp:1: messaging may not include shell/modmain.h"},
        {"product includes a test", "grid/x.cpp", "#include \"tests/support/testdb.h\"\n",
         "grid/x.cpp:1: grid may not include tests/support/testdb.h"},
        {"widget outside ui", "records/custlist.h", "#pragma once\n\nclass fBCust_Admin : public QWidget {\n};\n",
         "records/custlist.h:3: widget class fBCust_Admin belongs in a ui/ folder"},
        {"dialog outside ui, qualified base", "shell/x.h", "class X final\n  : public QObject, private ::QDialog\n{\n};\n",
         "shell/x.h:1: widget class X belongs"},
        {"our widget's subclass outside ui", "grid/y.h",
         "class Base : public QMainWindow {};\n",
         "grid/y.h:1: widget class Base belongs"},
        {"unknown folder", "tools/helper.cpp", "int x;\n", "tools/helper.cpp:1: folder tools/ is not in the layer table"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh tree per row keeps earlier rows' files out of the check.
        Tree tree;
        tree.add(r.path, r.text);
        const QStringList found = tree.check();
        ASSERT_EQ(found.size(), 1) << found.join('\n').toStdString();
        EXPECT_TRUE(found.first().startsWith(QString::fromUtf8(r.report))) << found.first().toStdString();
    }
}

TEST(Layering, WidgetsMadeFromOurWidgetsCountToo)
{
    Tree tree;
    tree.add("controls/spread/spreadgrid.h", "class SpreadGrid : public QTableView {};\n");
    tree.add("grid/listgrid.h", "#include \"controls/spread/spreadgrid.h\"\nclass ListGrid : public spread::SpreadGrid {};\n");
    tree.add("grid/model.h", "class ListModel : public QAbstractTableModel {};\nenum class Kind : int { A };\n");
    const QStringList found = tree.check();
    ASSERT_EQ(found.size(), 1) << found.join('\n').toStdString();
    EXPECT_TRUE(found.first().startsWith("grid/listgrid.h:2: widget class ListGrid")) << found.first().toStdString();
}

TEST(Layering, WhatTheTableAllows)
{
    Tree tree;
    // Each line exercises one allowed case: same layer, a library folder, and an include whose
    // folder is not a layer.
    tree.add("platform/a.cpp", "#include \"platform/b.h\"\n#include <openssl/evp.h>\n#include \"ui/local.h\"\n");
    tree.add("common/ui/w.cpp", "#include \"common/values.h\"\n#include \"controls/date/datefield.h\"\n");
    tree.add("shell/ui/frmmain.h", "#include \"grid/spreadhelpers.h\"\nclass frmMain : public QMainWindow {};\n");
    tree.add("zipcode/install.cpp", "#include \"shell/modmain.h\"\n#include \"common/ui/formregistry.h\"\n");
    tree.add("messaging/ui/frmsend.h", "#include \"common/msgbox.h\"\nclass FrmSend : public QDialog {};\n");
    tree.add("standins/msggate/msggate.cpp", "#include \"standins/msggate/gateconfig.h\"\n");
    tree.add("apps/vadidezu/main.cpp", "#include \"zipcode/install.h\"\n#include \"grid/install.h\"\n");
    tree.add("controls/date/datefield.h", "class DateField : public QLineEdit {};\n");
    // The tests and build-x folders are skipped, so neither their includes nor their widget class
    // are reported.
    tree.add("tests/shell/x_test.cpp", "#include \"standins/msggate/gateconfig.h\"\nclass W : public QWidget {};\n");
    tree.add("build-x/moc_x.cpp", "#include \"standins/a.h\"\n");
    // Allowed only through the exception list, as grid/print has no ui/ folder.
    tree.add("grid/print/frmspprint_preview.h", "class FrmSPPrint_Preview : public QDialog {};\n");
    // check runs a second time only to print the reports when the first is not empty.
    EXPECT_TRUE(tree.check().isEmpty()) << tree.check().join('\n').toStdString();
}
