#include "platform/IniFile.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "platform/Blanks.h"
#include "platform/PlainFile.h"

namespace {

// Bytes read from the file at a time; with the decoded text, all the memory the read holds.
constexpr qint64 kChunkBytes = qint64(64) * 1024;
// Characters of a value kept for messages.
constexpr qsizetype kKeptValueText = 64;

bool isLineEnd(QChar c) { return c == u'\r' || c == u'\n'; }
bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

// Whether a name seen one character at a time equals `wanted` (no blanks at its ends) once blanks
// around it are dropped, without regard to case.
class NameMatch {
  public:
    explicit NameMatch(const QString& wanted) : m_wanted(wanted) {}
    void reset() {
        m_pos = 0;
        m_failed = false;
    }
    void add(QChar c) {
        if (m_failed) return;
        if (m_pos < m_wanted.size()) {
            if (m_pos == 0 && isBlank(c)) return;
            if (c.toCaseFolded() == m_wanted[m_pos].toCaseFolded())
                ++m_pos;
            else
                m_failed = true;
        } else if (!isBlank(c)) {
            m_failed = true;
        }
    }
    bool matches() const { return !m_failed && m_pos == m_wanted.size(); }

  private:
    const QString& m_wanted;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

// The decimal number a text seen one character at a time begins with, held to the 32-bit range.
class LeadingInteger {
  public:
    void add(QChar c) {
        if (m_done) return;
        if (!m_signed && !m_digits && (c == u'-' || c == u'+')) {
            m_signed = true;
            m_negative = c == u'-';
        } else if (c >= u'0' && c <= u'9') {
            m_digits = true;
            const qint64 limit = m_negative ? -qint64(std::numeric_limits<std::int32_t>::min())
                                            : qint64(std::numeric_limits<std::int32_t>::max());
            m_value = std::min(m_value * 10 + (c.unicode() - u'0'), limit);
        } else {
            m_done = true;
        }
    }
    std::int32_t value() const {
        return static_cast<std::int32_t>(m_negative ? -m_value : m_value);
    }

  private:
    qint64 m_value = 0;
    bool m_signed = false, m_negative = false, m_digits = false, m_done = false;
};

// The value of an entry, seen one character at a time up to its line end.
class EntryValue {
  public:
    void add(QChar c) {
        if (m_length == 0 && isBlank(c)) return;
        if (m_length == 0) m_first = c;
        ++m_length;
        if (!isBlank(c)) {
            m_last = c;
            m_trimmedLength = m_length;
        }
        if (m_kept.size() <= kKeptValueText) m_kept += c;
        m_plain.add(c);
        if (m_length > 1) m_insideQuotes.add(c);
    }
    bool isQuoted() const { return isQuote(m_first) && m_trimmedLength >= 2 && m_last == m_first; }
    // The value's text without blanks at its ends or the pair of quotes around it.
    QString text() const {
        const qsizetype start = isQuoted() ? 1 : 0;
        const qsizetype length = m_trimmedLength - 2 * start;
        QString t = m_kept.mid(start, std::min(length, kKeptValueText));
        if (length > kKeptValueText) t += QChar(0x2026);
        return t;
    }
    std::int32_t number() const { return isQuoted() ? m_insideQuotes.value() : m_plain.value(); }

  private:
    qsizetype m_length = 0, m_trimmedLength = 0;
    QChar m_first, m_last;
    QString m_kept;
    LeadingInteger m_plain, m_insideQuotes;
};

// Follows the file's lines, one character at a time, until the entry is found or cannot come.
class ProfileScan {
  public:
    ProfileScan(const QString& section, const QString& key) : m_section(section), m_key(key) {}

    // Returns false once the answer is known and nothing more need be read.
    bool add(QChar c) {
        if (isLineEnd(c)) return endLine();
        switch (m_state) {
            case State::LineStart:
                if (isBlank(c)) break;
                if (c == u'[') {
                    // Only the first section of that name is searched.
                    if (m_inSection) return false;
                    m_section.reset();
                    m_state = State::Header;
                } else if (m_inSection) {
                    m_key.reset();
                    m_state = State::Key;
                    return add(c);
                } else {
                    m_state = State::Skip;
                }
                break;
            case State::Header:
                if (c == u']')
                    endHeader();
                else
                    m_section.add(c);
                break;
            case State::Key:
                if (c == u'=') {
                    m_state = m_key.matches() ? State::Value : State::Skip;
                    if (m_state == State::Value) m_value.emplace();
                } else {
                    m_key.add(c);
                }
                break;
            case State::Value:
                m_value->add(c);
                break;
            case State::Skip:
                break;
        }
        return true;
    }
    // The end of the file ends its last line.
    void finish() { endLine(); }
    // The entry's value, or nothing when the file has no such entry.
    const std::optional<EntryValue>& value() const { return m_value; }

  private:
    enum class State { LineStart, Header, Key, Value, Skip };

    bool endLine() {
        if (m_state == State::Header) endHeader();
        if (m_state == State::Value) return false;
        m_state = State::LineStart;
        return true;
    }
    void endHeader() {
        m_inSection = m_section.matches();
        m_state = State::Skip;
    }

    NameMatch m_section, m_key;
    State m_state = State::LineStart;
    bool m_inSection = false;
    std::optional<EntryValue> m_value;
};

// The encoding a byte-order mark at the start of `head` names, and the mark's length.
std::pair<QStringConverter::Encoding, qsizetype> encodingOf(const QByteArray& head) {
    if (head.startsWith("\xEF\xBB\xBF")) return {QStringConverter::Utf8, 3};
    if (head.startsWith("\xFF\xFE")) return {QStringConverter::Utf16LE, 2};
    if (head.startsWith("\xFE\xFF")) return {QStringConverter::Utf16BE, 2};
    return {QStringConverter::Latin1, 0};
}

}  // namespace

ProfileInt getPrivateProfileInt(const QString& section, const QString& key,
                                std::int32_t defaultValue, const QString& filePath) {
    const ProfileInt fallback{static_cast<std::uint32_t>(defaultValue), QString()};
    QFile file;
    try {
        plainfile::openForReading(file, filePath);
    } catch (const plainfile::Refusal& r) {
        // A pipe or a device is no settings file: opening or reading it may never end.
        if (r.problem() == plainfile::Problem::NotRegular) throw;
        return fallback;
    }

    const QString wantedSection = trimmedBlanks(section).toString();
    const QString wantedKey = trimmedBlanks(key).toString();
    ProfileScan scan(wantedSection, wantedKey);

    // One buffer for the bytes and one for their text, used again for every chunk.
    QByteArray bytes(kChunkBytes, Qt::Uninitialized);
    qint64 got = file.read(bytes.data(), kChunkBytes);
    const auto [encoding, markLength] =
        encodingOf(QByteArray::fromRawData(bytes.constData(), std::max<qint64>(got, 0)));
    // The mark is skipped here; a second one is text like any other.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::ConvertInitialBom);
    std::vector<QChar> chars;
    chars.reserve(decoder.requiredSpace(kChunkBytes) + 4);
    qint64 from = markLength;
    bool more = true;
    while (more && got > from) {
        const QByteArrayView in(bytes.constData() + from, got - from);
        chars.resize(decoder.requiredSpace(in.size()));
        const QChar* end = decoder.appendToBuffer(chars.data(), in);
        for (const QChar* c = chars.data(); c != end; ++c)
            if (!(more = scan.add(*c))) break;
        from = 0;
        if (more) got = file.read(bytes.data(), kChunkBytes);
    }
    if (more) scan.finish();

    const std::optional<EntryValue>& value = scan.value();
    if (!value) return fallback;
    const QString text = value->text();
    if (text.isEmpty()) return fallback;
    return {static_cast<std::uint32_t>(value->number()), text};
}
