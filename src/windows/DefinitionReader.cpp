#include "windows/DefinitionReader.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

#include "platform/Blanks.h"
#include "platform/Failure.h"
#include "platform/NumericText.h"
#include "platform/PlainFile.h"

namespace {

// Bytes read from the file at a time.
constexpr qint64 kChunkBytes = qint64(64) * 1024;
// Characters of an item that a message quotes.
constexpr qsizetype kQuotedInMessage = 64;

bool isBlankByte(char c) { return c == ' ' || c == '\t'; }

// The first of the bytes `a`, `b` and `c` in [from, to), or `to` when there is none.
const char* firstOf(const char* from, const char* to, char a, char b, char c) {
    for (const char x : {a, b, c})
        if (const void* p = std::memchr(from, x, std::size_t(to - from)))
            to = static_cast<const char*>(p);
    return to;
}

bool allAscii(const char* p, qsizetype n) {
    unsigned char any = 0;
    for (qsizetype i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
    return any < 0x80;
}

// Whether the rest of `device` is valid UTF-8, read through in pieces.
bool restIsUtf8(QIODevice& device) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QByteArray bytes(kChunkBytes, Qt::Uninitialized);
    std::vector<QChar> chars;
    bool onlyAscii = true;  // the decoder has seen nothing yet
    for (;;) {
        const qint64 got = device.read(bytes.data(), kChunkBytes);
        if (got < 0) throw plainfile::readingFailure(device.errorString());
        if (got == 0) return !utf8.hasError();
        // A run of ASCII from the start is valid and leaves the decoder as it was.
        if (onlyAscii && allAscii(bytes.constData(), got)) continue;
        onlyAscii = false;
        const QByteArrayView in(bytes.constData(), got);
        chars.resize(std::size_t(utf8.requiredSpace(in.size())));
        utf8.appendToBuffer(chars.data(), in);
        if (utf8.hasError()) return false;
    }
}

std::unique_ptr<QIODevice> openBuffer(const QByteArray& content) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(content);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// An item's bytes as they come in pieces, kept up to DefinitionReader::kItemBytes.
class ItemBytes {
  public:
    // `trimEnd`: blanks at the end are no part of the item. They are held back until something
    // else follows, so that they neither count towards the bound nor make the item cut.
    explicit ItemBytes(bool trimEnd) : m_trimEnd(trimEnd) {}

    void add(const char* p, qsizetype n) {
        if (!m_trimEnd) {
            keep(m_kept, p, n);
            return;
        }
        qsizetype end = n;
        while (end > 0 && isBlankByte(p[end - 1])) --end;
        if (end > 0) {
            keep(m_kept, m_held.constData(), m_held.size());
            m_cut = m_cut || m_heldCut;
            m_held.clear();
            m_heldCut = false;
            keep(m_kept, p, end);
        }
        const qsizetype room = DefinitionReader::kItemBytes - m_held.size();
        m_held.append(p + end, std::min(n - end, room));
        m_heldCut = m_heldCut || n - end > room;
    }
    const QByteArray& bytes() const { return m_kept; }
    bool cut() const { return m_cut; }

  private:
    void keep(QByteArray& into, const char* p, qsizetype n) {
        const qsizetype room = DefinitionReader::kItemBytes - into.size();
        if (n > room) m_cut = true;
        into.append(p, std::min(n, room));
    }

    bool m_trimEnd;
    QByteArray m_kept;
    QByteArray m_held;  // blanks at the end so far
    bool m_cut = false;
    bool m_heldCut = false;
};

// At most kQuotedInMessage characters of `item` for a message, cut with an ellipsis.
QString quotedInMessage(const QString& item) {
    if (item.size() <= kQuotedInMessage) return item;
    qsizetype n = kQuotedInMessage;
    if (item[n - 1].isHighSurrogate()) --n;
    return item.left(n) + QChar(0x2026);
}

}  // namespace

bool DefinitionRecord::isComment() const {
    return !items.isEmpty() && items[0].startsWith(QLatin1Char('#'));
}

std::int16_t DefinitionRecord::number(int index) const {
    const QString item = index < items.size() ? items[index] : QString();
    const bool wasCut = index < qsizetype(cut.size()) && cut[std::size_t(index)];
    try {
        if (wasCut)
            throw Failure(QStringLiteral("longer than %1 bytes").arg(DefinitionReader::kItemBytes));
        return numtext::numberItem16(item);
    } catch (const Failure& f) {
        throw Failure(QStringLiteral("line %1, item %2 \"%3\" is no 16-bit number (%4)")
                          .arg(line)
                          .arg(index + 1)
                          .arg(quotedInMessage(item), f.description()));
    }
}

bool DefinitionRecord::writable(int index) const {
    if (index >= items.size()) return false;
    return trimmedSpaces(items[index]) == u"1";
}

DefinitionReader DefinitionReader::open(const QString& path, int itemsPerRecord) {
    auto file = std::make_unique<QFile>();
    plainfile::openToRead(*file, path);
    return DefinitionReader(std::move(file), itemsPerRecord);
}

DefinitionReader::DefinitionReader(std::unique_ptr<QIODevice> device, int itemsPerRecord)
    : m_device(std::move(device)), m_itemsPerRecord(std::max(itemsPerRecord, 1)) {
    // The mark goes before the choice of decoding, so that a Latin-1 file that begins with one
    // does not hand its three bytes to the first title (or keep a "#" from opening a comment).
    const qint64 start = m_device->pos();
    char mark[3] = {};
    const qint64 body = m_device->peek(mark, 3) == 3 && std::memcmp(mark, "\xEF\xBB\xBF", 3) == 0
                            ? start + 3
                            : start;
    if (!m_device->seek(body)) throw plainfile::readingFailure(m_device->errorString());
    m_utf8 = restIsUtf8(*m_device);
    if (!m_device->seek(body)) throw plainfile::readingFailure(m_device->errorString());
}

DefinitionReader::DefinitionReader(const QByteArray& content, int itemsPerRecord)
    : DefinitionReader(openBuffer(content), itemsPerRecord) {}

QString DefinitionReader::text(const QByteArray& bytes) const {
    if (!m_utf8) return QString::fromLatin1(bytes);
    // Items begin and end at ASCII bytes, so each decodes as it would within the whole file; an
    // item cut in the middle of a character loses that character.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return utf8.decode(bytes);
}

bool DefinitionReader::fill() {
    if (m_closed) return false;
    if (m_pos < m_buffer.size()) return true;
    m_buffer.resize(kChunkBytes);
    const qint64 got = m_device->read(m_buffer.data(), kChunkBytes);
    if (got < 0) throw plainfile::readingFailure(m_device->errorString());
    m_buffer.resize(got);
    m_pos = 0;
    return got > 0;
}

int DefinitionReader::peekByte() {
    return fill() ? static_cast<unsigned char>(m_buffer[m_pos]) : -1;
}

template <typename Take>
bool DefinitionReader::runTo(char a, char b, char c, Take take) {
    while (fill()) {
        const char* from = m_buffer.constData() + m_pos;
        const char* end = m_buffer.constData() + m_buffer.size();
        const char* stop = firstOf(from, end, a, b, c);
        if (stop != from) take(from, stop - from);
        m_pos += stop - from;
        if (stop != end) return true;
    }
    return false;
}

bool DefinitionReader::atEnd() { return !m_itemOpen && !fill(); }

void DefinitionReader::close() {
    m_closed = true;
    m_itemOpen = false;
    m_buffer.clear();
    m_pos = 0;
    m_device.reset();
}

void DefinitionReader::skipLineEnd() {
    const char c = m_buffer[m_pos++];
    if (c == '\r' && peekByte() == '\n') ++m_pos;
    ++m_line;
}

DefinitionRecord DefinitionReader::readRecord() {
    DefinitionRecord record;
    record.line = m_line;
    for (int k = 0; k < m_itemsPerRecord; ++k) {
        if (atEnd())
            throw Failure(
                QStringLiteral("The file ends inside a record: the record that begins on line "
                               "%1 has %2 of its %3 items")
                    .arg(record.line)
                    .arg(k)
                    .arg(m_itemsPerRecord));
        auto [value, cut] = readItem();
        record.items << value;
        record.cut.push_back(cut);
    }
    return record;
}

std::pair<QString, bool> DefinitionReader::readItem() {
    m_itemOpen = false;
    while (fill()) {
        while (m_pos < m_buffer.size() && isBlankByte(m_buffer[m_pos])) ++m_pos;
        if (m_pos < m_buffer.size()) break;
    }
    if (!fill()) return {QString(), false};

    const bool quoted = m_buffer[m_pos] == '"';
    ItemBytes item(!quoted);
    const auto keep = [&item](const char* p, qsizetype n) { item.add(p, n); };
    if (quoted) {
        const int startLine = m_line;
        ++m_pos;
        for (;;) {
            if (!runTo('"', '\r', '\n', keep))
                throw Failure(QStringLiteral("The quoted item that begins on line %1 has no "
                                             "closing double quote")
                                  .arg(startLine));
            const char c = m_buffer[m_pos++];
            if (c == '"') break;
            item.add(&c, 1);
            // Line ends inside the quotes belong to the item but still count as lines.
            if (c == '\n' || peekByte() != '\n') ++m_line;
        }
        runTo(',', '\r', '\n', [](const char*, qsizetype) {});
    } else {
        runTo(',', '\r', '\n', keep);
    }

    if (fill()) {
        if (m_buffer[m_pos] == ',') {
            ++m_pos;
            m_itemOpen = true;
        } else {
            skipLineEnd();
        }
    }
    return {text(item.bytes()), item.cut()};
}
