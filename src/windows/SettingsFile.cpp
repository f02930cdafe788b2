#include "windows/SettingsFile.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

#include "platform/Blanks.h"
#include "platform/Failure.h"
#include "platform/FileWrite.h"
#include "platform/NumericText.h"
#include "platform/PlainFile.h"

namespace settingsfile {

QByteArray compose(const QStringList& values) {
    QByteArray out;
    for (const QString& v : values) {
        out += v.toLatin1();
        out += "\r\n";
    }
    return out;
}

namespace {

Failure cannotWrite(const QString& reason) {
    return Failure(QStringLiteral("File cannot be written (%1)").arg(reason));
}

void writeAllTo(QFileDevice& file, const QByteArray& data) {
    try {
        filewrite::writeAll(file, data);
    } catch (const Failure& f) {
        throw cannotWrite(f.description());
    }
}

}  // namespace

void save(const QString& path, const QStringList& values) {
    // A pipe or a device is neither replaced by a file nor opened (which could wait for ever).
    try {
        plainfile::checkWriteTarget(path);
    } catch (const plainfile::Refusal& r) {
        throw cannotWrite(r.description());
    }
    const QByteArray data = compose(values);
    // Unbuffered, so that a failing write is seen here and not in a later flush.
    const auto mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    QSaveFile replacement(path);
    if (replacement.open(mode)) {
        writeAllTo(replacement, data);
        if (!replacement.commit()) throw cannotWrite(replacement.errorString());
        return;
    }
    // The replacement is made beside the file, which a folder that takes no new file refuses;
    // an existing file that may be written is then written in place. When that is refused too,
    // the system's reason for it is the one to give.
    QFile inPlace(path);
    if (!QFileInfo(path).isFile()) throw cannotWrite(replacement.errorString());
    if (!inPlace.open(mode | QIODevice::Truncate)) throw cannotWrite(inPlace.errorString());
    writeAllTo(inPlace, data);  // emptied first: lines written before a failure stay
    inPlace.close();
    if (inPlace.error() != QFileDevice::NoError) throw cannotWrite(inPlace.errorString());
}

namespace {

// Bytes looked at in one piece: the first piece of a line is small, since a line usually is, and
// each further piece of the same line twice as large, up to the last size.
constexpr qint64 kFirstPiece = 256;
constexpr qint64 kLastPiece = qint64(64) * 1024;

// The first line-end byte in [from, to), or `to` when there is none.
const char* lineEnd(const char* from, const char* to) {
    for (const char c : {'\n', '\r'})
        if (const void* p = std::memchr(from, c, std::size_t(to - from)))
            to = static_cast<const char*>(p);
    return to;
}

// A line of the settings file as a register value, seen a piece at a time. Its first kWholeLine
// characters are kept as they are; of the rest, only what still changes the word that the
// hex-text reading rule gives: blanks are ignored there, reading stops at the first character that
// is no hex digit, five digits decide between a signed 16-bit word and the value of all digits,
// further leading zeros change no value, and five significant digits overflow whatever follows.
class ValueLine {
  public:
    void add(const char* p, qsizetype n) {
        for (qsizetype i = 0; i < n && !settled(); ++i) add(p[i]);
    }
    // Nothing further can change the text.
    bool settled() const {
        return m_kept.size() >= LineReader::kWholeLine && (m_runOver || m_significant > 4);
    }
    QString text() const { return QString::fromLatin1(m_kept); }

  private:
    void add(char c) {
        const QChar ch = QLatin1Char(c);
        const bool verbatim = m_kept.size() < LineReader::kWholeLine;
        if (isBlankOrLineFeed(ch)) {
            if (verbatim) m_kept += c;
            return;
        }
        const bool digit = !m_runOver && numtext::hexDigitValue(ch) >= 0;
        m_runOver = !digit;
        if (verbatim) {
            m_kept += c;
        } else {
            if (!digit || m_significant > 4) return;
            if (c == '0' && m_significant == 0 && m_digits >= 5) return;
            m_kept += c;
        }
        if (digit) {
            ++m_digits;
            if (m_significant > 0 || c != '0') ++m_significant;
        }
    }

    QByteArray m_kept;
    int m_digits = 0;        // hex digits of the word so far
    int m_significant = 0;   // of them, those from the first one that is not 0
    bool m_runOver = false;  // a character that is neither blank nor digit ended the word
};

}  // namespace

QString LineReader::next() {
    ValueLine line;
    bool any = false;
    qint64 size = kFirstPiece;
    for (;;) {
        m_piece.resize(size);
        const qint64 got = m_device.peek(m_piece.data(), size);
        if (got < 0) throw plainfile::readingFailure(m_device.errorString());
        if (got == 0) break;
        any = true;
        const char* begin = m_piece.constData();
        const char* stop = lineEnd(begin, begin + got);
        if (!line.settled()) line.add(begin, stop - begin);
        qint64 used = stop - begin;
        if (used == got) {
            m_device.skip(used);
            size = std::min(size * 2, kLastPiece);
            continue;
        }
        // CR LF is one line end; a lone CR ends the line by itself.
        const bool cr = *stop == '\r';
        ++used;
        if (cr && used < got && begin[used] == '\n') ++used;
        m_device.skip(used);
        char next = 0;
        if (cr && used == got && m_device.peek(&next, 1) == 1 && next == '\n') m_device.skip(1);
        return line.text();
    }
    auto* file = qobject_cast<QFileDevice*>(&m_device);
    if (file && file->error() != QFileDevice::NoError)
        throw plainfile::readingFailure(file->errorString());
    if (!any) throw Failure(QStringLiteral("Input past end of file"));
    return line.text();
}

}  // namespace settingsfile
