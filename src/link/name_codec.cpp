#include "link/name_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringView>
#include <cstring>

namespace cvm {

NameCodec::NameCodec(const QString& codePage) : codePage_(codePage.toLatin1())
{
    QStringEncoder probe(codePage_.constData());
    if (!probe.isValid()) {
        codePage_ = kDefaultCodePage;
        valid_ = false;
    }
}

namespace {

// Walks `name` one character at a time (a surrogate pair counts as one) while its encoding fits in
// `maxBytes`; returns the number of UTF-16 units taken and the bytes.
qsizetype fittingPrefix(const QByteArray& codePage, const QString& name, size_t maxBytes, QByteArray& out)
{
    out.clear();
    const qsizetype len = name.size();
    qsizetype i = 0;
    while (i < len) {
        qsizetype n = 1;
        if (name.at(i).isHighSurrogate() && i + 1 < len && name.at(i + 1).isLowSurrogate())
            n = 2;
        // A fresh encoder per character: the code pages used for names are stateless, and this
        // tells exactly which character the code page cannot represent.
        QStringEncoder enc(codePage.constData());
        QByteArray bytes = enc.encode(QStringView(name).mid(i, n));
        if (enc.hasError() || bytes.isEmpty())
            bytes = QByteArrayLiteral("?");
        if (size_t(out.size() + bytes.size()) > maxBytes)
            break;
        out.append(bytes);
        i += n;
    }
    return i;
}

} // namespace

QByteArray NameCodec::encode(const QString& name, size_t maxBytes) const
{
    QByteArray out;
    fittingPrefix(codePage_, name, maxBytes, out);
    return out;
}

QString NameCodec::fit(const QString& name, size_t maxBytes) const
{
    // Every character takes at least one byte, so a name that fits is at most 2 * maxBytes UTF-16 units
    // long: a 300,000-character name costs no more than a short one.
    QByteArray out;
    const qsizetype taken = fittingPrefix(codePage_, name.left(qsizetype(maxBytes) * 2), maxBytes, out);
    return taken == name.size() ? name : name.left(taken);
}

std::array<uint8_t, NameCodec::kNameBytes> NameCodec::encodeName(const QString& name) const
{
    std::array<uint8_t, kNameBytes> bytes{};
    const QByteArray enc = encode(name, kNameBytes);
    std::memcpy(bytes.data(), enc.constData(), size_t(enc.size()));
    return bytes;
}

QString NameCodec::decode(const uint8_t* bytes, size_t n) const
{
    if (bytes == nullptr)
        return QString();
    size_t end = 0;
    while (end < n && bytes[end] != 0)
        ++end;
    QStringDecoder dec(codePage_.constData());
    return dec.decode(QByteArrayView(reinterpret_cast<const char*>(bytes), qsizetype(end)));
}

QString NameCodec::decode(const QByteArray& bytes) const
{
    return decode(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

} // namespace cvm
