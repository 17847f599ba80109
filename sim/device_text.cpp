// The units' text dialogue: the port probe, and the program transfer that the connected unit passes on to
// every other unit (debug mode, the "rc" check, receiving an S-record or Intel HEX file, the update with its
// progress lines, and the boot loader that is left over when a unit has no working firmware).

#include "sim/device_core.h"

#include <QStringList>
#include <algorithm>

namespace sim {

namespace {

const char kFailed[] = "command failed\r\n";

// Latin-1 gives exactly one byte per character, so the dialogue's ASCII text goes out unchanged.
Bytes textBytes(const QString& s)
{
    const QByteArray a = s.toLatin1();
    return Bytes(a.begin(), a.end());
}

// Ids count from 0 inside and from 1 in the dialogue: id 0 gives "01", id 9 gives "10".
QString twoDigits(int id)
{
    return QStringLiteral("%1").arg(id + 1, 2, 10, QLatin1Char('0'));
}

// Returns -1 for anything that is not a hex digit; recordComplete() rejects such characters before
// it calculates with the values.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

// The answer depends on the state left by earlier commands: "dbg" or the boot loader opens the
// transfer commands, "us" or "uh" starts the reception in feedFileByte(), and a file that loaded
// without error opens "ua" or "up". The boot loader refuses "guion" and "dbg" but takes the
// transfer commands, so a unit without firmware can still be loaded.
Bytes DeviceCore::answerText(const QString& line)
{
    if (topo_.units.empty() || updating_)
        return {}; // a unit that is writing its program does not listen
    const QString cmd = line.trimmed();
    if (cmd == QLatin1String("guion"))
        return bootLoader_ ? textBytes(QLatin1String(kFailed)) : ackFrame();
    if (cmd == QLatin1String("dbg")) {
        if (bootLoader_)
            return textBytes(QLatin1String(kFailed));
        debugMode_ = true;
        return textBytes(QStringLiteral("\r\n"));
    }
    // The transfer commands exist in debug mode and in the boot loader only.
    if (!debugMode_ && !bootLoader_)
        return textBytes(QLatin1String(kFailed));
    if (cmd == QLatin1String("rc"))
        return textBytes(QStringLiteral("rc\r\n0000 0000\r\n"));
    if (cmd == QLatin1String("us") || cmd == QLatin1String("uh")) {
        const bool fw = cmd == QLatin1String("us");
        // A new transfer drops the half-read record, the error mark and any file loaded before, so
        // "ua" and "up" cannot start from an older file.
        receiving_ = fw ? SimUpdateKind::Firmware : SimUpdateKind::Fpga;
        loaded_ = SimUpdateKind::None;
        record_.clear();
        fileBad_ = false;
        return textBytes(cmd + (fw ? QStringLiteral("\r\nplease send motorola-s format file.\r\n")
                                   : QStringLiteral("\r\nplease send intel-hex format file.\r\n")));
    }
    // The command must match the kind of file that was loaded; "ua" after an Intel HEX file ends
    // in the failure answer.
    if (cmd == QLatin1String("ua") && loaded_ == SimUpdateKind::Firmware)
        return startUpdate(SimUpdateKind::Firmware);
    if (cmd == QLatin1String("up") && loaded_ == SimUpdateKind::Fpga)
        return startUpdate(SimUpdateKind::Fpga);
    if (cmd == QLatin1String("monunits")) {
        const std::vector<int> ids = updateOrder();
        // The first id stands before the colon and the rest follow it: ids 0, 1, 2 give "1:2 3",
        // and a single unit gives just "1".
        QString list = QString::number(ids.front() + 1);
        if (ids.size() > 1) {
            QStringList rest;
            for (size_t i = 1; i < ids.size(); ++i)
                rest << QString::number(ids[i] + 1);
            list += QLatin1Char(':') + rest.join(QLatin1Char(' '));
        }
        return textBytes(QStringLiteral("monunits\r\n") + list + QStringLiteral("\r\n"));
    }
    return textBytes(QLatin1String(kFailed));
}

// Called after each new character. Returns true when the record can be closed, either because it
// is whole or because it is already unusable; ok tells which. last is set only for a whole end
// record, even if its checksum is wrong.
bool DeviceCore::recordComplete(const QByteArray& r, bool* ok, bool* last) const
{
    *ok = true;
    *last = false;
    const bool srec = receiving_ == SimUpdateKind::Firmware;
    // An S-record has its type digit between the start character and the count, Intel HEX has the
    // count right after the colon.
    const int first = srec ? 2 : 1; // first hex character
    if (srec && r.size() >= 2 && (r[1] < '0' || r[1] > '9')) {
        *ok = false;
        return true;
    }
    for (int i = first; i < r.size(); ++i)
        if (hexValue(r[i]) < 0) {
            *ok = false;
            return true;
        }
    if (r.size() < first + 2)
        return false;
    const int count = hexValue(r[first]) * 16 + hexValue(r[first + 1]);
    // The count covers different fields. S9030000FC has count 3, so 4 + 6 = 10 characters; in
    // Intel HEX the count is data bytes only, so count 16 gives 11 + 32 = 43.
    const int total = srec ? 4 + 2 * count : 11 + 2 * count;
    if (r.size() < total)
        return false;
    unsigned sum = 0;
    // The sum takes in the count and the checksum itself. S9030000FC adds 03 + 00 + 00 + FC = FF,
    // and :00000001FF adds up to 0x100, whose low byte is 0.
    for (int i = first; i + 1 < total; i += 2)
        sum += unsigned(hexValue(r[i]) * 16 + hexValue(r[i + 1]));
    if (srec) {
        // S-record: the checksum is the ones' complement of the sum of the other bytes.
        *ok = count >= 1 && (sum & 0xFF) == 0xFF;
        *last = r[1] == '7' || r[1] == '8' || r[1] == '9';
    } else {
        // Intel HEX: all bytes including the checksum add up to zero.
        *ok = (sum & 0xFF) == 0;
        *last = hexValue(r[7]) * 16 + hexValue(r[8]) == 1;
    }
    return true;
}

// Takes the file one byte at a time. record is filled only with RecordDone, and answer only when
// that record ends the file; NotFile leaves the byte for the caller to treat as command text.
DeviceCore::FileByte DeviceCore::feedFileByte(uint8_t b, Bytes* record, Bytes* answer)
{
    record->clear();
    answer->clear();
    if (record_.isEmpty()) {
        // Line ends, blanks, zero bytes and the Ctrl-Z end mark are skipped between records only;
        // inside a record they make it bad.
        if (b == '\r' || b == '\n' || b == ' ' || b == '\t' || b == 0 || b == 0x1A)
            return FileByte::Consumed;
        const char start = receiving_ == SimUpdateKind::Firmware ? 'S' : ':';
        if (b != uint8_t(start)) {
            // Not a record: the console has given up on the transfer and types commands again.
            receiving_ = SimUpdateKind::None;
            return FileByte::NotFile;
        }
    }
    record_.append(char(b));
    bool ok = true;
    bool last = false;
    // The longest regular record is 11 + 2 * 255 = 521 characters, so this limit does not cut one.
    if (record_.size() > 600) {
        ok = false;
    } else if (!recordComplete(record_, &ok, &last)) {
        return FileByte::Consumed;
    }
    // The mark stays until the next "us" or "uh", so one bad record makes the whole file fail at
    // its end record.
    if (!ok)
        fileBad_ = true;
    record->assign(record_.begin(), record_.end());
    record_.clear();
    if (last) {
        const bool fw = receiving_ == SimUpdateKind::Firmware;
        if (fileBad_) {
            *answer = textBytes(QStringLiteral("\r\nloading file was failed.\r\n"));
            loaded_ = SimUpdateKind::None;
        } else {
            *answer = textBytes(fw ? QStringLiteral("\r\nloading file was completed.\r\nplease type 'ua'[Ent] for "
                                                    "updating.\r\n")
                                   : QStringLiteral("\r\nloading file was completed.\r\nplease type 'up'[Ent] for "
                                                    "updating.\r\n"));
            loaded_ = receiving_;
        }
        // Cleared last, because loaded_ takes its kind from receiving_ just above.
        receiving_ = SimUpdateKind::None;
    }
    return FileByte::RecordDone;
}

// Returns the header at once and queues the later lines for advanceUpdate(). Each queue entry
// holds the delay after the entry before it and its text; the versions stay as they are until
// finishUpdate().
Bytes DeviceCore::startUpdate(SimUpdateKind kind)
{
    const bool fw = kind == SimUpdateKind::Firmware;
    updateUnits_ = updateOrder();
    QString header = fw ? QStringLiteral("ua\r\n") : QStringLiteral("up\r\n");
    schedule_.clear();
    if (updateUnits_.size() > 1) {
        QStringList others;
        for (size_t i = 1; i < updateUnits_.size(); ++i)
            others << twoDigits(updateUnits_[i]);
        header += QStringLiteral("my unit id is ") + twoDigits(updateUnits_.front()) +
                  QStringLiteral(", and\r\nfollowing units also will be updated:\r\n") + others.join(QLatin1Char(',')) +
                  QStringLiteral("\r\n");
        for (const QString& n : others)
            schedule_.push_back(
                {timing_.perUnitMs,
                 (QStringLiteral("unit ") + n + QStringLiteral(" received update file completely.\r\n")).toLatin1()});
    }
    schedule_.push_back(
        {timing_.startMs, fw ? QByteArray("start to update rom.\r\n") : QByteArray("start to update fpga.\r\n")});
    schedule_.push_back(
        {timing_.finishMs, fw ? QByteArray("\r\nError code : OK\r\n") : QByteArray("programming was completed.\r\n")});
    schedule_.push_back({timing_.rebootMs, QByteArray()}); // empty: the units restart
    scheduleMs_ = 0;
    updating_ = true;
    updatingKind_ = kind;
    // The file is used up: another update needs a new transfer.
    loaded_ = SimUpdateKind::None;
    return textBytes(header);
}

// Delays are relative, so the time left over counts for the next entry: with delays of 100 and
// 200, a step of 350 sends both lines and leaves 50. While stall_ is set no time adds up. A null
// unsolicited drops the texts but the update still runs on.
void DeviceCore::advanceUpdate(int ms, std::vector<Bytes>* unsolicited)
{
    if (!updating_ || stall_)
        return;
    scheduleMs_ += ms;
    while (!schedule_.empty() && scheduleMs_ >= schedule_.front().first) {
        scheduleMs_ -= schedule_.front().first;
        // Copied before the entry is removed from the queue.
        const QByteArray text = schedule_.front().second;
        schedule_.pop_front();
        if (text.isEmpty()) {
            finishUpdate();
            return;
        }
        if (unsolicited)
            unsolicited->push_back(Bytes(text.begin(), text.end()));
    }
}

void DeviceCore::finishUpdate()
{
    for (int id : updateUnits_) {
        SimUnit* u = topo_.unitById(id);
        // A unit that is no longer in the topology is passed over.
        if (!u)
            continue;
        if (updatingKind_ == SimUpdateKind::Firmware) {
            // Without a set version the minor number counts up and carries after 9: minor 9
            // becomes 0 and middle goes up by one, stopping at 15.
            if (nextFirmware_) {
                u->firmware = *nextFirmware_;
            } else if (++u->firmware.minor > 9) {
                u->firmware.minor = 0;
                u->firmware.middle = uint8_t(std::min(u->firmware.middle + 1, 15));
            }
        } else {
            u->fpgaVersion = nextFpga_ ? *nextFpga_ : uint8_t(u->fpgaVersion + 1);
        }
    }
    // Debug mode ends with the restart, so the console has to send "dbg" again before the next
    // transfer.
    updating_ = false;
    updatingKind_ = SimUpdateKind::None;
    bootLoader_ = false;
    debugMode_ = false;
    schedule_.clear();
}

} // namespace sim
