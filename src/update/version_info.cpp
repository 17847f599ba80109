/*
 * Turns the live model into one row per existing unit and renders the rows as window cells, CSV,
 * JSON or an aligned text table. All four forms start from versionRows, and the CSV and JSON forms
 * go back to the model by unit ID for module and box names, so rows and model must belong
 * together. The codes of a row run in the same order as the column titles after the first two,
 * which is why cells can be appended without naming their column.
 */
#include "update/version_info.h"

#include "model/const_data.h"
#include "model/system_model.h"

#include <QFile>
#include <QJsonArray>
#include <QStringEncoder>

namespace cvm {

namespace {

// A cell as CSV requires: quoted when it holds a comma, a quote or a line end, quotes doubled.
QString csvCell(const QString& text, bool alwaysQuote = false)
{
    if (!alwaysQuote && !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    // Inner quotes are doubled before the outer pair is added, otherwise the outer pair would be
    // doubled as well. The text 5" rack becomes "5"" rack".
    QString q = text;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString boxIdLetter(int id)
{
    // IDs 0 to 9 give their digit, 10 gives "A" and 15 gives "F"; a larger ID would run on past
    // the hexadecimal letters.
    return id < 10 ? QString::number(id) : QString(QLatin1Char(char('A' + id - 10)));
}

// The column titles of the window and of the CSV file differ only in the firmware column and the case of
// the box letters.
const char* const kGridBoxTitles[16] = {"Box 0", "Box 1", "Box 2", "Box 3", "Box 4", "Box 5", "Box 6", "Box 7",
                                        "Box 8", "Box 9", "Box A", "Box b", "Box C", "Box d", "Box E", "Box F"};

} // namespace

QVector<VersionRow> versionRows(const SystemModel& model)
{
    QVector<VersionRow> rows;
    for (int id = 0; id < 16; ++id) {
        const VxbUnit* u = model.unitById(id);
        // Missing IDs leave no gap in the list, so a row's index is not its unit ID. Use unitId to
        // get back to the unit.
        if (!u)
            continue;
        VersionRow r;
        r.unitId = uint8_t(id);
        r.title = QString::number(id + 1) + QStringLiteral(": ") + u->name;
        r.ownFirmware = u->firmwareNumber();
        // In an MRX-72 system each row shows the same MRX number here, while ownFirmware keeps
        // what the unit itself reports. The grid prints the former, the CSV the latter.
        r.firmware = model.isMrx72System() ? model.mrx.MRXFirmVersion() : r.ownFirmware;
        r.ownFirmwareText = QStringLiteral("%1.%2.%3").arg(u->sver_maj).arg(u->sver_mid).arg(u->sver_min);
        r.codes = versionCodesOf(*u);
        rows.append(r);
    }
    return rows;
}

QString firmwareNumberText(int32_t number)
{
    // The second length test already counts the first dot: 330 becomes "3.30", now four
    // characters, then "3.3.0" and "3.3.0-". A two-digit 33 stops at "3.3-", and a single 5 gives
    // "5-".
    QString t = QString::number(number);
    if (t.size() >= 2)
        t.insert(1, QLatin1Char('.'));
    if (t.size() >= 4)
        t.insert(3, QLatin1Char('.'));
    return t + QLatin1Char('-');
}

QStringList versionGridHeaders()
{
    // These titles must stay in step with versionGridCells: title, firmware, then the codes in
    // array order. versionsText indexes the cells of each row by the number of titles.
    QStringList h{QStringLiteral("Unit"), QStringLiteral("Firm- ware"), QStringLiteral("Main FPGA"),
                  QStringLiteral("Ext Sync"), QStringLiteral("Power")};
    for (int s = 0; s < kVersionSlots; ++s)
        h << QStringLiteral("Slot ") + ConstData::slotLetter(s);
    for (const char* b : kGridBoxTitles)
        h << QString::fromLatin1(b);
    return h;
}

QStringList versionGridCells(const VersionRow& row)
{
    QStringList cells{row.title, firmwareNumberText(row.firmware)};
    for (uint8_t code : row.codes)
        cells << versionText(code);
    return cells;
}

QString versionsCsv(const SystemModel& model)
{
    const QString crlf = QStringLiteral("\r\n");
    QString out = QStringLiteral("CvmV2,") + QString::fromLatin1(kConsoleVersionText) + crlf;
    out += QStringLiteral("Unit,Firm Ware,Main FPGA,Ext Sync,Power");
    for (int s = 0; s < kVersionSlots; ++s)
        out += QStringLiteral(",Slot ") + ConstData::slotLetter(s);
    for (int b = 0; b < 16; ++b)
        out += QStringLiteral(",Box ") + boxIdLetter(b);
    out += crlf;
    for (const VersionRow& row : versionRows(model)) {
        const VxbUnit* u = model.unitById(row.unitId);
        out += csvCell(row.title) + QLatin1Char(',') + row.ownFirmwareText;
        for (size_t i = 0; i < row.codes.size(); ++i) {
            const QString text = versionText(row.codes[i]);
            QString cell = text;
            const int idx = int(i);
            // Only a cell with a real version gets a module or box name in front. An empty text or
            // "xx" is written as it stands, and so are the codes before the first slot.
            if (!text.isEmpty() && text != QLatin1String("xx")) {
                if (idx >= kVersionFirstSlot && idx < kVersionFirstBox) {
                    cell = csvCell(ConstData::modStr(u->modType(idx - kVersionFirstSlot)) + crlf + text, true);
                } else if (idx >= kVersionFirstBox) {
                    // The column gives the box ID, which idxOfBox turns into the unit's own index.
                    // If no box is found, the cell keeps the bare version text.
                    const CcsBox* box = u->box(u->idxOfBox(uint8_t(idx - kVersionFirstBox)));
                    if (box)
                        cell =
                            csvCell(ConstData::text(ConstData::BOX_STRs, box->type) + crlf + QStringLiteral("slot-") +
                                        ConstData::slotLetter(box->comm_slt) + QStringLiteral(": ") + text,
                                    true);
                }
            }
            out += QLatin1Char(',') + cell;
        }
        out += crlf;
    }
    return out;
}

bool appendVersionsCsv(const QString& path, const SystemModel& model, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // The size is compared in UTF-8 bytes, not characters, as names may hold non-ASCII text. The
    // flush brings out errors of buffered data, such as a full disk, before success is reported. A
    // failed write can leave part of the block in the file.
    const QByteArray bytes = versionsCsv(model).toUtf8();
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

QJsonObject versionsJson(const SystemModel& model)
{
    const QStringList headers = versionGridHeaders();
    QJsonArray units;
    for (const VersionRow& row : versionRows(model)) {
        const VxbUnit* u = model.unitById(row.unitId);
        QJsonObject o;
        o[QStringLiteral("id")] = row.unitId;
        o[QStringLiteral("number")] = row.unitId + 1;
        o[QStringLiteral("name")] = u->name;
        o[QStringLiteral("firmware")] = row.ownFirmwareText;
        // This is the number shown in the window, so in an MRX-72 system it is the MRX's and
        // differs in origin from "firmware" above, which is the unit's own.
        o[QStringLiteral("firmwareNumber")] = row.firmware;
        o[QStringLiteral("mainFpga")] = versionText(row.codes[0]);
        o[QStringLiteral("extSync")] = versionText(row.codes[1]);
        o[QStringLiteral("power")] = versionText(row.codes[2]);
        QJsonObject slots, boxes;
        for (int s = 0; s < kVersionSlots; ++s) {
            const uint8_t code = row.codes[size_t(kVersionFirstSlot + s)];
            // An absent slot gets no key at all, so a reader of the JSON must take a missing
            // letter as "no such slot".
            if (code == kVersionNoSlot)
                continue;
            QJsonObject slot;
            slot[QStringLiteral("module")] = ConstData::modStr(u->modType(s));
            slot[QStringLiteral("version")] = versionText(code);
            slots[ConstData::slotLetter(s)] = slot;
        }
        for (int b = 0; b < 16; ++b) {
            // Boxes are listed by their presence in the unit, not by their version code as the
            // slots are.
            const CcsBox* box = u->box(u->idxOfBox(uint8_t(b)));
            if (!box)
                continue;
            QJsonObject bo;
            bo[QStringLiteral("type")] = ConstData::text(ConstData::BOX_STRs, box->type);
            bo[QStringLiteral("slot")] = ConstData::slotLetter(box->comm_slt);
            bo[QStringLiteral("version")] = versionText(row.codes[size_t(kVersionFirstBox + b)]);
            boxes[boxIdLetter(b)] = bo;
        }
        o[QStringLiteral("slots")] = slots;
        o[QStringLiteral("boxes")] = boxes;
        units.append(o);
    }
    QJsonObject root;
    root[QStringLiteral("console")] = QString::fromLatin1(kConsoleVersionText);
    root[QStringLiteral("mrx72")] = model.isMrx72System();
    if (model.isMrx72System())
        root[QStringLiteral("mrx72Firmware")] = model.mrx.MRXFirmVersion();
    root[QStringLiteral("units")] = units;
    return root;
}

QString versionsText(const SystemModel& model)
{
    const QStringList headers = versionGridHeaders();
    QVector<QStringList> table{headers};
    // Only the table's copy of the titles changes; the window keeps its own spelling.
    table[0][1] = QStringLiteral("Firmware");
    for (const VersionRow& row : versionRows(model))
        table.append(versionGridCells(row));
    // Columns that are empty in every unit row (boxes nobody has) are left out.
    QVector<int> widths(headers.size(), 0);
    QVector<bool> used(headers.size(), false);
    for (int r = 0; r < table.size(); ++r)
        for (int c = 0; c < headers.size(); ++c) {
            widths[c] = std::max(widths[c], int(table[r][c].size()));
            // The title row is left out of this test, since its cells are never empty and would
            // mark each column as used.
            if (r > 0 && !table[r][c].isEmpty())
                used[c] = true;
        }
    QString out = QStringLiteral("Console ") + QString::fromLatin1(kConsoleVersionText) + QLatin1Char('\n');
    for (const QStringList& line : table) {
        QStringList cells;
        for (int c = 0; c < headers.size(); ++c)
            if (used[c] || c < 2)
                cells << line[c].leftJustified(widths[c]);
        out += cells.join(QStringLiteral("  ")).trimmed() + QLatin1Char('\n');
    }
    return out;
}

} // namespace cvm
