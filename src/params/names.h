#pragma once
// Unit and channel names: reading and writing unit names, channel-name changes and applies, default
// names, the name backup that gives a channel back its name when it reappears, "Initialize Names", and
// what follows a change (routing-number names, the routing list, the HA control window, the log).
//
// Name entries: a module has one per channel (a 4-wire intercom module two: 2c receive "R", 2c + 1
// transmit "T"); an audio box its inputs then its outputs; a commentary or remote box entries 0 and 1 for
// the two microphones (unused on a remote box) and 2.. for its intercom channels.
//
// Unit names are kept exactly as the unit stores them: the encoding on the link is cut at a character
// boundary within 32 bytes, and the model takes the cut form, so model and unit agree.

#include "params/param_parts.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace cvm {

class Names {
public:
    static constexpr int kModuleBackupEntries = 16 * 11 * 128;
    static constexpr int kBoxBackupEntries = 16 * 16 * 8;

    explicit Names(const ParamParts& parts);

    bool changed() const { return changed_; }
    void clearChanged() { changed_ = false; }

    // --- unit names (`uidxBm` bit i = unit list position i)
    int ExecuteChangeUnitName(uint32_t uidxBm, bool& chg);
    // Unit `id` (255 = all) read from the units, then every channel name built (backup first). NotInModel when no
    // unit has that id. OFF-LINE nothing is read; the channel names are built from the model's unit names.
    int RdUnitNameAndSetChNames(int id);
    // The name as the unit will hold it (encoded and cut on a character boundary, decoded again).
    QString storedUnitName(const QString& name) const;

    // --- channel names
    // Whether an input's new name also becomes the name of its routing number.
    enum class RoutingName : bool { Keep, Follow };
    // Whether the change is logged and marked even when the name is what it was (an apply of pending names).
    enum class Mark : bool { IfDifferent, Always };
    int ChNameChgMod(int unitId, int slot, int entry, const QString& newName, RoutingName routingName, Mark mark);
    int ChNameChgBox(int unitId, int boxIdx, int entry, const QString& newName, RoutingName routingName, Mark mark);
    bool ApplyChNameChgMod(int unitId, int slot);
    bool ApplyChNameChgBox(int unitId, int boxIdx);
    int ExecSetChNmMod(int unitId, int slot, int entry, const QString& name, RoutingName routingName);
    int ExecSetChNmBox(int unitId, int boxIdx, int entry, const QString& name, RoutingName routingName);
    // Typed names: stored as pending (at most 32 characters), the box coloured as changed or not.
    int changeModChName(int unitId, int slot, int entry, const QString& text);
    int changeBoxChName(int unitId, int boxIdx, int entry, const QString& text);
    int changeUnitName(int listIdx, const QString& text);
    // Output channels with a routing number take their source's name as pending name, unless they have
    // an unapplied edit of their own or the name already. Returns how many changed.
    int CopyInChName2OutCh(int unitId, int slot);

    // --- defaults and the backup
    QString defaultModuleName(const VxbUnit& unit, int slot, int entry) const;
    QString defaultBoxName(const VxbUnit& unit, const CcsBox& box, int entry) const;
    // Sets the default name of one entry (pending, and current with `current`); returns it.
    QString SetDefaultName2aCh(int unitId, int slot, int entry, bool current);
    int SetDefaultChNamesMd(int unitId, int slot, bool init);
    int SetDefaultChNamesBx(int unitId, int boxIdx, bool init);
    void SetDefaultChNamesAll(bool init);
    // Bits: 1 channel names, 2 unit names, 4 routing-number names.
    int InitNames(int unitChRtno);

    QString moduleBackup(int unitId, int slot, int entry) const;
    QString boxBackup(int unitId, int boxId, int boxType, int entry) const;
    // Every current channel name into the backup (after a file became the live model).
    void BackupChNames();

private:
    // The typed-name step a module's and a box's channel share.
    int storePendingName(QString& pending, const QString& text, int listIdx, int slotOrBox, int entry);
    static int moduleBackupIndex(int unitId, int slot, int entry);
    static int boxBackupIndex(int unitId, int boxId, int boxType, int entry);
    void setModuleBackup(int unitId, int slot, int entry, const QString& name);
    void setBoxBackup(int unitId, int boxId, int boxType, int entry, const QString& name);
    int haIndexOfModule(const VxbUnit& unit, int slot, int entry) const;
    int haIndexOfBox(const VxbUnit& unit, const CcsBox& box, int entry) const;
    void renameRouting(int32_t rtno, const QString& name);
    QString sourceName(const ChAddr& src) const;

    ParamParts p_;
    std::vector<QString> modBackup_;
    std::vector<QString> boxBackup_;
    bool changed_ = false;
};

} // namespace cvm
