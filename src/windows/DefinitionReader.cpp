#include "windows/DefinitionReader.h"

#include <QStringDecoder>

#include "platform/Blanks.h"
#include "platform/Failure.h"
#include "platform/NumericText.h"
#include "platform/PlainFile.h"

namespace {

bool isLineEndChar(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// The position of the first comma or line-end character at or after `from`; the end if none.
qsizetype nextSeparator(const QString& text, qsizetype from) {
    while (from < text.size() && text[from] != QLatin1Char(',') && !isLineEndChar(text[from]))
        ++from;
    return from;
}

}  // namespace

bool DefinitionRecord::isComment() const {
    return !items.isEmpty() && items[0].startsWith(QLatin1Char('#'));
}

std::int16_t DefinitionRecord::number(int index) const {
    const QString item = index < items.size() ? items[index] : QString();
    try {
        return numtext::numberItem16(item);
    } catch (const Failure& f) {
        throw Failure(QStringLiteral("line %1, item %2 \"%3\" is no 16-bit number (%4)")
                          .arg(line)
                          .arg(index + 1)
                          .arg(item, f.description()));
    }
}

bool DefinitionRecord::writable(int index) const {
    if (index >= items.size()) return false;
    return trimmedSpaces(items[index]) == u"1";
}

DefinitionReader DefinitionReader::open(const QString& path, int itemsPerRecord) {
    QByteArray content;
    try {
        content = plainfile::readWhole(path);
    } catch (const plainfile::Refusal& r) {
        switch (r.problem()) {
            case plainfile::Problem::Missing:
                throw Failure(QStringLiteral("File not found"));
            case plainfile::Problem::Folder:
                throw Failure(QStringLiteral("Cannot open the file: it is a folder"));
            case plainfile::Problem::NotRegular:
                throw Failure(QStringLiteral("Cannot open the file: it is not a regular file"));
            case plainfile::Problem::CannotOpen:
                break;
        }
        throw Failure(QStringLiteral("Cannot open the file: %1").arg(r.description()));
    } catch (const Failure& f) {
        throw Failure(QStringLiteral("Cannot read the file: %1").arg(f.description()));
    }
    return DefinitionReader(content, itemsPerRecord);
}

DefinitionReader::DefinitionReader(const QByteArray& content, int itemsPerRecord)
    : m_text(decode(content)), m_itemsPerRecord(itemsPerRecord < 1 ? 1 : itemsPerRecord) {}

QString DefinitionReader::decode(const QByteArray& content) {
    // The mark goes before the choice of decoding, so that a Latin-1 file that begins with one
    // does not hand its three bytes to the first title (or keep a "#" from opening a comment).
    QByteArrayView body(content);
    if (body.startsWith("\xEF\xBB\xBF")) body = body.sliced(3);
    // A second mark is no longer at the start of the file: it stays, as any other character.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(body);
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(body);
}

bool DefinitionReader::atEnd() const { return m_pos >= m_text.size() && !m_itemOpen; }

void DefinitionReader::close() {
    m_text.clear();
    m_pos = 0;
    m_itemOpen = false;
}

void DefinitionReader::skipLineEnd() {
    if (m_text[m_pos] == QLatin1Char('\r') && m_pos + 1 < m_text.size() &&
        m_text[m_pos + 1] == QLatin1Char('\n'))
        ++m_pos;
    ++m_pos;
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
        record.items << readItem();
    }
    return record;
}

QString DefinitionReader::readItem() {
    m_itemOpen = false;
    const qsizetype n = m_text.size();
    while (m_pos < n && isBlank(m_text[m_pos])) ++m_pos;
    if (m_pos >= n) return QString();

    QString value;
    if (m_text[m_pos] == QLatin1Char('"')) {
        const int startLine = m_line;
        const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_pos + 1);
        if (close < 0)
            throw Failure(QStringLiteral("The quoted item that begins on line %1 has no closing "
                                         "double quote")
                              .arg(startLine));
        value = m_text.mid(m_pos + 1, close - m_pos - 1);
        // Line ends inside the quotes belong to the item but still count as lines.
        for (qsizetype i = m_pos + 1; i < close; ++i) {
            if (m_text[i] == QLatin1Char('\n') ||
                (m_text[i] == QLatin1Char('\r') &&
                 (i + 1 >= close || m_text[i + 1] != QLatin1Char('\n'))))
                ++m_line;
        }
        m_pos = nextSeparator(m_text, close + 1);
    } else {
        const qsizetype start = m_pos;
        m_pos = nextSeparator(m_text, m_pos);
        value = trimmedBlanks(QStringView(m_text).mid(start, m_pos - start)).toString();
    }

    if (m_pos < n) {
        if (m_text[m_pos] == QLatin1Char(',')) {
            ++m_pos;
            m_itemOpen = true;
        } else {
            skipLineEnd();
        }
    }
    return value;
}
