#pragma once
// Loading the message tables from the resource files of a culture.
//
// Files live in the folder "rsrc" beside the program: "cvmstrs.resources" (neutral) and
// "cvmstrs.<culture>.resources" (for example "cvmstrs.ja-JP.resources"). Each is UTF-8 text, one entry a
// line: KEY=text, where KEY is a table's two-letter prefix and the index in two digits ("CS07"). Lines
// whose first non-blank character is '#' are comments; blank lines are ignored. In the text, "\r", "\n",
// "\t" and "\\" stand for carriage return, line feed, tab and a backslash; everything after the first '='
// is the text, blanks included. A key is looked up in the culture's file, then in its parent languages'
// files ("ja-JP" -> "ja") and last in the neutral file. A table holds the entries from index 0 up to the
// first index whose key none of these files has.

#include "base/message_tables.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace cvm {

// A line of a resource file that could not be used as it stands. The line is skipped, or, for a bad
// escape, taken with the escape left as written.
struct ResourceWarning {
    QString file;
    int line = 0; // 1-based; 0 for the file as a whole
    QString reason;

    QString toString() const; // "file:line: reason"
};

struct ParsedResource {
    QHash<QString, QString> entries; // key ("CS07") -> text with escapes resolved
    QList<ResourceWarning> warnings;
};

// Result codes of a load.
inline constexpr qint32 kMsgLoadOk = 1;
inline constexpr qint32 kMsgLoadNoResourceFile = -1; // not one file of the culture's chain could be read
inline constexpr qint32 kMsgLoadIncomplete = -2;     // read, but the menu captions cannot all be filled

struct MessageLoadResult {
    qint32 status = kMsgLoadOk;
    QString message;   // for a failure: the fixed text the console shows before it ends
    QString culture;   // the culture asked for ("" = neutral)
    QStringList files; // the files read, most specific first
    QList<ResourceWarning> warnings;
};

class MessageLoader {
public:
    static constexpr int kMaxEntries = 100;                  // keys run from 00 to 99
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024; // far above any real file; guards memory

    // The text shown when the tables cannot give the menu captions. It is fixed English on purpose:
    // there is no table to take it from.
    static QString noResourceMessage();

    // "CS07" for index 7 of CurrStsStrs; "" for an index outside 0..99.
    static QString resourceKey(MsgTable table, int index);

    // "cvmstrs.resources" for "", otherwise "cvmstrs.<culture>.resources".
    static QString resourceFileName(const QString& culture);

    // The cultures a key is looked up in: {"ja-JP", "ja", ""} for "ja-JP".
    static QStringList fallbackChain(const QString& culture);

    // A culture name as the resource files use it: letters and digits in parts joined by '-'
    // ("en-US", "zh-Hant-TW"). Names from the settings are checked with this before they become part
    // of a file name, so that a stored value cannot point the loader at another path.
    static bool isValidCultureName(const QString& culture);

    // The folder "rsrc" beside the program (beside the working folder when there is no application), or,
    // for an installed program in <prefix>/bin, <prefix>/share/corvane-console/rsrc when that exists.
    static QString defaultFolder();
    static QString defaultFolderFor(const QString& programFolder);

    // Parses the bytes of one resource file; never fails, reports unusable lines as warnings.
    static ParsedResource parse(const QByteArray& bytes, const QString& fileName);

    // Clears `out` and fills every table from parsed files, most specific first: each key is taken from
    // the first file that has it, and a table ends at the first index no file has.
    static void fill(const QList<ParsedResource>& chain, MessageTables& out);

    // Clears `out` and fills every table from the files of `culture` in `folder`.
    static MessageLoadResult load(const QString& folder, const QString& culture, MessageTables& out);
};

// Fills `out` from the resource files of `culture` in the default folder (start-up).
MessageLoadResult loadMessageTables(const QString& culture, MessageTables& out);

} // namespace cvm
