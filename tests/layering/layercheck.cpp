/*
 * Walks every .h and .cpp under a root, gives each file a layer from its top folder (common/ui
 * being a layer of its own), and applies two rules. An include whose path has a slash must name
 * the same layer, a folder outside the table, or a layer the table lists for the includer. Every
 * class derived, directly or through other scanned classes, from a Qt widget class must sit in
 * controls/, under a ui/ folder, or on the exception list. check() reports include faults file by
 * file while collecting class declarations, then grows the widget set to a fixed point and reports
 * widgets out of place.
 */
#include "layering/layercheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace layering {

namespace {

// The one table of the layers, lowest first, with what each may include
// besides itself. A folder's ui/ subfolder belongs to the folder, except
// common/ui, which is a layer of its own.
const QStringList kBase = {"platform", "controls", "common"};
// Each list extends the one before, so a higher layer sees all a lower one does: kBelowBusiness is
// platform, controls, common, common/ui, database, grid, calendar, shell.
const QStringList kBelowTools = kBase + QStringList{"common/ui", "database"};
const QStringList kBelowShell = kBelowTools + QStringList{"grid", "calendar"};
const QStringList kBelowBusiness = kBelowShell + QStringList{"shell"};
// Besides the apps row, check() uses this list to choose the sibling-subsystem wording of a
// report.
const QStringList kBusiness = {"zipcode", "records", "organisation", "sales", "callerid"};

// Both layerOf and allowedIncludes read this table. The "common/ui" row can never equal a top
// folder, which is why layerOf tests that prefix before looking here.
const QList<std::pair<QString, QStringList>> &layerTable()
{
    // An empty list means the layer may include only its own folder.
    static const QList<std::pair<QString, QStringList>> table = {
        {"platform", {}},
        {"controls", {"platform"}},
        {"common", {"platform", "controls"}},
        {"common/ui", kBase},
        {"database", kBase}, // never common/ui: the data layer has no widgets
        {"grid", kBelowTools},
        {"calendar", kBelowTools},
        {"shell", kBelowShell},
        // The business subsystems are siblings: they meet through shell/ and common/.
        {"zipcode", kBelowBusiness},
        {"records", kBelowBusiness},
        {"organisation", kBelowBusiness},
        {"sales", kBelowBusiness},
        {"callerid", kBelowBusiness},
        // Pallux shares only the seams and helpers without Vadidezu's windows.
        {"messaging", kBase},
        // Simulated outside libraries stand alone; nothing in the product includes them.
        {"standins", {}},
        {"apps", kBelowBusiness + kBusiness + QStringList{"messaging"}},
    };
    return table;
}

// Folders that hold no product code.
bool isOutsideProduct(const QString &top)
{
    // The prefix tests skip every folder whose name starts with "build" (such as build-x/) and
    // hidden folders such as .git.
    return top == QLatin1String("tests") || top == QLatin1String("bench") || top.startsWith(QLatin1String("build"))
        || top.startsWith(QLatin1Char('.'));
}

// Qt's widget classes a window is made from (QStringView and its kin are not widgets).
bool isQtWidgetClass(const QString &name)
{
    // Only the Q prefix and the suffix are checked, so QTableView, QLineEdit and QDialog match
    // while QObject and QAbstractTableModel do not; the set removes string-view classes that the
    // View suffix would otherwise catch.
    static const QRegularExpression widget(QStringLiteral(
        "^Q\\w*(Widget|Dialog|MainWindow|SubWindow|View|Edit|Box|Button|Bar|Area|Frame|Label|Menu|Splitter|"
        "Wizard|SplashScreen|RubberBand)$"));
    static const QSet<QString> notWidgets = {"QStringView", "QByteArrayView", "QAnyStringView", "QUtf8StringView"};
    return widget.match(name).hasMatch() && !notWidgets.contains(name);
}

// Any folder named ui at any depth counts; the last part is the file name and is not tested, so a
// file called "ui" does not qualify. Example: "grid/ui/frmfind.h" gives grid, ui, frmfind.h, hence
// true.
bool mayHoldWidgets(const QString &relativePath, const QString &layer)
{
    if (layer == QLatin1String("controls"))
        return true;
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    for (int i = 0; i + 1 < parts.size(); ++i)
        if (parts.at(i) == QLatin1String("ui"))
            return true;
    return false;
}

int lineAt(const QString &text, qsizetype offset)
{
    return int(text.left(offset).count(QLatin1Char('\n'))) + 1;
}

// The base classes of a base list, without access words and namespaces.
QStringList baseNames(const QString &list)
{
    // Splits only at commas outside angle brackets, so Base<A, B> stays one base. Example: "public
    // QObject, private ::QDialog" gives QObject and QDialog.
    QStringList names;
    QString current;
    int depth = 0;
    const auto flush = [&] {
        QString base = current.trimmed();
        current.clear();
        static const QRegularExpression access(QStringLiteral("\\b(public|protected|private|virtual)\\b"));
        base.remove(access);
        base = base.trimmed();
        const qsizetype angle = base.indexOf(QLatin1Char('<'));
        if (angle >= 0)
            base.truncate(angle);
        // Template arguments were cut at '<' above; keeping the last "::" part turns
        // "spread::SpreadGrid" into "SpreadGrid" and "::QDialog" into "QDialog".
        base = base.trimmed().section(QStringLiteral("::"), -1);
        if (!base.isEmpty())
            names << base;
    };
    for (const QChar c : list) {
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0)
            flush();
        else
            current += c;
    }
    // The last base has no comma after it, so it is flushed here.
    flush();
    return names;
}

// The class declarations that check() gathers from every layered file.
struct ClassDecl {
    QString name; // as declared, maybe nested ("PreviewPane::Canvas")
    QString file;
    QString layer;
    int line = 0;
    QStringList bases;
};

QList<ClassDecl> classDecls(const QString &file, const QString &layer, const QString &text)
{
    // Finds class or struct, an optional all-capitals word, the name, an optional final, a single
    // colon, and the base list up to '{'. Base-less classes and forward declarations do not match.
    // The lookahead stops "class X final :" from reading X as the capitals word and final as the
    // name.
    static const QRegularExpression decl(QStringLiteral(
        "\\b(?:class|struct)\\s+(?:[A-Z_][A-Z0-9_]*\\s+)?(?!final\\b)([A-Za-z_][\\w:]*)\\s*(?:final\\s*)?:(?!:)\\s*([^{;()]+)\\{"));
    QList<ClassDecl> decls;
    for (auto it = decl.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // "enum class Kind : int {" also matches the pattern; text ending in "enum" just before it
        // marks it as an enum.
        if (text.left(m.capturedStart()).trimmed().endsWith(QLatin1String("enum")))
            continue;
        decls.append({m.captured(1), file, layer, lineAt(text, m.capturedStart()), baseNames(m.captured(2))});
    }
    return decls;
}

} // namespace

// Gives "path:line: rule", the form the tests match by prefix.
QString Violation::toString() const
{
    return file + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ") + rule;
}

QString layerOf(const QString &relativePath)
{
    // The prefix test comes first because the table lookup below compares only the top folder.
    if (relativePath.startsWith(QLatin1String("common/ui/")))
        return QStringLiteral("common/ui");
    const QString top = relativePath.section(QLatin1Char('/'), 0, 0);
    for (const auto &[name, sees] : layerTable())
        if (name == top)
            return name;
    return QString();
}

QStringList allowedIncludes(const QString &layer)
{
    // An unknown layer gets an empty list, the same as platform.
    for (const auto &[name, sees] : layerTable())
        if (name == layer)
            return sees;
    return {};
}

// Matched against the full declared name, so the nested class needs its qualified form; an entry
// lifts only the widget rule, never an include rule.
const QList<std::pair<QString, QString>> &widgetExceptions()
{
    // Each one a window of a tool folder that has no ui/ of its own yet.
    static const QList<std::pair<QString, QString>> exceptions = {
        {"FrmSPPrint_Preview", "print-preview window: grid/print keeps its windows beside the print logic"},
        {"FrmSPPrint_PrintDlg", "print dialog of grid/print"},
        {"FrmSPPrint_PageSetup", "page-setup dialog of grid/print"},
        {"FrmSPPrint_HeaderFooter", "header/footer editor of grid/print"},
        {"FrmPrn_selPRT", "printer-per-document dialog of grid/print"},
        {"PreviewPane", "the preview window's page view, grid/print"},
        {"PreviewPane::Canvas", "the page view's drawing surface, grid/print"},
        {"frmCommSprEdit", "code/name table editor window of grid/commedit"},
        {"FrmQzGraph", "chart window of grid/chart"},
        {"GraphChart", "the chart window's chart view, grid/chart"},
    };
    return exceptions;
}

QList<Violation> check(const QString &root)
{
    const QDir base(root);
    QList<Violation> found;
    QList<ClassDecl> decls;

    // Relative paths are sorted so reports keep a stable order whatever order the directory
    // iteration yields.
    QDirIterator files(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList paths;
    while (files.hasNext())
        paths << base.relativeFilePath(files.next());
    paths.sort();

    // Allows spaces around '#' and either quotes or angle brackets; the capture is the path
    // between them.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[\"<]([^\">]+)[\">]"));
    for (const QString &path : std::as_const(paths)) {
        const QString top = path.section(QLatin1Char('/'), 0, 0);
        // Files directly in the root are skipped, as are those under tests, bench, build and
        // hidden folders.
        if (!path.contains(QLatin1Char('/')) || isOutsideProduct(top))
            continue;
        const QString layer = layerOf(path);
        if (layer.isEmpty()) {
            found.append({path, 1, QStringLiteral("folder %1/ is not in the layer table").arg(top)});
            continue;
        }
        QFile f(base.filePath(path));
        if (!f.open(QIODevice::ReadOnly)) {
            found.append({path, 0, QStringLiteral("cannot be read")});
            continue;
        }
        const QString text = QString::fromUtf8(f.readAll());
        // The whole text serves the class scan; the split lines give include line numbers, i + 1.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = include.match(lines.at(i));
            // Includes without a slash, such as <QWidget>, are never checked.
            if (!m.hasMatch() || !m.captured(1).contains(QLatin1Char('/')))
                continue;
            const QString target = m.captured(1);
            const QString targetTop = target.section(QLatin1Char('/'), 0, 0);
            // tests and bench are not layers, so they are reported here before the layer lookup
            // would pass them over.
            if (targetTop == QLatin1String("tests") || targetTop == QLatin1String("bench")) {
                found.append({path, i + 1, QStringLiteral("%1 may not include %2 (product code never sees the tests)")
                                               .arg(layer, target)});
                continue;
            }
            // Since layerOf is used here too, "common/ui/formctrl.h" resolves to common/ui, a
            // different layer from common that must be listed to be allowed.
            const QString targetLayer = layerOf(target);
            if (targetLayer.isEmpty() || targetLayer == layer)
                continue; // a library's own folder ("openssl/sha.h") or this layer itself
            const QStringList sees = allowedIncludes(layer);
            if (sees.contains(targetLayer))
                continue;
            QString why;
            // The first matching case picks the reason; otherwise the allowed layers are listed,
            // e.g. database including shell/ gets "allowed: platform, controls, common".
            if (targetLayer == QLatin1String("standins"))
                why = QStringLiteral("stand-ins are seen only by their own target and tests");
            else if (kBusiness.contains(layer) && kBusiness.contains(targetLayer))
                why = QStringLiteral("sibling subsystems meet through shell/ or common/");
            else
                why = QStringLiteral("allowed: %1").arg(sees.isEmpty() ? QStringLiteral("none") : sees.join(", "));
            found.append({path, i + 1, QStringLiteral("%1 may not include %2 (%3)").arg(layer, target, why)});
        }
        // Declarations are gathered from every file read, including files with include faults.
        decls += classDecls(path, layer, text);
    }

    // Widget classes: Qt's, and ours made from them, whatever the depth.
    QSet<QString> widgets;
    // Passes repeat until one adds nothing, so chains are found in any file order. The set only
    // grows and is bounded by the number of declarations, so the loop ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (const ClassDecl &d : std::as_const(decls)) {
            // Bases are stored without namespaces, so the comparison uses the short name as well.
            const QString shortName = d.name.section(QStringLiteral("::"), -1);
            if (widgets.contains(shortName))
                continue;
            for (const QString &b : d.bases) {
                if (isQtWidgetClass(b) || widgets.contains(b)) {
                    widgets.insert(shortName);
                    grew = true;
                    break;
                }
            }
        }
    }
    QSet<QString> excepted;
    for (const auto &[name, reason] : widgetExceptions())
        excepted.insert(name);
    for (const ClassDecl &d : std::as_const(decls)) {
        // Widget status goes by short name, the exception by full declared name, and placement by
        // the declaring file's path and layer.
        if (!widgets.contains(d.name.section(QStringLiteral("::"), -1)) || mayHoldWidgets(d.file, d.layer)
            || excepted.contains(d.name))
            continue;
        found.append({d.file, d.line,
                      QStringLiteral("widget class %1 belongs in a ui/ folder or controls/").arg(d.name)});
    }
    return found;
}

} // namespace layering
