#pragma once

// A minimal writer of Excel 97 workbooks (.xls: BIFF8 records in a compound
// document), so the tests and the import bench read real .xls files without
// keeping any. It writes what a reader needs and nothing more: the code
// page (UTF-16), sixteen style formats and one cell format, the sheets,
// one shared-string table (split into CONTINUE records where it grows past
// a record) and, per sheet, its dimensions and LABELSST / NUMBER cells.
// Streams shorter than 4096 bytes would belong in the mini stream, which
// this writer does not make: a padding record lengthens them instead.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace xlsfixture {

// One cell: a text, a number, or nothing.
struct Cell {
    Cell() = default;
    Cell(const char *utf8) : text(QString::fromUtf8(utf8)) {}
    Cell(const QString &s) : text(s) {}
    Cell(double v) : number(v) {}
    Cell(int v) : number(v) {}
    QString text;
    std::optional<double> number;
};

using Rows = std::vector<std::vector<Cell>>;

struct Sheet {
    QString name;
    Rows rows;
};

namespace detail {

inline void put16(QByteArray &b, unsigned v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

inline void put32(QByteArray &b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

inline void set32(QByteArray &b, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

inline void putUtf16(QByteArray &b, const QString &s)
{
    for (QChar c : s)
        put16(b, c.unicode());
}

inline void record(QByteArray &out, unsigned type, const QByteArray &data)
{
    put16(out, type);
    put16(out, static_cast<unsigned>(data.size()));
    out.append(data);
}

inline QByteArray bof(unsigned kind)
{
    QByteArray d;
    put16(d, 0x0600); // BIFF8
    put16(d, kind);   // 5 workbook globals, 0x10 worksheet
    put16(d, 0x0DBB);
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 6);
    return d;
}

inline QByteArray xf(bool style)
{
    QByteArray d;
    put16(d, 0);                     // font
    put16(d, 0);                     // format: General
    put16(d, style ? 0xFFF5 : 0x0001); // style XF / cell XF under style 0
    d.append(QByteArray(14, '\0'));
    return d;
}

constexpr int kMaxRecord = 8224;

// The shared strings in SST and CONTINUE records; a string never straddles
// two records here, it starts the next one instead.
inline void sst(QByteArray &out, const QStringList &strings, int total)
{
    QByteArray current;
    put32(current, static_cast<std::uint32_t>(total));
    put32(current, static_cast<std::uint32_t>(strings.size()));
    bool first = true;
    for (const QString &s : strings) {
        QByteArray item;
        put16(item, static_cast<unsigned>(s.size()));
        item.append('\x01'); // UTF-16 characters
        putUtf16(item, s);
        if (current.size() + item.size() > kMaxRecord) {
            record(out, first ? 0x00FC : 0x003C, current);
            first = false;
            current.clear();
        }
        current.append(item);
    }
    record(out, first ? 0x00FC : 0x003C, current);
}

// The workbook stream.
inline QByteArray workbook(const std::vector<Sheet> &sheets)
{
    QStringList strings;
    QHash<QString, int> index;
    int total = 0;
    for (const Sheet &sh : sheets)
        for (const auto &row : sh.rows)
            for (const Cell &c : row)
                if (!c.number && !c.text.isEmpty()) {
                    ++total;
                    if (!index.contains(c.text)) {
                        index.insert(c.text, static_cast<int>(strings.size()));
                        strings.append(c.text);
                    }
                }

    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    QByteArray cp;
    put16(cp, 0x04B0);
    record(globals, 0x0042, cp);
    for (int i = 0; i < 16; ++i)
        record(globals, 0x00E0, xf(true));
    record(globals, 0x00E0, xf(false));
    // A WRITEACCESS-sized record readers pass over, so the stream never
    // falls below the mini-stream size.
    for (int i = 0; i < 40; ++i)
        record(globals, 0x005C, QByteArray(112, ' '));
    std::vector<int> sheetPosAt;
    for (const Sheet &sh : sheets) {
        QByteArray d;
        sheetPosAt.push_back(static_cast<int>(globals.size()) + 4);
        put32(d, 0); // stream position of the sheet's BOF, set below
        d.append('\0');
        d.append('\0');
        d.append(char(sh.name.size()));
        d.append('\x01');
        putUtf16(d, sh.name);
        record(globals, 0x0085, d);
    }
    sst(globals, strings, total);
    record(globals, 0x000A, {});

    QByteArray stream = globals;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        set32(stream, sheetPosAt[s], static_cast<std::uint32_t>(stream.size()));
        const Sheet &sh = sheets[s];
        record(stream, 0x0809, bof(0x0010));
        std::size_t cols = 0;
        for (const auto &row : sh.rows)
            cols = std::max(cols, row.size());
        QByteArray dim;
        put32(dim, 0);
        put32(dim, static_cast<std::uint32_t>(sh.rows.size()));
        put16(dim, 0);
        put16(dim, static_cast<unsigned>(cols));
        put16(dim, 0);
        record(stream, 0x0200, dim);
        for (std::size_t r = 0; r < sh.rows.size(); ++r)
            for (std::size_t c = 0; c < sh.rows[r].size(); ++c) {
                const Cell &cell = sh.rows[r][c];
                if (!cell.number && cell.text.isEmpty())
                    continue;
                QByteArray d;
                put16(d, static_cast<unsigned>(r));
                put16(d, static_cast<unsigned>(c));
                put16(d, 16); // the cell format
                if (cell.number) {
                    double v = *cell.number;
                    char bytes[8];
                    std::memcpy(bytes, &v, 8);
                    d.append(bytes, 8);
                    record(stream, 0x0203, d);
                } else {
                    put32(d, static_cast<std::uint32_t>(index.value(cell.text)));
                    record(stream, 0x00FD, d);
                }
            }
        record(stream, 0x000A, {});
    }
    return stream;
}

constexpr std::uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD;

// The stream in a compound document of 512-byte sectors: the stream's
// sectors, then the FAT, then the one directory sector.
inline QByteArray compound(const QByteArray &stream)
{
    const int sector = 512;
    const int streamSectors = (static_cast<int>(stream.size()) + sector - 1) / sector;
    int fatSectors = 1;
    while (fatSectors * 128 < streamSectors + fatSectors + 1)
        ++fatSectors;
    Q_ASSERT(fatSectors <= 109); // no DIFAT sectors here
    const int firstFat = streamSectors, dirSector = streamSectors + fatSectors;

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header.append(QByteArray(6, '\0'));
    put32(header, 0);
    put32(header, static_cast<std::uint32_t>(fatSectors));
    put32(header, static_cast<std::uint32_t>(dirSector));
    put32(header, 0);
    put32(header, 4096);
    put32(header, kEnd);
    put32(header, 0);
    put32(header, kEnd);
    put32(header, 0);
    for (int i = 0; i < 109; ++i)
        put32(header, i < fatSectors ? static_cast<std::uint32_t>(firstFat + i) : kFree);

    QByteArray body = stream;
    body.append(QByteArray(streamSectors * sector - stream.size(), '\0'));

    QByteArray fat;
    for (int i = 0; i < streamSectors; ++i)
        put32(fat, i + 1 < streamSectors ? static_cast<std::uint32_t>(i + 1) : kEnd);
    for (int i = 0; i < fatSectors; ++i)
        put32(fat, kFatSect);
    put32(fat, kEnd); // the directory
    while (fat.size() < fatSectors * sector)
        put32(fat, kFree);
    body.append(fat);

    auto entry = [](const QString &name, int type, std::uint32_t child, std::uint32_t start, std::uint32_t size) {
        QByteArray e;
        QByteArray n;
        putUtf16(n, name);
        n.append('\0');
        n.append('\0');
        e.append(n);
        e.append(QByteArray(64 - n.size(), '\0'));
        put16(e, static_cast<unsigned>(n.size()));
        e.append(char(type));
        e.append('\x01'); // black
        put32(e, kFree);  // left
        put32(e, kFree);  // right
        put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0')); // class, state, times
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    QByteArray dir;
    dir.append(entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0));
    dir.append(entry(QStringLiteral("Workbook"), 2, kFree, 0, static_cast<std::uint32_t>(stream.size())));
    while (dir.size() < sector) {
        QByteArray empty(128, '\0');
        set32(empty, 68, kFree);
        set32(empty, 72, kFree);
        set32(empty, 76, kFree);
        dir.append(empty);
    }
    body.append(dir);
    return header + body;
}

} // namespace detail

inline QByteArray build(const std::vector<Sheet> &sheets)
{
    return detail::compound(detail::workbook(sheets));
}

inline bool write(const QString &path, const std::vector<Sheet> &sheets)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = build(sheets);
    return f.write(bytes) == bytes.size();
}

} // namespace xlsfixture
