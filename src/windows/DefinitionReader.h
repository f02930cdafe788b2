#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

// One record of a definition file: its items in file order and the line its first item is on.
struct DefinitionRecord {
    QStringList items;
    // Per item: it ran on beyond DefinitionReader::kItemBytes and keeps only its beginning. An
    // item without an entry here was read whole.
    std::vector<bool> cut;
    int line = 0;  // 1 for the first line of the file

    // A record whose first item begins with "#" is a comment.
    bool isComment() const;
    // Item `index` as a number item: decimal (a fraction rounded half to even) or "&H" hex, in
    // 16 bits. Raises Failure naming the line and the item otherwise, and for an item that was cut.
    std::int16_t number(int index) const;
    // Item `index` is a write flag: true exactly when it is "1" once leading and trailing spaces
    // are removed. A record without that item gives false.
    bool writable(int index) const;
};

// Reads a definition file ("Registers.txt", "TestRegisters.txt") as a stream of items:
// - items are separated by commas, and a line end (CR LF, LF or a lone CR) ends an item too;
// - blanks (spaces, tabs) before an item are skipped, and so are blanks at the end of an item
//   that is not quoted;
// - an item that begins with a double quote runs to the next double quote, which may lie on a
//   later line; the quotes are not part of it, and anything between the closing quote and the
//   next separator is dropped;
// - every N consecutive items form one record, however they are spread over lines;
// - a comma always opens another item, even at the very end of the file.
// Decoding: a UTF-8 byte-order mark at the very start is dropped, whatever follows;
// the rest is taken as UTF-8 when it is valid UTF-8 (ASCII is), and as Latin-1 otherwise.
//
// The file is read in pieces, so that the memory a reader holds does not grow with the file: once
// through to choose the decoding, then record by record. An item keeps its first kItemBytes bytes
// and is read on to its end.
//
// Typical use:
//     DefinitionReader file = DefinitionReader::open(path, 4);
//     while (!file.atEnd()) {
//         DefinitionRecord r = file.readRecord();
//         if (r.isComment()) continue;
//         ... r.items[0], r.number(1), ...
//     }
//     file.close();
// Every failure is a Failure whose description reads on after "File <name> : ".
class DefinitionReader {
  public:
    // What an item keeps of itself: far more than a window can show of a title or a list of bit
    // names, and bounded however large the file.
    static constexpr qsizetype kItemBytes = qsizetype(16) * 1024 * 1024;

    // Opens the file; Failure when it is missing, is not a regular file (a folder, a pipe, a
    // device: refused at once, never waited on) or cannot be read.
    static DefinitionReader open(const QString& path, int itemsPerRecord);
    // Reads from `device`, open for reading and able to seek; the reader owns it. Failure when it
    // cannot be read.
    DefinitionReader(std::unique_ptr<QIODevice> device, int itemsPerRecord);
    // Reads from file contents already in memory.
    DefinitionReader(const QByteArray& content, int itemsPerRecord);

    // No data left: no further record begins.
    bool atEnd();
    // The next record. Failure when the data ends after the record has begun and before its
    // last item, or inside a quoted item.
    DefinitionRecord readRecord();
    // Drops what is left; atEnd() is true afterwards.
    void close();

  private:
    // Makes bytes available at m_pos; false at the end of the data.
    bool fill();
    // The next byte, or -1 at the end of the data; fill() before.
    int peekByte();
    // Consumes bytes up to the first of `a`, `b` and `c` (or to the end), handing each piece to
    // `take` (a pointer and a length); false when the data ended first.
    template <typename Take>
    bool runTo(char a, char b, char c, Take take);
    void skipLineEnd();
    // One item and whether it was cut.
    std::pair<QString, bool> readItem();
    QString text(const QByteArray& bytes) const;

    std::unique_ptr<QIODevice> m_device;
    QByteArray m_buffer;  // the piece of the file read last
    qsizetype m_pos = 0;  // the next byte of it
    bool m_utf8 = true;
    bool m_closed = false;
    int m_line = 1;
    bool m_itemOpen = false;  // the last separator was a comma, so one more item follows
    int m_itemsPerRecord;
};
