/*
 * Loads message texts from UTF-8 files of key=text lines into the message tables. load() turns the
 * culture into a chain of names from the most specific to the neutral one, fetches each file with
 * readFile(), takes it apart with parse() and lets fill() copy the texts, each key coming from the
 * first file in the chain that has it. Faulty lines and unusable files do not stop a load; they
 * are gathered as warnings. The status tells whether no file could be used or the menu table came
 * out too short. Nothing is kept between calls.
 */
#include "base/message_loader.h"

#include "base/message_catalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace cvm {

namespace {

// Beyond this many warnings a file is plainly not a resource file; the rest would only fill memory.
constexpr int kMaxWarningsPerFile = 200;

// culture_choice.cpp recognises the files by the same name and extension, so a change here has to
// be made there too.
const QString kBaseName = QStringLiteral("cvmstrs");
const QString kExtension = QStringLiteral(".resources");

// Collects the warnings of one file and caps them: the first 200 are stored, the 201st is replaced
// by a closing note and later ones are merely counted. It appends to the caller's list by
// reference, so that list must outlive it.
class WarningSink {
public:
    WarningSink(const QString& file, QList<ResourceWarning>& out) : file_(file), out_(out) {}

    void add(int line, const QString& reason)
    {
        ++count_;
        if (count_ <= kMaxWarningsPerFile)
            out_.append({file_, line, reason});
        else if (count_ == kMaxWarningsPerFile + 1)
            out_.append({file_, line, QStringLiteral("too many faulty lines; further ones are not listed")});
    }

private:
    QString file_;
    QList<ResourceWarning>& out_;
    int count_ = 0;
};

// QChar::isDigit() would also accept the digits of other scripts, which must not pass in a key or
// a culture name.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Resolves the four escapes. An unknown escape or a lone trailing backslash is kept as written, so that
// the text still shows and the fault is visible in the warnings.
QString unescape(QStringView raw, int line, WarningSink& warn)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != u'\\') {
            out.append(c);
            continue;
        }
        if (i + 1 >= raw.size()) {
            warn.add(line, QStringLiteral("a backslash ends the text; it is kept as written"));
            out.append(c);
            continue;
        }
        // Stepping past the escaped character keeps it from being read a second time: two
        // backslashes and an n give one backslash and an n, not a line feed.
        const QChar e = raw[++i];
        switch (e.unicode()) {
        case u'r':
            out.append(u'\r');
            break;
        case u'n':
            out.append(u'\n');
            break;
        case u't':
            out.append(u'\t');
            break;
        case u'\\':
            out.append(u'\\');
            break;
        default:
            warn.add(line, QStringLiteral("unknown escape \"\\%1\"; it is kept as written").arg(e));
            out.append(c);
            out.append(e);
            break;
        }
    }
    return out;
}

// Checks the key's form: a known prefix and two digits. Returns the reason when it is not one.
QString keyFault(const QString& key)
{
    if (key.isEmpty())
        return QStringLiteral("the line has no key before '='");
    // The size is tested first, so that positions 2 and 3 exist when they are read.
    if (key.size() != 4 || !isAsciiDigit(key[2]) || !isAsciiDigit(key[3]))
        return QStringLiteral("key \"%1\" is not a table prefix followed by two digits").arg(key);
    if (!msgTableFromPrefix(QStringView(key).left(2), nullptr))
        return QStringLiteral("key \"%1\" names no table").arg(key);
    return QString();
}

// Reads one file of the chain; false when it does not exist or cannot be read (the latter is a warning).
bool readFile(const QString& path, QByteArray* bytes, QList<ResourceWarning>& warnings)
{
    const QFileInfo info(path);
    // A missing file is normal within the chain, so it gives no warning.
    if (!info.exists())
        return false;
    if (!info.isFile()) {
        warnings.append({path, 0, QStringLiteral("is not a file; not used")});
        return false;
    }
    if (info.size() > MessageLoader::kMaxFileBytes) {
        warnings.append(
            {path, 0, QStringLiteral("is larger than %1 bytes; not used").arg(MessageLoader::kMaxFileBytes)});
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        warnings.append({path, 0, QStringLiteral("cannot be read (%1); not used").arg(f.errorString())});
        return false;
    }
    // Read at most one byte more than the limit: a file that grew since the size check is refused too.
    *bytes = f.read(MessageLoader::kMaxFileBytes + 1);
    if (bytes->size() > MessageLoader::kMaxFileBytes) {
        warnings.append(
            {path, 0, QStringLiteral("is larger than %1 bytes; not used").arg(MessageLoader::kMaxFileBytes)});
        return false;
    }
    // read() returns an empty array for an empty file and for a failed read alike; the error state
    // tells them apart.
    if (f.error() != QFileDevice::NoError) {
        warnings.append({path, 0, QStringLiteral("cannot be read (%1); not used").arg(f.errorString())});
        return false;
    }
    return true;
}

} // namespace

QString ResourceWarning::toString() const
{
    return line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(reason)
                    : QStringLiteral("%1: %2").arg(file, reason);
}

QString MessageLoader::noResourceMessage()
{
    return QStringLiteral("There is no resources file to display the messages.");
}

QString MessageLoader::resourceKey(MsgTable table, int index)
{
    if (index < 0 || index >= kMaxEntries)
        return QString();
    const QString prefix = msgTablePrefix(table);
    if (prefix.isEmpty())
        return QString();
    // Padded to two digits, the form keyFault() demands: prefix LW and index 3 give LW03.
    return prefix + QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0'));
}

QString MessageLoader::resourceFileName(const QString& culture)
{
    return culture.isEmpty() ? kBaseName + kExtension : kBaseName + u'.' + culture + kExtension;
}

// Cuts the name at its last dash until nothing is left: zh-Hant-TW gives zh-Hant-TW, zh-Hant, zh
// and then the empty name, which stands for the neutral file and is always last.
QStringList MessageLoader::fallbackChain(const QString& culture)
{
    QStringList chain;
    QString c = culture;
    while (!c.isEmpty()) {
        chain.append(c);
        const qsizetype dash = c.lastIndexOf(u'-');
        c = dash > 0 ? c.left(dash) : QString();
    }
    chain.append(QString());
    return chain;
}

// The name becomes part of a file name, so it may hold only ASCII letters and digits in parts of 1
// to 8 characters joined by single dashes; dots and slashes are refused. A leading, trailing or
// doubled dash makes split() yield an empty part, which fails too.
bool MessageLoader::isValidCultureName(const QString& culture)
{
    if (culture.isEmpty() || culture.size() > 64)
        return false;
    const QStringList parts = culture.split(u'-');
    for (const QString& p : parts) {
        if (p.isEmpty() || p.size() > 8)
            return false;
        for (QChar c : p)
            if (!isAsciiAlnum(c))
                return false;
    }
    return true;
}

QString MessageLoader::defaultFolder()
{
    // applicationDirPath() needs an application object; without one the current directory takes
    // its place.
    return defaultFolderFor(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                         : QDir::currentPath());
}

QString MessageLoader::defaultFolderFor(const QString& programFolder)
{
    const QDir dir(programFolder);
    const QString beside = dir.filePath(QStringLiteral("rsrc"));
    const QString installed = QDir::cleanPath(dir.filePath(QStringLiteral("../share/corvane-console/rsrc")));
    // The installed folder is used only when it exists and the one beside the program does not.
    // With neither, the path beside the program is returned although no folder is there.
    return !QFileInfo(beside).isDir() && QFileInfo(installed).isDir() ? installed : beside;
}

ParsedResource MessageLoader::parse(const QByteArray& bytes, const QString& fileName)
{
    ParsedResource result;
    WarningSink warn(fileName, result.warnings);
    QHash<QString, int> firstLine; // key -> line that gave it, for the duplicate warning

    QByteArrayView data(bytes);
    // A UTF-8 byte order mark at the start is no part of the first line.
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);

    int lineNo = 0;
    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype end = data.indexOf('\n', pos);
        if (end < 0)
            end = data.size();
        QByteArrayView raw = data.sliced(pos, end - pos);
        // When the last line has no line feed, this lands one past the end and the loop stops.
        pos = end + 1;
        ++lineNo;
        if (raw.endsWith('\r'))
            raw.chop(1);

        // One decoder per line, so that a broken sequence is reported on its own line and cannot swallow
        // the start of the next.
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = decode(raw);
        if (decode.hasError()) {
            warn.add(lineNo, QStringLiteral("the line is not valid UTF-8"));
            continue;
        }
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;

        // The first '=' splits the line, so the text may contain more of them. The key is trimmed
        // but the text is cut from the untrimmed line, so spaces around it are kept.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            warn.add(lineNo, QStringLiteral("the line has no '=' between key and text"));
            continue;
        }
        const QString key = line.left(eq).trimmed();
        if (const QString fault = keyFault(key); !fault.isEmpty()) {
            warn.add(lineNo, fault);
            continue;
        }
        const QString text = unescape(QStringView(line).sliced(eq + 1), lineNo, warn);
        // firstLine keeps the first line number even when a key comes a third time, while the
        // entry's text is replaced each time.
        if (const auto it = firstLine.constFind(key); it != firstLine.cend())
            warn.add(lineNo, QStringLiteral("key %1 was given on line %2 already; this later text is used")
                                 .arg(key)
                                 .arg(it.value()));
        else
            firstLine.insert(key, lineNo);
        result.entries.insert(key, text);
    }
    return result;
}

// Searches the chain anew for every key, so a specific file may hold just a few texts. If the
// ja-JP file has only LW00 and the neutral one has LW00 to LW03, the table gets four entries, the
// first from ja-JP.
void MessageLoader::fill(const QList<ParsedResource>& chain, MessageTables& out)
{
    out.clear();
    for (const MsgTable t : kAllMsgTables) {
        for (int i = 0; i < kMaxEntries; ++i) {
            const QString key = resourceKey(t, i);
            const QString* found = nullptr;
            for (const ParsedResource& p : chain) {
                if (const auto it = p.entries.constFind(key); it != p.entries.cend()) {
                    found = &it.value();
                    break;
                }
            }
            if (!found)
                break; // the table ends at its first missing key, even if later keys exist
            out.set(t, i, *found);
        }
    }
}

MessageLoadResult MessageLoader::load(const QString& folder, const QString& culture, MessageTables& out)
{
    MessageLoadResult result;
    result.culture = culture;
    // Cleared before any file is read, so that a return without files leaves no texts of an
    // earlier culture behind.
    out.clear();

    QStringList chain;
    if (culture.isEmpty()) {
        chain.append(QString());
    } else if (isValidCultureName(culture)) {
        chain = fallbackChain(culture);
    } else {
        // Never let such a name into a path; the neutral file still gives the texts.
        result.warnings.append(
            {resourceFileName(QString()), 0,
             QStringLiteral("culture name \"%1\" is not valid; the neutral texts are used").arg(culture)});
        chain.append(QString());
    }

    const QDir dir(folder);
    QList<ParsedResource> parsed; // most specific first
    for (const QString& c : chain) {
        const QString path = dir.filePath(resourceFileName(c));
        QByteArray bytes;
        if (!readFile(path, &bytes, result.warnings))
            continue;
        ParsedResource p = parse(bytes, path);
        // The warnings are copied out before p is moved into the list, which leaves it without
        // usable contents.
        result.warnings.append(p.warnings);
        result.files.append(path);
        parsed.append(std::move(p));
    }

    // Files that exist but were refused by readFile() count as absent here; the warnings give the
    // reason.
    if (parsed.isEmpty()) {
        result.status = kMsgLoadNoResourceFile;
        result.message = noResourceMessage();
        return result;
    }

    fill(parsed, out);
    // The catalogue's highest menu index is 40, so entries 0 to 40 are needed; a key that no file
    // in the chain has, say index 12, ends the table there and makes the load incomplete. The
    // texts filled so far stay in out, and short tables other than this one do not change the
    // status.
    if (out.size(MsgTable::MenuTexts) <= msgCatalogHighestIndex(MsgTable::MenuTexts)) {
        result.status = kMsgLoadIncomplete;
        result.message = noResourceMessage();
    }
    return result;
}

MessageLoadResult loadMessageTables(const QString& culture, MessageTables& out)
{
    return MessageLoader::load(MessageLoader::defaultFolder(), culture, out);
}

} // namespace cvm
