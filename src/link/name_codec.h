#pragma once
// Unit and channel names to and from the link's code page. The units store names as 32 bytes in
// a single code page (the system's ANSI code page on the original platform; windows-1252 here by
// default). A name is cut at a character boundary so that a double-byte character is never split,
// and a name read from a unit ends at its first zero byte.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

namespace cvm {

class NameCodec {
public:
    static constexpr size_t kNameBytes = 32;
    static constexpr const char* kDefaultCodePage = "windows-1252";

    // An unknown code page falls back to windows-1252; isValid() then tells the caller.
    explicit NameCodec(const QString& codePage = QString::fromLatin1(kDefaultCodePage));

    bool isValid() const { return valid_; }
    QString codePage() const { return QString::fromLatin1(codePage_); }

    // The longest prefix of `name` whose encoding fits in `maxBytes`, never ending inside a
    // character. Characters the code page lacks become "?".
    QByteArray encode(const QString& name, size_t maxBytes = kNameBytes) const;
    // The longest prefix of `name` a unit stores (its encoding fits in `maxBytes`), as text.
    QString fit(const QString& name, size_t maxBytes = kNameBytes) const;
    // The 32 name bytes of the unit-name command: the encoded name, zero-filled.
    std::array<uint8_t, kNameBytes> encodeName(const QString& name) const;
    // Bytes up to the first zero (and at most `n`) decoded from the code page.
    QString decode(const uint8_t* bytes, size_t n) const;
    QString decode(const QByteArray& bytes) const;

private:
    QByteArray codePage_;
    bool valid_ = true;
};

} // namespace cvm
